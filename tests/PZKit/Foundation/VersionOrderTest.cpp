/*
 * Tests pz::VersionOrder. compare orders dotted version strings part by part as numbers.
 * preferredLocation picks one copy of an app from a list, using a caller-supplied lookup for each
 * copy's version. acceptedLocation filters a single optional location. The cases pin down these
 * rules: a copy under /Applications wins over a newer copy elsewhere; an Xcode DerivedData build
 * is never chosen; a path with no known version counts as "0"; among equal versions the first one
 * listed wins.
 */
#include "PZKit/Foundation/VersionOrder.h"

#include <QMap>

#include <gtest/gtest.h>

using pz::VersionOrder;

namespace {

TEST(VersionOrderTest, NumericComparison)
{
    // One row per comparison; expected is only the sign of the result.
    const struct {
        QString a;
        QString b;
        int expected;
    } cases[] = {
        { "1.10", "1.9", 1 },
        { "1.9", "1.10", -1 },
        { "10.0", "2.0", 1 },
        { "2.0", "2.0", 0 },
        { "1.01", "1.1", 0 },
        { "1.0", "1", 1 },
        { "0", "1.5", -1 },
        { "1.2b", "1.2a", 1 },
        { "", "0", -1 },
    };
    for (const auto& c : cases) {
        const int order = VersionOrder::compare(c.a, c.b);
        // compare may return any magnitude, so the result is reduced to -1, 0 or 1 first. For
        // example, "1.01" equals "1.1" because each part is compared as a number. "1.0" is above
        // "1" because the extra part counts even when it is zero.
        EXPECT_EQ((order > 0) - (order < 0), c.expected) << c.a.toStdString() << " vs " << c.b.toStdString();
    }
}

TEST(VersionOrderTest, PreferredLocation)
{
    const QString xcode = "/Users/me/Library/Developer/Xcode/DerivedData/X/Build/Products/Debug/X.app";
    // Versions by path; a path missing here has no version and counts as "0".
    const QMap<QString, QString> versions {
        { "/Users/me/A2.app", "2.0" },
        { "/Applications/A15.app", "1.5" },
        { "/Users/me/A10.app", "10.0" },
        { "/opt/A19.app", "1.9" },
        { "/opt/A110.app", "1.10" },
        { xcode, "99.0" },
        { "/Applications/Old.app", "0.1" },
        { "/opt/first.app", "3.0" },
        { "/opt/second.app", "3.0" },
    };
    // Unlisted paths, such as /opt/unknown.app, fall back to "0". That is why a known 1.9 beats
    // them, yet a lone unknown copy is still chosen.
    auto versionOf = [&](const QUrl& url) { return versions.value(url.path(), "0"); };
    auto url = [](const QString& path) { return QUrl::fromLocalFile(path); };
    const struct {
        QList<QUrl> locations;
        std::optional<QString> expected;
    } cases[] = {
        { {}, std::nullopt },
        { { url("/Users/me/A2.app"), url("/Applications/A15.app") }, "/Applications/A15.app" },
        { { url("/Users/me/A2.app"), url("/Users/me/A10.app") }, "/Users/me/A10.app" },
        { { url("/opt/A19.app"), url("/opt/A110.app") }, "/opt/A110.app" },
        { { url("/opt/unknown.app"), url("/opt/A19.app") }, "/opt/A19.app" },
        { { url("/opt/unknown.app") }, "/opt/unknown.app" },
        { { url(xcode), url("/opt/A19.app") }, "/opt/A19.app" },
        { { url(xcode) }, std::nullopt },
        { { url("/opt/A110.app"), url("/Applications/Old.app") }, "/Applications/Old.app" },
        // Two copies under /Applications: the higher version, though listed second.
        { { url("/Applications/Old.app"), url("/Applications/A15.app") }, "/Applications/A15.app" },
        { { url("/opt/first.app"), url("/opt/second.app") }, "/opt/first.app" },
        { { url("/opt/second.app"), url("/opt/first.app") }, "/opt/second.app" },
    };
    for (const auto& c : cases) {
        const auto chosen = VersionOrder::preferredLocation(c.locations, versionOf);
        // The chosen URL is turned into its path, so that a result and nullopt compare directly
        // against the expected string.
        EXPECT_EQ(chosen ? std::optional<QString>(chosen->path()) : std::nullopt, c.expected)
            << c.expected.value_or("none").toStdString();
    }
}

TEST(VersionOrderTest, AcceptedLocationOfTheOlderCall)
{
    // With no location at all there is nothing to accept.
    EXPECT_FALSE(VersionOrder::acceptedLocation(std::nullopt));
    // Any path inside Library/Developer/Xcode is refused, whatever comes before it; a path
    // elsewhere comes back unchanged.
    EXPECT_FALSE(VersionOrder::acceptedLocation(QUrl::fromLocalFile("/x/Library/Developer/Xcode/a/B.app")));
    EXPECT_EQ(VersionOrder::acceptedLocation(QUrl::fromLocalFile("/opt/B.app")), QUrl::fromLocalFile("/opt/B.app"));
}

} // namespace
