#pragma once

// Operating-system version functions: the cached test for macOS 26, the version as text, the parsing of
// version texts and tests of the running version against them. The cached values are computed once, on first
// use, and are safe to read from any thread.

#include "Platform/Foundation/ProcessInfo.h"

#include <QString>

#include <optional>

namespace pz {

struct OS {
    OS() = delete;

    // The running system is 26.0.0 or later (cached).
    static bool isMacOS26OrLater();
    // "major.minor.patch" of the running system (cached).
    static QString systemVersionString();

    // The text split at ".", empty pieces dropped, each piece read as a decimal integer with an optional sign
    // (pieces that do not read, spaces included, are dropped and the rest move up); none when no integer is
    // left. Missing minor and patch are 0; further integers are ignored. "1.x.3" gives 1.3.0.
    static std::optional<platform::OperatingSystemVersion> parseVersion(const QString& text);
    // The text parses and the running system is at least that version.
    static bool isVersionAtLeast(const QString& version);
    // Both texts parse and lower <= running < upper.
    static bool isVersionBetween(const QString& lower, const QString& upper);

    // Tests: forgets the cached values, so that the next read takes the running version again.
    static void resetCachesForTesting();
};

} // namespace pz
