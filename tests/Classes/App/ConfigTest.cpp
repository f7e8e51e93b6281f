#include "App/Config.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <limits>

namespace {

struct Expected {
    bool autoBoot = false;
    bool showStatusItem = true;
    double windowSizeScale = 1.0;
    qint64 windowDisplayMode = 0;
    int languageType = 0;
};

struct Case {
    const char* name;
    QVariant stored;
    Expected expected;
};

QVariantMap dict(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries) {
        map.insert(key, value);
    }
    return map;
}

class ConfigConversion : public ::testing::TestWithParam<Case> { };

TEST_P(ConfigConversion, FillsFieldsByTheStoredRules)
{
    const auto& c = GetParam();
    const auto config = Config::fromValue(c.stored);
    EXPECT_EQ(config->autoBoot(), c.expected.autoBoot);
    EXPECT_EQ(config->showStatusItem(), c.expected.showStatusItem);
    EXPECT_DOUBLE_EQ(config->windowSizeScale(), c.expected.windowSizeScale);
    EXPECT_EQ(config->windowDisplayMode(), c.expected.windowDisplayMode);
    EXPECT_EQ(int(config->languageType()), c.expected.languageType);
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Cases, ConfigConversion,
    ::testing::Values(Case { "missing", QVariant(), {} }, Case { "array", QVariantList { 1, 2 }, {} },
        Case { "text", QString("windowSizeScale=2"), {} },
        Case { "scaleAsText", dict({ { "windowSizeScale", "1.5" } }), { .windowSizeScale = 1.5 } },
        Case { "modeFractionDropped", dict({ { "windowDisplayMode", 2.9 } }), { .windowDisplayMode = 2 } },
        Case { "statusItemNO", dict({ { "showStatusItem", "NO" } }), { .showStatusItem = false } },
        Case { "boolWordsAndNumbers", dict({ { "autoBoot", "Yes" }, { "showStatusItem", 0 } }),
            { .autoBoot = true, .showStatusItem = false } },
        Case { "ownTypes",
            dict({ { "autoBoot", true }, { "showStatusItem", false }, { "windowSizeScale", 0.75 },
                { "windowDisplayMode", qint64(4) }, { "languageType", qint64(7) } }),
            { true, false, 0.75, 4, 7 } },
        Case { "boolIntoNumbers", dict({ { "windowDisplayMode", true }, { "languageType", true } }),
            { .windowDisplayMode = 1, .languageType = 1 } },
        Case { "unparsableKeepsDefaultOthersFilled",
            dict({ { "windowDisplayMode", "fill" }, { "windowSizeScale", "2" } }), { .windowSizeScale = 2.0 } },
        Case { "extraKeysIgnored", dict({ { "unknown", 5 }, { "languageType", "3" } }), { .languageType = 3 } },
        Case { "nullValueKeepsDefault", dict({ { "windowSizeScale", QVariant() } }), {} },
        Case { "dateAsSeconds", dict({ { "windowDisplayMode", QDateTime::fromSecsSinceEpoch(3, Qt::UTC) } }),
            { .windowDisplayMode = 3 } },
        Case { "nestedValueKeepsDefault", dict({ { "windowDisplayMode", QVariantList { 1 } } }), {} },
        Case { "bytesKeepDefault", dict({ { "windowDisplayMode", QByteArray("3") }, { "autoBoot", QByteArray("1") } }),
            {} },
        // Values outside a field's range keep its default instead of wrapping.
        Case { "languageBeyondByte", dict({ { "languageType", qint64(256) } }), {} },
        Case { "languageNegativeText", dict({ { "languageType", "-1" } }), {} },
        Case { "modeBeyondInt64", dict({ { "windowDisplayMode", 1e30 } }), {} },
        // Whole numbers in text stay exact beyond a double's precision.
        Case { "modeLargeText", dict({ { "windowDisplayMode", "9007199254740993" } }),
            { .windowDisplayMode = 9007199254740993 } },
        Case { "modeMaxText", dict({ { "windowDisplayMode", " 9223372036854775807" } }),
            { .windowDisplayMode = std::numeric_limits<qint64>::max() } },
        Case { "languageBeyondByteText", dict({ { "languageType", "300" } }), {} },
        Case { "modeUnsignedHuge", dict({ { "windowDisplayMode", QVariant::fromValue(quint64(1) << 63) } }), {} },
        Case { "scaleNaN", dict({ { "windowSizeScale", nan } }), {} },
        Case { "scaleInfinite", dict({ { "windowSizeScale", "inf" } }), {} },
        Case { "scaleZero", dict({ { "windowSizeScale", 0.0 } }), {} },
        Case { "scaleNegative", dict({ { "windowSizeScale", "-2" } }), {} },
        Case { "modeInfinite", dict({ { "windowDisplayMode", inf } }), {} },
        // A panel 250 million points thick could not be drawn: a scale above ten keeps the default.
        Case { "scaleTen", dict({ { "windowSizeScale", 10.0 } }), { .windowSizeScale = 10.0 } },
        Case { "scaleAboveTen", dict({ { "windowSizeScale", 10.5 } }), {} },
        Case { "scaleMillion", dict({ { "windowSizeScale", "1e6" } }), {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Config, EachLoadStartsFromTheDefaults)
{
    auto first = Config::fromValue(dict({ { "windowSizeScale", 2.0 }, { "windowDisplayMode", qint64(3) } }));
    auto second = Config::fromValue(dict({ { "windowSizeScale", 2.0 } }));
    EXPECT_EQ(first->windowDisplayMode(), 3);
    EXPECT_EQ(second->windowDisplayMode(), 0);
}

TEST(Config, SettingByPropertyNameFollowsTheSameRanges)
{
    Config config;
    const struct {
        const char* property;
        QVariant value;
        qint64 languageType;
        double windowSizeScale;
    } steps[] = {
        { "languageType", 7, 7, 1.0 },
        { "languageType", 300, 7, 1.0 },
        { "languageType", -1, 7, 1.0 },
        { "languageType", 255, 255, 1.0 },
        { "windowSizeScale", 2.5, 255, 2.5 },
        { "windowSizeScale", 1e6, 255, 2.5 },
        { "windowSizeScale", -1.0, 255, 2.5 },
    };
    for (const auto& step : steps) {
        config.setProperty(step.property, step.value);
        EXPECT_EQ(int(config.languageType()), step.languageType) << step.property << " " << step.value.toDouble();
        EXPECT_DOUBLE_EQ(config.windowSizeScale(), step.windowSizeScale) << step.property;
    }
}

} // namespace
