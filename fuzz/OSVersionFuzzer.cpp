// System version texts as other applications' bundles and the update feed give them (LSMinimumSystemVersion,
// a release's minimum and maximum system), two per input, one per line: reading never crashes, a version read
// writes out as "major.minor.patch" that reads back the same, and the tests against the running system agree
// with the versions read.

#include "FuzzEnvironment.h"

#include "PZKit/Foundation/OS.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <QStringList>

using pz::OS;

namespace {

QString written(const platform::OperatingSystemVersion& version)
{
    return QStringLiteral("%1.%2.%3").arg(version.majorVersion).arg(version.minorVersion).arg(version.patchVersion);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::FuzzEnvironment::bytes(data, size));
    const qsizetype line = text.indexOf(u'\n');
    const QString lower = line < 0 ? text : text.left(line);
    const QString upper = line < 0 ? QString() : text.mid(line + 1);
    const platform::OperatingSystemVersion running = platform::ProcessInfo::shared().operatingSystemVersion();

    const auto low = OS::parseVersion(lower);
    const auto high = OS::parseVersion(upper);
    for (const auto& version : { low, high }) {
        if (version) {
            FUZZ_CHECK(OS::parseVersion(written(*version)) == version);
        }
    }
    FUZZ_CHECK(OS::isVersionAtLeast(lower) == (low && running >= *low));
    FUZZ_CHECK(!OS::isVersionBetween(lower, lower));
    FUZZ_CHECK(OS::isVersionBetween(lower, upper) == (low && high && *low <= running && running < *high));
    return 0;
}
