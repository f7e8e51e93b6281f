// String tables (.strings) as bundles ship them: UTF-8 or UTF-16 (with or without a byte order mark), or
// compiled to a property list. Reading never crashes, and one text reads the same in each encoding.

#include "FuzzEnvironment.h"

#include "Platform/Foundation/Bundle.h"

#include <QStringDecoder>
#include <QStringEncoder>

using platform::Bundle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::FuzzEnvironment::bytes(data, size);
    const QMap<QString, QString> table = Bundle::parseStringsTable(bytes);
    (void)table;

    // The same text in UTF-8 with a mark and in UTF-16 of either order with a mark (compiled tables, which
    // are UTF-8 or binary property lists, aside).
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || bytes.startsWith("bplist") || text.startsWith(QChar(0xFEFF))
        || text.trimmed().startsWith(u'<')) {
        return 0;
    }
    const QMap<QString, QString> utf8 = Bundle::parseStringsTable("\xEF\xBB\xBF" + text.toUtf8());
    for (const auto encoding : { QStringConverter::Utf16LE, QStringConverter::Utf16BE }) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray encoded = encoder.encode(text);
        FUZZ_CHECK(Bundle::parseStringsTable(encoded) == utf8);
    }
    return 0;
}
