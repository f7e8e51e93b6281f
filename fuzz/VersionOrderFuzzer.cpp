// Version texts as bundles give them (CFBundleShortVersionString, CFBundleVersion, the store's reply, the
// update feed): one per line. The order is a total preorder (so sorting by it is sound), and the preferred copy
// among several is one of them, with no higher version beside it in the same place.

#include "FuzzEnvironment.h"

#include "PZKit/Foundation/VersionOrder.h"

#include <QStringList>
#include <QUrl>

using pz::VersionOrder;

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList versions = QString::fromUtf8(fuzz::FuzzEnvironment::bytes(data, size)).split(u'\n');
    if (versions.size() > 12) {
        versions.resize(12);
    }
    const qsizetype n = versions.size();
    for (qsizetype i = 0; i < n; ++i) {
        FUZZ_CHECK(VersionOrder::compare(versions[i], versions[i]) == 0);
        for (qsizetype j = 0; j < n; ++j) {
            const int ij = sign(VersionOrder::compare(versions[i], versions[j]));
            FUZZ_CHECK(ij == -sign(VersionOrder::compare(versions[j], versions[i])));
            for (qsizetype k = 0; k < n; ++k) {
                const int jk = sign(VersionOrder::compare(versions[j], versions[k]));
                const int ik = sign(VersionOrder::compare(versions[i], versions[k]));
                if (ij <= 0 && jk <= 0) {
                    FUZZ_CHECK(ik <= 0);
                }
            }
        }
    }

    // Copies in and out of /Applications, alternately, one of them kept by the developer tools.
    QList<QUrl> locations;
    for (qsizetype i = 0; i < n; ++i) {
        const QString folder = i % 3 == 0 ? QStringLiteral("/Applications")
            : i % 3 == 1                  ? QStringLiteral("/Users/velmo/Downloads")
                                          : QStringLiteral("/Users/velmo/Library/Developer/Xcode/DerivedData");
        locations.append(QUrl::fromLocalFile(folder + QStringLiteral("/Copy %1.app").arg(i)));
    }
    auto versionOf = [&](const QUrl& location) { return versions[locations.indexOf(location)]; };
    const auto preferred = VersionOrder::preferredLocation(locations, versionOf);
    if (!preferred) {
        for (const QUrl& location : locations) {
            FUZZ_CHECK(VersionOrder::isDeveloperToolBuild(location));
        }
        return 0;
    }
    FUZZ_CHECK(locations.contains(*preferred) && !VersionOrder::isDeveloperToolBuild(*preferred));
    const bool inApplications = preferred->path().startsWith(QStringLiteral("/Applications"));
    for (const QUrl& location : locations) {
        if (VersionOrder::isDeveloperToolBuild(location)
            || location.path().startsWith(QStringLiteral("/Applications")) != inApplications) {
            continue;
        }
        FUZZ_CHECK(VersionOrder::compare(versionOf(location), versionOf(*preferred)) <= 0);
    }
    return 0;
}
