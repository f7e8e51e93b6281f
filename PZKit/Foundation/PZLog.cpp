#include "PZKit/Foundation/PZLog.h"

#include "PZKit/Foundation/ApplicationInfo.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyListDate.h"
#include "Platform/Foundation/SystemLog.h"

#include <QAssociativeIterable>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSequentialIterable>
#include <QStringDecoder>
#include <QUrl>

#include <atomic>
#include <charconv>
#include <cmath>
#include <optional>

namespace pz {

namespace {

std::atomic<bool> enabledFlag { false };
std::atomic<bool> detailFlag { false };

// Nesting is counted in 8 bits: levels 0 to 255 are laid out, anything deeper prints its plain description.
constexpr int deepestLevel = 255;

enum class Shape { Dictionary, List, Bytes, Text, Bool, Other };

Shape shapeOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QJsonObject:
        return Shape::Dictionary;
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QJsonArray:
        return Shape::List;
    case QMetaType::QByteArray:
        return Shape::Bytes;
    case QMetaType::QString:
        return Shape::Text;
    case QMetaType::Bool:
        return Shape::Bool;
    default:
        break;
    }
    // Typed containers (QList<int>, QMap<QString, QString>, ...) are lists and dictionaries as well.
    if (value.canView<QAssociativeIterable>()) {
        return Shape::Dictionary;
    }
    if (value.canView<QSequentialIterable>()) {
        return Shape::List;
    }
    return Shape::Other;
}

QVariantMap asMap(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return value.toMap();
    case QMetaType::QJsonObject:
        return value.toJsonObject().toVariantMap();
    default:
        break;
    }
    QVariantMap map;
    const QAssociativeIterable entries = value.value<QAssociativeIterable>();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        map.insert(it.key().toString(), it.value());
    }
    return map;
}

QVariantList asList(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return value.toList();
    case QMetaType::QJsonArray:
        return value.toJsonArray().toVariantList();
    default:
        break;
    }
    QVariantList list;
    const QSequentialIterable elements = value.value<QSequentialIterable>();
    for (const QVariant& element : elements) {
        list.append(element);
    }
    return list;
}

// A whole number keeps its ".0", as the platform prints floating-point values.
QString withPoint(QString text)
{
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n')) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString doubleDescription(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    }
    return withPoint(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

// The shortest text that reads back as the same float: 0.1f prints "0.1", not its double's digits.
QString floatDescription(float value)
{
    if (std::isnan(value) || std::isinf(value)) {
        return doubleDescription(double(value));
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return withPoint(QString::fromLatin1(buffer, result.ptr - buffer));
}

// What QDebug writes for a value, for kinds that have no text of their own.
std::optional<QString> debugText(const QVariant& value)
{
    if (!value.metaType().hasRegisteredDebugStreamOperator()) {
        return std::nullopt;
    }
    QString text;
    {
        QDebug stream(&text);
        stream.noquote();
        value.metaType().debugStream(stream, value.constData());
    }
    return text.trimmed();
}

QString plainDescription(const QVariant& value, bool nested);

QString plainCollection(const QVariant& value)
{
    QStringList parts;
    if (shapeOf(value) == Shape::Dictionary) {
        const QVariantMap map = asMap(value);
        if (map.isEmpty()) {
            return QStringLiteral("[:]");
        }
        for (auto it = map.begin(); it != map.end(); ++it) {
            parts << u'"' + it.key() + QStringLiteral("\": ") + plainDescription(it.value(), true);
        }
    } else {
        for (const QVariant& element : asList(value)) {
            parts << plainDescription(element, true);
        }
    }
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

QString plainDescription(const QVariant& value, bool nested)
{
    if (!value.isValid()) {
        return QStringLiteral("nil");
    }
    switch (shapeOf(value)) {
    case Shape::Dictionary:
    case Shape::List:
        return plainCollection(value);
    case Shape::Bytes:
        return QStringLiteral("%1 bytes").arg(value.toByteArray().size());
    case Shape::Text:
        return nested ? u'"' + value.toString() + u'"' : value.toString();
    case Shape::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Shape::Other:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return QStringLiteral("<null>");
    case QMetaType::Double:
        return doubleDescription(value.toDouble());
    case QMetaType::Float:
        return floatDescription(value.toFloat());
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    default:
        if (value.metaType() == QMetaType::fromType<platform::PropertyListDate>()) {
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
        }
        break;
    }
    if (value.canConvert<QString>()) {
        return value.toString();
    }
    if (auto text = debugText(value)) {
        return *text;
    }
    return u'<' + QString::fromLatin1(value.typeName()) + u'>';
}

QString tabs(int level)
{
    return QString(level, u'\t');
}

QString bool2Text(const QVariant& value)
{
    return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
}

QString dictionaryForm(const QVariantMap& map, int level);
QString listForm(const QVariantList& list, int level);
QString bytesForm(const QByteArray& bytes);

// A nested collection one level down, or its plain description once the counter would overflow.
QString nestedForm(const QVariant& value, int level)
{
    if (level + 1 > deepestLevel) {
        return plainDescription(value, false);
    }
    return shapeOf(value) == Shape::Dictionary ? dictionaryForm(asMap(value), level + 1)
                                               : listForm(asList(value), level + 1);
}

// The last pair or element ends with a line feed only.
void closeCollection(QString& text, int level, QChar closing)
{
    const qsizetype comma = text.lastIndexOf(u',');
    if (comma >= 0) {
        text.remove(comma, 1);
    }
    text += tabs(level) + closing;
}

QString dictionaryForm(const QVariantMap& map, int level)
{
    QString text = QStringLiteral("{\n");
    const QString indent = tabs(level + 1);
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = it.key().isEmpty() ? QString() : u'"' + it.key() + u'"';
        const QVariant& value = it.value();
        QString form;
        switch (shapeOf(value)) {
        case Shape::Text:
            form = u'"' + value.toString() + u'"';
            break;
        case Shape::Bool:
            form = bool2Text(value);
            break;
        case Shape::Dictionary:
        case Shape::List:
            form = nestedForm(value, level);
            break;
        case Shape::Bytes:
            form = bytesForm(value.toByteArray());
            break;
        case Shape::Other:
            form = plainDescription(value, false);
            break;
        }
        text += indent + key + QStringLiteral(": ") + form + QStringLiteral(",\n");
    }
    closeCollection(text, level, u'}');
    return text;
}

QString listForm(const QVariantList& list, int level)
{
    QString text = QStringLiteral("[\n");
    const QString indent = tabs(level + 1);
    for (const QVariant& value : list) {
        QString form;
        switch (shapeOf(value)) {
        case Shape::Dictionary:
        case Shape::List:
            form = nestedForm(value, level);
            break;
        case Shape::Bool:
            form = bool2Text(value);
            break;
        case Shape::Bytes:
            form = bytesForm(value.toByteArray());
            break;
        case Shape::Text:
        case Shape::Other:
            form = plainDescription(value, false);
            break;
        }
        text += indent + form + QStringLiteral(",\n");
    }
    closeCollection(text, level, u']');
    return text;
}

QString framed(const QString& inner)
{
    return QStringLiteral("DATA:【 ") + inner + QStringLiteral(" 】");
}

QString bytesForm(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) {
        QString text;
        if (json.isArray()) {
            text = listForm(json.array().toVariantList(), 0);
        } else if (json.isObject()) {
            text = dictionaryForm(json.object().toVariantMap(), 0);
        } else {
            return plainDescription(bytes, false);
        }
        text.remove(u'\t');
        text.replace(u'\n', u' ');
        return framed(text);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    if (!decoder.hasError()) {
        return framed(decoded);
    }
    return plainDescription(bytes, false);
}

QString lastPathComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// Where the unified log files a line: the bundle's identifier, or the application's name without one.
QString logSubsystem()
{
    const QString identifier = appBundleIdentifier();
    return identifier.isEmpty() ? appDisplayName() : identifier;
}

} // namespace

bool logEnabled()
{
    return enabledFlag.load(std::memory_order_relaxed);
}

void setLogEnabled(bool enabled)
{
    enabledFlag.store(enabled, std::memory_order_relaxed);
}

bool logDetail()
{
    return detailFlag.load(std::memory_order_relaxed);
}

void setLogDetail(bool detail)
{
    detailFlag.store(detail, std::memory_order_relaxed);
}

QString PZLogDescription(const QVariant& value)
{
    return plainDescription(value, false);
}

QString PZLogFormat(const QVariant& item)
{
    switch (shapeOf(item)) {
    case Shape::Dictionary:
        return dictionaryForm(asMap(item), 0);
    case Shape::List:
        return listForm(asList(item), 0);
    case Shape::Bytes:
        return bytesForm(item.toByteArray());
    default:
        return plainDescription(item, false);
    }
}

QString PZLogText(const QVariantList& items, const __PZLogStyle& style)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const QVariant& item : items) {
        parts << PZLogFormat(item);
    }
    QString text = parts.join(QStringLiteral("👈\n"));
    if (items.size() >= 2) {
        text += QStringLiteral("👈");
    }
    const QString prefix = style.prefix();
    return prefix.isEmpty() ? text : prefix + u' ' + text;
}

void PZLog(
    const QVariantList& items, const __PZLogStyle& style, const QString& file, const QString& function, qint64 line)
{
    if (!logEnabled()) {
        return;
    }
    QString text = PZLogText(items, style);
    if (logDetail()) {
        text += QStringLiteral("\n[ ") + function + QStringLiteral(" 第") + QString::number(line)
            + QStringLiteral("行 ] in ") + lastPathComponent(file);
    }
    if (platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 26, 0, 0 })) {
        platform::SystemLog::unifiedLog(logSubsystem(), QStringLiteral("PZLog"), text);
    } else {
        platform::SystemLog::nsLog(text);
    }
}

void PZLog(const QVariantList& items, const __PZLogStyle& style, std::source_location location)
{
    if (!logEnabled()) {
        return;
    }
    PZLog(items, style, QString::fromUtf8(location.file_name()), QString::fromUtf8(location.function_name()),
        location.line());
}

} // namespace pz
