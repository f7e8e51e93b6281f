// Asks the kit whether the application is dark before any application object exists.

#include "PZKit/Foundation/Theme.h"

#include <cstdio>

int main()
{
    std::printf("isDarkMode %s\n", pz::Theme::isDarkMode() ? "true" : "false");
    return 0;
}
