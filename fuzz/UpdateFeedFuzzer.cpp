// The maker's update-policy feed (XML, at most 1 MiB): parsing never crashes or hangs, a document that is not
// well-formed leaves no record, the fields read go through what the update check does with them, and a record
// read, written back as a feed and read again, gives the same values.

#include "FuzzEnvironment.h"

#include "PZKit/Foundation/VersionOrder.h"
#include "PZKit/Services/DateFunctions.h"
#include "PZKit/Services/PZUpdateXMLParserDelegate.h"

#include <QXmlStreamWriter>

using pz::PZUpdateXMLModel;
using pz::PZUpdateXMLParserDelegate;

namespace {

QByteArray written(const PZUpdateXMLModel& update)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("update"));
    const std::pair<const char*, const std::optional<QString>*> texts[] = {
        { "Name", &update.Name },
        { "BundleId", &update.BundleId },
        { "MiniVersion", &update.MiniVersion },
        { "ExpiredOSVersion", &update.ExpiredOSVersion },
        { "ExpiredDate", &update.ExpiredDate },
    };
    for (const auto& [name, text] : texts) {
        if (*text) {
            writer.writeTextElement(QLatin1String(name), **text);
        }
    }
    if (update.ForceUpdateToTheLatest) {
        writer.writeTextElement(QStringLiteral("ForceUpdateToTheLatest"),
            *update.ForceUpdateToTheLatest ? QStringLiteral("true") : QStringLiteral("false"));
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20) {
        return 0;
    }
    PZUpdateXMLParserDelegate delegate;
    const bool wellFormed = delegate.parse(fuzz::FuzzEnvironment::bytes(data, size));
    FUZZ_CHECK(wellFormed == delegate.update().has_value());
    if (!delegate.update()) {
        return 0;
    }
    const auto& update = *delegate.update();
    if (update.MiniVersion) {
        (void)pz::VersionOrder::compare(*update.MiniVersion, QStringLiteral("1.2.0"));
    }
    if (update.ExpiredOSVersion) {
        (void)pz::VersionOrder::compare(QStringLiteral("14.5.0"), *update.ExpiredOSVersion);
    }
    if (update.ExpiredDate && !update.ExpiredDate->isEmpty()) {
        (void)pz::DateFunctions::date(*update.ExpiredDate, QStringLiteral("yyyy-MM-dd"), true);
    }
    PZUpdateXMLParserDelegate again;
    FUZZ_CHECK(again.parse(written(update)) && again.update());
    FUZZ_CHECK(*again.update() == update);
    return 0;
}
