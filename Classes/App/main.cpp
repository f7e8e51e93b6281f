#include "App/AppDelegate.h"

#include "Platform/AppKit/Application.h"

// The process entry: hands control to the application main loop, which calls the delegate once launching
// has finished. There are no command-line options.
int main(int argc, char* argv[])
{
    static AppDelegate delegate;
    return platform::Application::main(argc, argv, &delegate);
}
