// A peer process: writes one text value into a suite through the preferences layer and synchronises.
// Usage: preferences-writer [--leave-pending] <suite> <key> <value>
// With --leave-pending it does not synchronise: the file holds a real number in XML when the value is set, a peer
// rewrites it, and the process ends, so that only the flush as the process ends can bring the value to the disk.

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool leavePending = args.size() > 1 && args[1] == QLatin1String("--leave-pending");
    if (leavePending) {
        args.removeAt(1);
    }
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: preferences-writer [--leave-pending] <suite> <key> <value>\n");
        return 2;
    }
    auto suite = platform::UserDefaults::suite(args[1]);
    if (!suite) {
        return 3;
    }
    const auto peerWrites = [&](double scale) {
        const QVariantMap peer { { QStringLiteral("scale"), scale },
            { QStringLiteral("keep"), QStringLiteral("precious") } };
        return platform::PropertyList::write(suite->filePath(), peer, platform::PropertyList::Format::Xml);
    };
    if (leavePending && !peerWrites(1.5)) {
        return 4;
    }
    suite->setObject(args[3], args[2]);
    if (leavePending) {
        return peerWrites(2.5) ? 0 : 4;
    }
    return suite->synchronize() ? 0 : 1;
}
