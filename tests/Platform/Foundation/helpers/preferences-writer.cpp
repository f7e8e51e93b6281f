// A peer process: writes one text value into a suite through the preferences layer and synchronises.
// Usage: preferences-writer <suite> <key> <value>

#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: preferences-writer <suite> <key> <value>\n");
        return 2;
    }
    auto suite = platform::UserDefaults::suite(args[1]);
    if (!suite) {
        return 3;
    }
    suite->setObject(args[3], args[2]);
    return suite->synchronize() ? 0 : 1;
}
