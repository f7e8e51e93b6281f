#pragma once

// An Apple event descriptor (NSAppleEventDescriptor): a typed value, a list, a record or an Apple event with
// its parameters. A value type. Lists count from 1; inserting at 0 or one past the end appends, at a higher
// index does nothing. Scripts exchange descriptors as property lists (toPropertyList, fromPropertyList).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <utility>

namespace platform {

using DescType = uint32_t;
using AEKeyword = uint32_t;

// A four-character code from its text ("psn " -> 0x70736E20).
constexpr DescType fourCharCode(const char (&code)[5])
{
    return (DescType(uint8_t(code[0])) << 24) | (DescType(uint8_t(code[1])) << 16) | (DescType(uint8_t(code[2])) << 8)
        | DescType(uint8_t(code[3]));
}
QString fourCharCodeText(DescType code);

namespace DescTypes {
inline constexpr DescType null = fourCharCode("null");
inline constexpr DescType unicodeText = fourCharCode("utxt");
inline constexpr DescType boolean = fourCharCode("bool");
inline constexpr DescType ieee64BitFloatingPoint = fourCharCode("doub");
inline constexpr DescType sInt32 = fourCharCode("long");
inline constexpr DescType longDateTime = fourCharCode("ldt ");
inline constexpr DescType fileURL = fourCharCode("furl");
inline constexpr DescType list = fourCharCode("list");
inline constexpr DescType record = fourCharCode("reco");
inline constexpr DescType appleEvent = fourCharCode("aevt");
inline constexpr DescType processSerialNumber = fourCharCode("psn ");
inline constexpr DescType data = fourCharCode("tdta");
} // namespace DescTypes

namespace AEKeywords {
inline constexpr AEKeyword directObject = fourCharCode("----");
inline constexpr AEKeyword subroutineName = fourCharCode("snam");
} // namespace AEKeywords

namespace AEConstants {
inline constexpr DescType appleScriptSuite = fourCharCode("ascr");
inline constexpr DescType callSubroutine = fourCharCode("psbr");
inline constexpr int autoGenerateReturnID = -1;
inline constexpr int anyTransactionID = 0;
} // namespace AEConstants

class AppleEventDescriptor {
public:
    // The null descriptor.
    AppleEventDescriptor() = default;

    static AppleEventDescriptor nullDescriptor() { return {}; }
    static AppleEventDescriptor listDescriptor();
    static AppleEventDescriptor recordDescriptor();
    static AppleEventDescriptor descriptorWithString(const QString& text);
    static AppleEventDescriptor descriptorWithBoolean(bool value);
    static AppleEventDescriptor descriptorWithDouble(double value);
    static AppleEventDescriptor descriptorWithInt32(int32_t value);
    // Seconds since 1904-01-01 00:00 UTC, as the platform's long date-time holds them.
    static AppleEventDescriptor descriptorWithDate(const QDateTime& date);
    static AppleEventDescriptor descriptorWithFileURL(const QUrl& url);
    static AppleEventDescriptor descriptorWithDescriptorType(DescType type, const QByteArray& data);
    static AppleEventDescriptor appleEventWithEventClass(
        DescType eventClass, DescType eventID, const AppleEventDescriptor& target, int returnID, int transactionID);

    DescType descriptorType() const { return type_; }
    const QByteArray& data() const { return data_; }
    bool isNull() const { return type_ == DescTypes::null; }

    // Typed reads: none when the descriptor is of another type.
    std::optional<QString> stringValue() const;
    std::optional<bool> booleanValue() const;
    std::optional<double> doubleValue() const;
    std::optional<int32_t> int32Value() const;
    std::optional<QDateTime> dateValue() const;
    std::optional<QUrl> fileURLValue() const;

    // Lists and records.
    int numberOfItems() const { return int(items_.size()); }
    void insertDescriptor(const AppleEventDescriptor& descriptor, int index);
    std::optional<AppleEventDescriptor> descriptorAtIndex(int index) const;

    // Record fields and event parameters, by keyword; records made from property lists keep text keys.
    void setDescriptor(const AppleEventDescriptor& descriptor, AEKeyword keyword);
    void setParamDescriptor(const AppleEventDescriptor& descriptor, AEKeyword keyword)
    {
        setDescriptor(descriptor, keyword);
    }
    std::optional<AppleEventDescriptor> descriptorForKeyword(AEKeyword keyword) const;
    std::optional<AppleEventDescriptor> paramDescriptorForKeyword(AEKeyword keyword) const
    {
        return descriptorForKeyword(keyword);
    }
    void setDescriptor(const AppleEventDescriptor& descriptor, const QString& key);
    std::optional<AppleEventDescriptor> descriptorForKey(const QString& key) const;
    QStringList recordKeys() const;

    // Apple events.
    DescType eventClass() const { return eventClass_; }
    DescType eventID() const { return eventID_; }
    int returnID() const { return returnID_; }
    int transactionID() const { return transactionID_; }
    std::optional<AppleEventDescriptor> targetDescriptor() const;

    // To a property-list value: texts, Booleans, reals, integers, dates, file URLs (as their absolute string),
    // lists (arrays), records (dictionaries by key), raw data; the null descriptor gives an invalid value.
    QVariant toPropertyList() const;
    // From a property-list value: whole numbers that fit 32 bits become integers, others reals; none for a
    // value that is no property-list type.
    static std::optional<AppleEventDescriptor> fromPropertyList(const QVariant& value);

    bool operator==(const AppleEventDescriptor& other) const;

private:
    DescType type_ = DescTypes::null;
    QByteArray data_;
    QList<AppleEventDescriptor> items_;
    // Keyed fields: a keyword's text for four-character keywords, or the property list's own key.
    QList<std::pair<QString, AppleEventDescriptor>> fields_;
    // The event's target: none or one descriptor.
    QList<AppleEventDescriptor> target_;
    DescType eventClass_ = 0;
    DescType eventID_ = 0;
    int returnID_ = 0;
    int transactionID_ = 0;
};

} // namespace platform
