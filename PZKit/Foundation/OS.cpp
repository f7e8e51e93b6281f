#include "PZKit/Foundation/OS.h"

#include <QList>

#include <mutex>

namespace pz {

namespace {

struct Caches {
    std::mutex mutex;
    std::optional<bool> isMacOS26OrLater;
    std::optional<QString> systemVersionString;
};

Caches& caches()
{
    static Caches shared;
    return shared;
}

// A decimal integer with an optional sign and nothing else (no spaces), within 64 bits.
std::optional<qint64> readInteger(QStringView piece)
{
    QStringView digits = piece;
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // A leading "+" is fine for toLongLong; the checks above keep out what else it would take.
    const qint64 value = piece.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

bool OS::isMacOS26OrLater()
{
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    if (!c.isMacOS26OrLater)
        c.isMacOS26OrLater = platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 26, 0, 0 });
    return *c.isMacOS26OrLater;
}

QString OS::systemVersionString()
{
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    if (!c.systemVersionString) {
        const platform::OperatingSystemVersion v = platform::ProcessInfo::shared().operatingSystemVersion();
        c.systemVersionString = QStringLiteral("%1.%2.%3").arg(v.majorVersion).arg(v.minorVersion).arg(v.patchVersion);
    }
    return *c.systemVersionString;
}

void OS::resetCachesForTesting()
{
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    c.isMacOS26OrLater.reset();
    c.systemVersionString.reset();
}

std::optional<platform::OperatingSystemVersion> OS::parseVersion(const QString& text)
{
    QList<qint64> numbers;
    for (QStringView piece : QStringView(text).split(u'.', Qt::SkipEmptyParts)) {
        if (const auto value = readInteger(piece))
            numbers.append(*value);
    }
    if (numbers.isEmpty())
        return std::nullopt;
    platform::OperatingSystemVersion version;
    version.majorVersion = numbers.value(0);
    version.minorVersion = numbers.value(1);
    version.patchVersion = numbers.value(2);
    return version;
}

bool OS::isVersionAtLeast(const QString& version)
{
    const auto parsed = parseVersion(version);
    return parsed && platform::ProcessInfo::shared().isOperatingSystemAtLeast(*parsed);
}

bool OS::isVersionBetween(const QString& lower, const QString& upper)
{
    const auto low = parseVersion(lower);
    const auto high = parseVersion(upper);
    if (!low || !high)
        return false;
    const platform::OperatingSystemVersion running = platform::ProcessInfo::shared().operatingSystemVersion();
    return *low <= running && running < *high;
}

} // namespace pz
