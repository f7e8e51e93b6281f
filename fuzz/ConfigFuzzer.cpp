// The shared settings the main application writes: a preferences file of the group suite whose "config"
// dictionary the tool reads into a Config. Any file gives a record whose every field is within its bounds, each
// field read from its own entry alone (fields do not depend on each other, a missing entry leaves the
// default), and a record that, written back as a dictionary, reads into the same record.

#include "FuzzEnvironment.h"

#include "App/Config.h"
#include "Platform/Foundation/PropertyList.h"

#include <QMetaProperty>

#include <bit>

namespace {

const char* const keys[] = { "autoBoot", "showStatusItem", "windowSizeScale", "windowDisplayMode", "languageType" };

// Each field as a value of its own type, by its key.
QVariantMap fields(const Config& config)
{
    return {
        { QStringLiteral("autoBoot"), config.autoBoot() },
        { QStringLiteral("showStatusItem"), config.showStatusItem() },
        { QStringLiteral("windowSizeScale"), config.windowSizeScale() },
        { QStringLiteral("windowDisplayMode"), config.windowDisplayMode() },
        { QStringLiteral("languageType"), qint64(config.languageType()) },
    };
}

bool sameRecord(const Config& a, const Config& b)
{
    return a.autoBoot() == b.autoBoot() && a.showStatusItem() == b.showStatusItem()
        && std::bit_cast<quint64>(a.windowSizeScale()) == std::bit_cast<quint64>(b.windowSizeScale())
        && a.windowDisplayMode() == b.windowDisplayMode() && a.languageType() == b.languageType();
}

void checkRecord(const QVariant& value)
{
    const auto config = Config::fromValue(value);
    FUZZ_CHECK(config != nullptr);
    FUZZ_CHECK(Config::isAcceptedWindowSizeScale(config->windowSizeScale()));
    const QVariantMap read = fields(*config);
    const QVariantMap defaults = fields(Config());
    const QVariantMap dictionary = value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        const auto found = dictionary.constFind(name);
        if (found == dictionary.constEnd()) {
            FUZZ_CHECK(read.value(name) == defaults.value(name));
            continue;
        }
        const auto alone = Config::fromValue(QVariantMap { { name, *found } });
        FUZZ_CHECK(fields(*alone).value(name) == read.value(name));
    }
    const auto again = Config::fromValue(read);
    FUZZ_CHECK(sameRecord(*again, *config));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QVariant suite = platform::PropertyList::parse(fuzz::FuzzEnvironment::bytes(data, size));
    checkRecord(suite.toMap().value(QStringLiteral("config")));
    // A file whose top level is the record itself.
    checkRecord(suite);
    return 0;
}
