// Property lists against an independent reader and writer of both formats: Python's plistlib writes files that
// PropertyList reads, and reads the files PropertyList writes.

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListDate.h"
#include "Platform/Foundation/PropertyListUID.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <limits>

using platform::PropertyList;

namespace {

struct InteropCase {
    const char* name;
    QVariant value;
    const char* python; // the same value as a Python expression
    // The XML form keeps whole seconds of a date and has no UIDs: what it holds when that differs.
    QVariant xmlValue = {};
    const char* xmlPython = nullptr;
};

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

// A date to the microsecond, as the binary form stores it: the seconds since 2001 as Python computes them.
QVariant microseconds(int year, int month, int day, int hour, int minute, int second, int micro)
{
    const qint64 whole = utc(year, month, day, hour, minute, second).toSecsSinceEpoch() - 978307200;
    return QVariant::fromValue(platform::PropertyListDate(double(whole * 1000000 + micro) / 1e6));
}

QVariant uid(quint64 value)
{
    return QVariant::fromValue(platform::PropertyListUID(value));
}

QVariant nested(int levels)
{
    QVariant value = QStringLiteral("leaf");
    for (int i = 0; i < levels; ++i) {
        value = QVariantList { value };
    }
    return value;
}

const InteropCase cases[] = {
    { "distantFuture", utc(4001, 1, 1), "D(4001, 1, 1)" },
    { "year2070", utc(2070, 1, 1), "D(2070, 1, 1)" },
    { "year1901", utc(1901, 1, 1), "D(1901, 1, 1)" },
    { "firstDay", utc(1, 1, 1), "D(1, 1, 1)" },
    { "lastSecond", utc(9999, 12, 31, 23, 59, 59), "D(9999, 12, 31, 23, 59, 59)" },
    { "quarterSecond", utc(2024, 3, 1, 12, 30, 15, 250), "D(2024, 3, 1, 12, 30, 15, 250000)",
        utc(2024, 3, 1, 12, 30, 15), "D(2024, 3, 1, 12, 30, 15)" },
    { "milliseconds", utc(2031, 7, 9, 8, 7, 6, 123), "D(2031, 7, 9, 8, 7, 6, 123000)", utc(2031, 7, 9, 8, 7, 6),
        "D(2031, 7, 9, 8, 7, 6)" },
    { "halfSecondBefore2001", utc(2000, 12, 31, 23, 59, 59, 500), "D(2000, 12, 31, 23, 59, 59, 500000)",
        utc(2000, 12, 31, 23, 59, 59), "D(2000, 12, 31, 23, 59, 59)" },
    { "microseconds", microseconds(2026, 2, 3, 4, 5, 6, 123456), "D(2026, 2, 3, 4, 5, 6, 123456)",
        utc(2026, 2, 3, 4, 5, 6), "D(2026, 2, 3, 4, 5, 6)" },
    { "lastMicrosecond", microseconds(2026, 1, 1, 23, 59, 59, 999999), "D(2026, 1, 1, 23, 59, 59, 999999)",
        utc(2026, 1, 1, 23, 59, 59), "D(2026, 1, 1, 23, 59, 59)" },
    { "microsecondBefore2001", microseconds(2000, 12, 31, 23, 59, 59, 999999), "D(2000, 12, 31, 23, 59, 59, 999999)",
        utc(2000, 12, 31, 23, 59, 59), "D(2000, 12, 31, 23, 59, 59)" },
    { "negativeZero", -0.0, "-0.0" },
    { "uid", uid(5), "plistlib.UID(5)", QVariantMap { { "CF$UID", qint64(5) } }, "{'CF$UID': 5}" },
    { "wideUid", uid(quint64(1) << 40), "plistlib.UID(2**40)", QVariantMap { { "CF$UID", qint64(1) << 40 } },
        "{'CF$UID': 2**40}" },
    { "largestUnsigned", QVariant::fromValue(std::numeric_limits<quint64>::max()), "2**64 - 1" },
    { "largestSigned", QVariant::fromValue(std::numeric_limits<qint64>::max()), "2**63 - 1" },
    { "smallest", QVariant::fromValue(std::numeric_limits<qint64>::min()), "-2**63" },
    { "emptyData", QByteArray(), "b''" },
    { "beyondBasicPlane", QStringLiteral("🙂 𝄞 Grüße"), "'🙂 𝄞 Grüße'" },
    { "deepNesting", nested(100), "nest(100)" },
    { "mixed",
        QVariantMap { { "real", 0.1 }, { "no", false }, { "list", QVariantList { qint64(1), QStringLiteral("<&>") } },
            { "empty", QVariantMap {} } },
        "{'real': 0.1, 'no': False, 'list': [1, '<&>'], 'empty': {}}" },
};

const char* const formats[] = { "xml", "binary" };

// Same type and value, a real to the bit (a negative zero is not zero).
bool same(const QVariant& read, const QVariant& expected)
{
    if (read.metaType() != expected.metaType()) {
        return false;
    }
    if (read.metaType().id() == QMetaType::Double) {
        return std::bit_cast<quint64>(read.toDouble()) == std::bit_cast<quint64>(expected.toDouble());
    }
    return read == expected;
}

std::string describe(const QVariant& value)
{
    QString text;
    QDebug(&text) << value;
    return text.toStdString();
}

QString script()
{
    QString text = QStringLiteral(R"(import datetime, math, pathlib, plistlib, sys
D = datetime.datetime
def nest(n):
    v = 'leaf'
    for _ in range(n):
        v = [v]
    return v
cases = {}
xml_cases = {}
)");
    for (const InteropCase& c : cases) {
        text += QStringLiteral("cases['%1'] = %2\n").arg(QLatin1String(c.name), QString::fromUtf8(c.python));
        if (c.xmlPython) {
            text += QStringLiteral("xml_cases['%1'] = %2\n").arg(QLatin1String(c.name), QString::fromUtf8(c.xmlPython));
        }
    }
    text += QStringLiteral(R"(mode, folder = sys.argv[1], pathlib.Path(sys.argv[2])
kinds = {'xml': plistlib.FMT_XML, 'binary': plistlib.FMT_BINARY}
for name, value in cases.items():
    for kind, fmt in kinds.items():
        path = folder / f'{name}.{kind}.plist'
        expected = xml_cases.get(name, value) if kind == 'xml' else value
        if mode == 'write':
            path.write_bytes(plistlib.dumps({'v': expected}, fmt=fmt))
            continue
        try:
            got = plistlib.loads(path.read_bytes())['v']
        except Exception as error:
            got = error
        signs = isinstance(got, float) and math.copysign(1, got) != math.copysign(1, expected)
        if got != expected or type(got) != type(expected) or signs:
            print(f'mismatch {name}.{kind}: {got!r}')
print('done')
)");
    return text;
}

class PropertyListInteropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath("interop.py"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script().toUtf8());
    }

    // Runs the script; its output lines.
    QStringList python(const char* mode)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("python3"), { dir.filePath("interop.py"), QLatin1String(mode), dir.path() });
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    static QString fileName(const InteropCase& c, const char* format)
    {
        return QStringLiteral("%1.%2.plist").arg(QLatin1String(c.name), QLatin1String(format));
    }

    QTemporaryDir dir;
};

TEST_F(PropertyListInteropTest, ReadsWhatPythonWrites)
{
    ASSERT_EQ(python("write").join(u'\n').toStdString(), "done");
    for (const InteropCase& c : cases) {
        for (const char* format : formats) {
            const bool xml = format == formats[0];
            const QVariant expected = xml && c.xmlValue.isValid() ? c.xmlValue : c.value;
            const QVariant read = PropertyList::read(dir.filePath(fileName(c, format))).toMap().value("v");
            EXPECT_TRUE(same(read, expected))
                << fileName(c, format).toStdString() << ": " << describe(read) << ", not " << describe(expected);
        }
    }
}

TEST_F(PropertyListInteropTest, PythonReadsWhatWeWrite)
{
    for (const InteropCase& c : cases) {
        ASSERT_TRUE(PropertyList::write(
            dir.filePath(fileName(c, "xml")), QVariantMap { { "v", c.value } }, PropertyList::Format::Xml));
        ASSERT_TRUE(PropertyList::write(
            dir.filePath(fileName(c, "binary")), QVariantMap { { "v", c.value } }, PropertyList::Format::Binary));
    }
    EXPECT_EQ(python("check").join(u'\n').toStdString(), "done");
}

} // namespace
