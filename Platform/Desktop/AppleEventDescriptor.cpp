#include "Platform/Desktop/AppleEventDescriptor.h"

#include "Platform/Foundation/FileURL.h"
#include "Platform/Foundation/PropertyListDate.h"
#include "Platform/Foundation/PropertyListUID.h"

#include <cstring>
#include <limits>

namespace platform {

namespace {

// The platform's long date-time counts seconds from this moment.
const QDateTime dateEpoch(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);

template <typename T> QByteArray bytesOf(T value)
{
    QByteArray bytes(sizeof value, Qt::Uninitialized);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

template <typename T> std::optional<T> valueOf(const QByteArray& bytes)
{
    if (bytes.size() != qsizetype(sizeof(T))) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, bytes.constData(), sizeof value);
    return value;
}

QString keywordKey(AEKeyword keyword)
{
    return fourCharCodeText(keyword);
}

} // namespace

QString fourCharCodeText(DescType code)
{
    const char text[4] = { char(code >> 24), char(code >> 16), char(code >> 8), char(code) };
    return QString::fromLatin1(text, 4);
}

AppleEventDescriptor AppleEventDescriptor::listDescriptor()
{
    AppleEventDescriptor d;
    d.type_ = DescTypes::list;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::recordDescriptor()
{
    AppleEventDescriptor d;
    d.type_ = DescTypes::record;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::descriptorWithString(const QString& text)
{
    return descriptorWithDescriptorType(
        DescTypes::unicodeText, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

AppleEventDescriptor AppleEventDescriptor::descriptorWithBoolean(bool value)
{
    return descriptorWithDescriptorType(DescTypes::boolean, QByteArray(1, value ? 1 : 0));
}

AppleEventDescriptor AppleEventDescriptor::descriptorWithDouble(double value)
{
    return descriptorWithDescriptorType(DescTypes::ieee64BitFloatingPoint, bytesOf(value));
}

AppleEventDescriptor AppleEventDescriptor::descriptorWithInt32(int32_t value)
{
    return descriptorWithDescriptorType(DescTypes::sInt32, bytesOf(value));
}

AppleEventDescriptor AppleEventDescriptor::descriptorWithDate(const QDateTime& date)
{
    return descriptorWithDescriptorType(DescTypes::longDateTime, bytesOf(qint64(dateEpoch.secsTo(date))));
}

AppleEventDescriptor AppleEventDescriptor::descriptorWithFileURL(const QUrl& url)
{
    return descriptorWithDescriptorType(DescTypes::fileURL, FileURL::absoluteString(url).toUtf8());
}

AppleEventDescriptor AppleEventDescriptor::descriptorWithDescriptorType(DescType type, const QByteArray& data)
{
    AppleEventDescriptor d;
    d.type_ = type;
    d.data_ = data;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::appleEventWithEventClass(
    DescType eventClass, DescType eventID, const AppleEventDescriptor& target, int returnID, int transactionID)
{
    AppleEventDescriptor d;
    d.type_ = DescTypes::appleEvent;
    d.eventClass_ = eventClass;
    d.eventID_ = eventID;
    d.target_ = { target };
    d.returnID_ = returnID;
    d.transactionID_ = transactionID;
    return d;
}

std::optional<QString> AppleEventDescriptor::stringValue() const
{
    if (type_ != DescTypes::unicodeText || data_.size() % 2 != 0) {
        return std::nullopt;
    }
    return QString(reinterpret_cast<const QChar*>(data_.constData()), data_.size() / 2);
}

std::optional<bool> AppleEventDescriptor::booleanValue() const
{
    if (type_ != DescTypes::boolean || data_.size() != 1) {
        return std::nullopt;
    }
    return data_.at(0) != 0;
}

std::optional<double> AppleEventDescriptor::doubleValue() const
{
    return type_ == DescTypes::ieee64BitFloatingPoint ? valueOf<double>(data_) : std::nullopt;
}

std::optional<int32_t> AppleEventDescriptor::int32Value() const
{
    return type_ == DescTypes::sInt32 ? valueOf<int32_t>(data_) : std::nullopt;
}

std::optional<QDateTime> AppleEventDescriptor::dateValue() const
{
    if (type_ != DescTypes::longDateTime) {
        return std::nullopt;
    }
    const auto seconds = valueOf<qint64>(data_);
    if (!seconds) {
        return std::nullopt;
    }
    return dateEpoch.addSecs(*seconds);
}

std::optional<QUrl> AppleEventDescriptor::fileURLValue() const
{
    if (type_ != DescTypes::fileURL) {
        return std::nullopt;
    }
    return FileURL::fromString(QString::fromUtf8(data_));
}

void AppleEventDescriptor::insertDescriptor(const AppleEventDescriptor& descriptor, int index)
{
    const int count = numberOfItems();
    if (index == 0 || index == count + 1) {
        items_.append(descriptor);
    } else if (index >= 1 && index <= count) {
        items_.insert(index - 1, descriptor);
    }
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::descriptorAtIndex(int index) const
{
    if (index < 1 || index > numberOfItems()) {
        return std::nullopt;
    }
    return items_.at(index - 1);
}

void AppleEventDescriptor::setDescriptor(const AppleEventDescriptor& descriptor, const QString& key)
{
    for (auto& field : fields_) {
        if (field.first == key) {
            field.second = descriptor;
            return;
        }
    }
    fields_.append({ key, descriptor });
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::descriptorForKey(const QString& key) const
{
    for (const auto& field : fields_) {
        if (field.first == key) {
            return field.second;
        }
    }
    return std::nullopt;
}

void AppleEventDescriptor::setDescriptor(const AppleEventDescriptor& descriptor, AEKeyword keyword)
{
    setDescriptor(descriptor, keywordKey(keyword));
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::descriptorForKeyword(AEKeyword keyword) const
{
    return descriptorForKey(keywordKey(keyword));
}

QStringList AppleEventDescriptor::recordKeys() const
{
    QStringList keys;
    for (const auto& field : fields_) {
        keys << field.first;
    }
    return keys;
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::targetDescriptor() const
{
    if (target_.isEmpty()) {
        return std::nullopt;
    }
    return target_.first();
}

QVariant AppleEventDescriptor::toPropertyList() const
{
    switch (type_) {
    case DescTypes::unicodeText:
        return stringValue().value_or(QString());
    case DescTypes::boolean:
        return booleanValue().value_or(false);
    case DescTypes::ieee64BitFloatingPoint:
        return doubleValue().value_or(0.0);
    case DescTypes::sInt32:
        return qint64(int32Value().value_or(0));
    case DescTypes::longDateTime:
        return dateValue().value_or(QDateTime());
    case DescTypes::fileURL:
        return QString::fromUtf8(data_);
    case DescTypes::list: {
        QVariantList list;
        for (const auto& item : items_) {
            list << item.toPropertyList();
        }
        return list;
    }
    case DescTypes::record:
    case DescTypes::appleEvent: {
        QVariantMap map;
        for (const auto& field : fields_) {
            map.insert(field.first, field.second.toPropertyList());
        }
        return map;
    }
    case DescTypes::null:
        return {};
    default:
        return data_;
    }
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::fromPropertyList(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<PropertyListDate>()) {
        return descriptorWithDate(value.toDateTime());
    }
    if (value.metaType() == QMetaType::fromType<PropertyListUID>()) {
        return fromPropertyList(QVariant::fromValue(value.value<PropertyListUID>().value()));
    }
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return descriptorWithString(value.toString());
    case QMetaType::Bool:
        return descriptorWithBoolean(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float:
        return descriptorWithDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const qlonglong whole = value.toLongLong();
        if (value.metaType().id() == QMetaType::ULongLong
            && value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
            return descriptorWithDouble(double(value.toULongLong()));
        }
        if (whole >= std::numeric_limits<int32_t>::min() && whole <= std::numeric_limits<int32_t>::max()) {
            return descriptorWithInt32(int32_t(whole));
        }
        return descriptorWithDouble(double(whole));
    }
    case QMetaType::QDateTime:
        return descriptorWithDate(value.toDateTime());
    case QMetaType::QByteArray:
        return descriptorWithDescriptorType(DescTypes::data, value.toByteArray());
    case QMetaType::QVariantList: {
        AppleEventDescriptor list = listDescriptor();
        for (const QVariant& item : value.toList()) {
            const auto d = fromPropertyList(item);
            if (!d) {
                return std::nullopt;
            }
            list.items_.append(*d);
        }
        return list;
    }
    case QMetaType::QVariantMap: {
        AppleEventDescriptor record = recordDescriptor();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto d = fromPropertyList(it.value());
            if (!d) {
                return std::nullopt;
            }
            record.fields_.append({ it.key(), *d });
        }
        return record;
    }
    default:
        return std::nullopt;
    }
}

bool AppleEventDescriptor::operator==(const AppleEventDescriptor& other) const
{
    return type_ == other.type_ && data_ == other.data_ && items_ == other.items_ && fields_ == other.fields_
        && target_ == other.target_ && eventClass_ == other.eventClass_ && eventID_ == other.eventID_
        && returnID_ == other.returnID_ && transactionID_ == other.transactionID_;
}

} // namespace platform
