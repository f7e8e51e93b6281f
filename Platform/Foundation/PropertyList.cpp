#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/BoundedFile.h"
#include "Platform/Foundation/PropertyListDate.h"
#include "Platform/Foundation/PropertyListUID.h"
#include "Platform/Foundation/XMLParser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

// Both formats are read and written here rather than through libplist: its 2.2 date calls carry seconds in
// 32 bits (a date past 2069 or before 1933 comes back wrong) and its integer calls cannot tell an unsigned
// value above the signed range from a negative one.

namespace platform {

namespace {

// Deeper trees than this are refused rather than risking the stack.
constexpr int maximumDepth = 512;
constexpr quint64 maximumNodes = PropertyList::maximumNodes;

// --- Values -----------------------------------------------------------------------------------------------

// The value in the types a property list holds: qint64 (quint64 above the signed range), double, bool,
// QString, QByteArray, QDateTime (UTC) or PropertyListDate, PropertyListUID, QVariantList, QVariantMap. None
// when it cannot be stored.
std::optional<QVariant> canonical(const QVariant& value, int depth)
{
    if (depth > maximumDepth) {
        return std::nullopt;
    }
    if (value.metaType() == QMetaType::fromType<PropertyListDate>()
        || value.metaType() == QMetaType::fromType<PropertyListUID>()) {
        return value;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QVariant::fromValue(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const quint64 number = value.toULongLong();
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            return QVariant::fromValue(number);
        }
        return QVariant::fromValue(qint64(number));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
        return QVariant(value.toString());
    case QMetaType::QUrl:
        return QVariant(value.toUrl().toString());
    case QMetaType::QByteArray:
        return QVariant(value.toByteArray());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            return std::nullopt;
        }
        return QVariant(date.toUTC());
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QVariantMap map = value.toMap();
        if (value.metaType().id() == QMetaType::QVariantHash) {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
                map.insert(it.key(), it.value());
            }
        }
        QVariantMap out;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!it.value().isValid() || it.value().isNull()) {
                continue; // a null value cannot be stored; the key is left out
            }
            auto item = canonical(it.value(), depth + 1);
            if (!item) {
                return std::nullopt;
            }
            out.insert(it.key(), *item);
        }
        return QVariant(out);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QByteArrayList: {
        QVariantList out;
        const QVariantList list = value.toList();
        out.reserve(list.size());
        for (const QVariant& element : list) {
            auto item = canonical(element, depth + 1);
            if (!item) {
                return std::nullopt;
            }
            out.append(*item);
        }
        return QVariant(out);
    }
    default:
        return std::nullopt;
    }
}

// --- Binary -----------------------------------------------------------------------------------------------

quint64 readBigEndian(const uchar* at, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

double readDouble(const uchar* at)
{
    return std::bit_cast<double>(readBigEndian(at, 8));
}

struct BinaryLayout {
    const uchar* data = nullptr;
    quint64 size = 0;
    int offsetSize = 0;
    int refSize = 0;
    quint64 count = 0;
    quint64 top = 0;
    quint64 table = 0;

    quint64 offsetOf(quint64 index) const
    {
        return readBigEndian(data + table + index * quint64(offsetSize), offsetSize);
    }
};

std::optional<BinaryLayout> binaryLayout(const QByteArray& bytes)
{
    BinaryLayout layout;
    layout.data = reinterpret_cast<const uchar*>(bytes.constData());
    layout.size = quint64(bytes.size());
    if (layout.size < 8 + 32 || !bytes.startsWith("bplist00")) {
        return std::nullopt;
    }
    const uchar* trailer = layout.data + layout.size - 32;
    layout.offsetSize = trailer[6];
    layout.refSize = trailer[7];
    layout.count = readBigEndian(trailer + 8, 8);
    layout.top = readBigEndian(trailer + 16, 8);
    layout.table = readBigEndian(trailer + 24, 8);
    if (layout.offsetSize < 1 || layout.offsetSize > 8 || layout.refSize < 1 || layout.refSize > 8 || layout.count == 0
        || layout.top >= layout.count || layout.count > layout.size || layout.table < 8
        || layout.table > layout.size - 32
        || layout.count * quint64(layout.offsetSize) > layout.size - 32 - layout.table) {
        return std::nullopt;
    }
    return layout;
}

// What an object's marker and length say: its kind, its count (bytes, characters or entries) and where its
// payload or references begin. Checked against the object area, so a payload never runs past it.
struct ObjectHeader {
    int type = 0;
    int low = 0;
    quint64 count = 0;
    quint64 at = 0;
    quint64 refs = 0; // references that follow (containers)
};

class BinaryObjects {
public:
    explicit BinaryObjects(const BinaryLayout& layout)
        : l_(layout)
    {
    }

    const BinaryLayout& layout() const { return l_; }

    // The object's offset through the table; none when the index or the offset is outside the object area.
    std::optional<quint64> offsetOf(quint64 index) const
    {
        if (index >= l_.count) {
            return std::nullopt;
        }
        const quint64 offset = l_.offsetOf(index);
        if (offset < 8 || offset >= l_.table) {
            return std::nullopt;
        }
        return offset;
    }

    std::optional<ObjectHeader> header(quint64 offset) const
    {
        ObjectHeader h;
        const uchar marker = l_.data[offset];
        h.type = marker >> 4;
        h.low = marker & 0x0F;
        h.at = offset + 1;
        switch (h.type) {
        case 0x4:
        case 0x5:
        case 0x7:
            if (!lengthAt(h.at, h.low, h.count) || !fits(h.at, h.count)) {
                return std::nullopt;
            }
            break;
        case 0x6:
            if (!lengthAt(h.at, h.low, h.count) || h.count > l_.size || !fits(h.at, h.count * 2)) {
                return std::nullopt;
            }
            break;
        case 0xA:
        case 0xC:
        case 0xD:
            if (!lengthAt(h.at, h.low, h.count) || h.count > l_.size) {
                return std::nullopt;
            }
            h.refs = h.type == 0xD ? h.count * 2 : h.count;
            if (!fits(h.at, h.refs * quint64(l_.refSize))) {
                return std::nullopt;
            }
            break;
        default:
            break;
        }
        return h;
    }

    quint64 refAt(const ObjectHeader& h, quint64 i) const
    {
        return readBigEndian(l_.data + h.at + i * quint64(l_.refSize), l_.refSize);
    }

    bool fits(quint64 at, quint64 length) const { return at <= l_.table && length <= l_.table - at; }

private:
    // The count of a string, data or collection: in the marker's low nibble, or in the integer after it.
    bool lengthAt(quint64& at, int low, quint64& length) const
    {
        if (low != 0x0F) {
            length = quint64(low);
            return true;
        }
        if (!fits(at, 1) || (l_.data[at] >> 4) != 0x1) {
            return false;
        }
        const int exponent = l_.data[at] & 0x0F;
        if (exponent > 3 || !fits(at + 1, quint64(1) << exponent)) {
            return false;
        }
        const int width = 1 << exponent;
        length = readBigEndian(l_.data + at + 1, width);
        at += 1 + quint64(width);
        return true;
    }

    const BinaryLayout& l_;
};

// What reading the tree in full would cost: nodes and decoded bytes, a shared object counted each time it
// is reached, so that whatever walks the result later stays within the budget too.
struct TreeCost {
    quint64 nodes = 0;
    quint64 bytes = 0;
    int height = 0;
};

constexpr quint64 saturatingAdd(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

// The decoded size an object takes itself: text in UTF-16, data as it is, an entry of a collection as one
// QVariant.
quint64 ownBytes(const ObjectHeader& h)
{
    switch (h.type) {
    case 0x4:
        return h.count;
    case 0x5:
    case 0x6:
    case 0x7:
        return h.count * 2;
    default:
        return quint64(sizeof(QVariant)) * (1 + h.refs);
    }
}

// Measures the object graph before anything is built, without recursion, each object once (by offset, since
// two table entries may point at one object): a file standing for a vast shared tree, or a cycle, is turned
// away at a cost in proportion to the file.
bool binaryShapeIsSafe(const BinaryObjects& objects, quint64 nodeLimit, quint64 byteBudget)
{
    struct Frame {
        quint64 offset;
        ObjectHeader header;
        quint64 next = 0;
        TreeCost cost;
    };
    // By offset: the finished cost, or none while the object is on the path (a reference to it is a cycle).
    std::unordered_map<quint64, std::optional<TreeCost>> measured;
    std::vector<Frame> path;
    const auto enter = [&](quint64 index) {
        const auto offset = objects.offsetOf(index);
        const auto header = offset ? objects.header(*offset) : std::nullopt;
        if (!header || path.size() > quint64(maximumDepth)) {
            return false;
        }
        measured.emplace(*offset, std::nullopt);
        path.push_back(Frame { *offset, *header, 0, TreeCost { 1, ownBytes(*header), 0 } });
        return true;
    };
    if (!enter(objects.layout().top)) {
        return false;
    }
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.header.refs) {
            const quint64 index = objects.refAt(frame.header, frame.next++);
            const auto offset = objects.offsetOf(index);
            if (!offset) {
                return false;
            }
            if (const auto found = measured.find(*offset); found != measured.end()) {
                if (!found->second) {
                    return false; // an object that contains itself
                }
                frame.cost.nodes = saturatingAdd(frame.cost.nodes, found->second->nodes);
                frame.cost.bytes = saturatingAdd(frame.cost.bytes, found->second->bytes);
                frame.cost.height = std::max(frame.cost.height, found->second->height);
            } else if (!enter(index)) {
                return false;
            }
            continue;
        }
        TreeCost cost = frame.cost;
        cost.height += 1;
        if (cost.nodes > nodeLimit || cost.bytes > byteBudget) {
            return false;
        }
        measured[frame.offset] = cost;
        path.pop_back();
        if (!path.empty()) {
            TreeCost& parent = path.back().cost;
            parent.nodes = saturatingAdd(parent.nodes, cost.nodes);
            parent.bytes = saturatingAdd(parent.bytes, cost.bytes);
            parent.height = std::max(parent.height, cost.height);
        }
    }
    return true;
}

// Decodes each object once and hands out the same (implicitly shared) value wherever it is referenced.
class BinaryReader {
public:
    explicit BinaryReader(const BinaryObjects& objects)
        : o_(objects)
        , l_(objects.layout())
    {
    }

    QVariant object(quint64 index, int depth)
    {
        const auto offset = o_.offsetOf(index);
        if (depth > maximumDepth || !offset) {
            return {};
        }
        if (const auto found = decoded_.find(*offset); found != decoded_.end()) {
            return found->second;
        }
        QVariant value = decode(*offset, depth);
        decoded_.emplace(*offset, value);
        return value;
    }

private:
    QVariant decode(quint64 offset, int depth)
    {
        const auto h = o_.header(offset);
        if (!h) {
            return {};
        }
        const uchar marker = l_.data[offset];
        const quint64 at = h->at;
        const auto text = [&] { return reinterpret_cast<const char*>(l_.data + at); };
        switch (h->type) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) {
                return QVariant(marker == 0x09);
            }
            return {}; // null and fill hold no value a property list keeps
        case 0x1:
            return integerAt(at, h->low);
        case 0x2:
            if (h->low == 2 && o_.fits(at, 4)) {
                return QVariant(double(std::bit_cast<float>(quint32(readBigEndian(l_.data + at, 4)))));
            }
            if (h->low == 3 && o_.fits(at, 8)) {
                return QVariant(readDouble(l_.data + at));
            }
            return {};
        case 0x3:
            if (marker == 0x33 && o_.fits(at, 8)) {
                return PropertyListDate::value(readDouble(l_.data + at));
            }
            return {};
        case 0x4:
            return QVariant(QByteArray(text(), qsizetype(h->count)));
        case 0x5:
            return QVariant(QString::fromLatin1(text(), qsizetype(h->count)));
        case 0x6: {
            QString value(qsizetype(h->count), Qt::Uninitialized);
            for (quint64 i = 0; i < h->count; ++i) {
                value[qsizetype(i)] = QChar(char16_t(readBigEndian(l_.data + at + i * 2, 2)));
            }
            return QVariant(value);
        }
        case 0x7:
            return QVariant(QString::fromUtf8(text(), qsizetype(h->count)));
        case 0x8:
            if (!o_.fits(at, quint64(h->low) + 1)) {
                return {};
            }
            return QVariant::fromValue(PropertyListUID(readBigEndian(l_.data + at, h->low + 1)));
        case 0xA:
        case 0xC: {
            QVariantList list;
            list.reserve(qsizetype(h->count));
            for (quint64 i = 0; i < h->count; ++i) {
                QVariant item = object(o_.refAt(*h, i), depth + 1);
                if (!item.isValid()) {
                    return {};
                }
                list.append(item);
            }
            return QVariant(list);
        }
        case 0xD: {
            QVariantMap map;
            for (quint64 i = 0; i < h->count; ++i) {
                const QVariant key = object(o_.refAt(*h, i), depth + 1);
                if (key.metaType().id() != QMetaType::QString) {
                    return {};
                }
                QVariant item = object(o_.refAt(*h, h->count + i), depth + 1);
                if (!item.isValid()) {
                    return {};
                }
                map.insert(key.toString(), item);
            }
            return QVariant(map);
        }
        default:
            return {};
        }
    }

    // Integers of 1, 2 and 4 bytes are unsigned, of 8 bytes signed; 16 bytes hold an unsigned value above the
    // signed range (the low 64 bits count, as on the platform).
    QVariant integerAt(quint64 at, int exponent) const
    {
        if (exponent > 4) {
            return {};
        }
        const int width = 1 << exponent;
        if (!o_.fits(at, quint64(width))) {
            return {};
        }
        if (width == 16) {
            const quint64 high = readBigEndian(l_.data + at, 8);
            const quint64 low = readBigEndian(l_.data + at + 8, 8);
            if (high == 0 && low > quint64(std::numeric_limits<qint64>::max())) {
                return QVariant::fromValue(low);
            }
            return QVariant::fromValue(qint64(low));
        }
        const quint64 value = readBigEndian(l_.data + at, width);
        return QVariant::fromValue(qint64(value));
    }

    const BinaryObjects& o_;
    const BinaryLayout& l_;
    std::unordered_map<quint64, QVariant> decoded_;
};

// A read may take a small multiple of its input, and no more, however its objects are shared.
quint64 decodedByteBudget(quint64 inputSize)
{
    return 16 * inputSize + 4 * 1024 * 1024;
}

QVariant parseBinary(const QByteArray& bytes, quint64 nodeLimit)
{
    const auto layout = binaryLayout(bytes);
    if (!layout) {
        return {};
    }
    const BinaryObjects objects(*layout);
    if (!binaryShapeIsSafe(objects, nodeLimit, decodedByteBudget(layout->size))) {
        return {};
    }
    BinaryReader reader(objects);
    return reader.object(layout->top, 0);
}

void appendBigEndian(QByteArray& out, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

int bytesFor(quint64 value)
{
    return value < (quint64(1) << 8) ? 1 : value < (quint64(1) << 16) ? 2 : value < (quint64(1) << 32) ? 4 : 8;
}

class BinaryWriter {
public:
    QByteArray write(const QVariant& root)
    {
        refSize_ = bytesFor(countObjects(root));
        out_ = QByteArray("bplist00");
        const quint64 top = add(root);
        const quint64 table = quint64(out_.size());
        quint64 largest = 0;
        for (quint64 offset : offsets_) {
            largest = std::max(largest, offset);
        }
        const int offsetSize = bytesFor(largest);
        for (quint64 offset : offsets_) {
            appendBigEndian(out_, offset, offsetSize);
        }
        out_.append(QByteArray(6, '\0'));
        out_.append(char(offsetSize));
        out_.append(char(refSize_));
        appendBigEndian(out_, offsets_.size(), 8);
        appendBigEndian(out_, top, 8);
        appendBigEndian(out_, table, 8);
        return out_;
    }

private:
    static quint64 countObjects(const QVariant& value)
    {
        quint64 count = 1;
        if (value.metaType().id() == QMetaType::QVariantList) {
            for (const QVariant& item : value.toList()) {
                count += countObjects(item);
            }
        } else if (value.metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                count += 1 + countObjects(it.value());
            }
        }
        return count;
    }

    // Reserves the object's index, writes its children, then the object itself: offsets may come in any order.
    quint64 add(const QVariant& value)
    {
        const quint64 index = offsets_.size();
        offsets_.push_back(0);
        if (value.metaType().id() == QMetaType::QVariantList) {
            const QVariantList list = value.toList();
            std::vector<quint64> refs;
            for (const QVariant& item : list) {
                refs.push_back(add(item));
            }
            offsets_[index] = quint64(out_.size());
            marker(0xA, refs.size());
            for (quint64 ref : refs) {
                appendBigEndian(out_, ref, refSize_);
            }
            return index;
        }
        if (value.metaType().id() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            std::vector<quint64> keys;
            std::vector<quint64> values;
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                keys.push_back(add(QVariant(it.key())));
                values.push_back(add(it.value()));
            }
            offsets_[index] = quint64(out_.size());
            marker(0xD, keys.size());
            for (quint64 ref : keys) {
                appendBigEndian(out_, ref, refSize_);
            }
            for (quint64 ref : values) {
                appendBigEndian(out_, ref, refSize_);
            }
            return index;
        }
        offsets_[index] = quint64(out_.size());
        scalar(value);
        return index;
    }

    void integer(quint64 value, bool negative)
    {
        if (negative) {
            out_.append(char(0x13));
            appendBigEndian(out_, value, 8);
        } else if (value > quint64(std::numeric_limits<qint64>::max())) {
            out_.append(char(0x14));
            appendBigEndian(out_, 0, 8);
            appendBigEndian(out_, value, 8);
        } else {
            const int width = bytesFor(value);
            out_.append(char(0x10 | std::countr_zero(unsigned(width))));
            appendBigEndian(out_, value, width);
        }
    }

    void marker(int type, quint64 count)
    {
        if (count < 15) {
            out_.append(char((type << 4) | int(count)));
        } else {
            out_.append(char((type << 4) | 0x0F));
            integer(count, false);
        }
    }

    void scalar(const QVariant& value)
    {
        if (value.metaType() == QMetaType::fromType<PropertyListUID>()) {
            const quint64 uid = value.value<PropertyListUID>().value();
            const int width = bytesFor(uid);
            out_.append(char(0x80 | (width - 1)));
            appendBigEndian(out_, uid, width);
            return;
        }
        if (const auto seconds = PropertyListDate::referenceSeconds(value)) {
            out_.append(char(0x33));
            appendBigEndian(out_, std::bit_cast<quint64>(*seconds), 8);
            return;
        }
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            out_.append(char(value.toBool() ? 0x09 : 0x08));
            return;
        case QMetaType::LongLong: {
            const qint64 number = value.toLongLong();
            integer(quint64(number), number < 0);
            return;
        }
        case QMetaType::ULongLong:
            integer(value.toULongLong(), false);
            return;
        case QMetaType::Double:
            out_.append(char(0x23));
            appendBigEndian(out_, std::bit_cast<quint64>(value.toDouble()), 8);
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            marker(0x4, quint64(bytes.size()));
            out_.append(bytes);
            return;
        }
        default: {
            const QString text = value.toString();
            const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
            if (ascii) {
                marker(0x5, quint64(text.size()));
                out_.append(text.toLatin1());
            } else {
                marker(0x6, quint64(text.size()));
                for (QChar c : text) {
                    appendBigEndian(out_, c.unicode(), 2);
                }
            }
            return;
        }
        }
    }

    QByteArray out_;
    std::vector<quint64> offsets_;
    int refSize_ = 1;
};

// --- XML --------------------------------------------------------------------------------------------------

// XML 1.0 cannot carry most control characters, U+FFFE, U+FFFF or a lone surrogate, not even as references.
bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Appends the text with the markup characters escaped; false when it holds a character XML cannot carry.
bool appendEscaped(QString& out, const QString& text)
{
    out.reserve(out.size() + text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
        } else if (c.isSurrogate() || !isXmlCharacter(code)) {
            return false;
        }
        switch (code) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'\r':
            out += QLatin1String("&#13;"); // a reader turns a bare carriage return into a line feed
            break;
        default:
            out += c;
            if (code > 0xFFFF) {
                out += text[++i];
            }
        }
    }
    return true;
}

QString realText(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("nan");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    }
    if (value == 0 && std::signbit(value)) {
        return QStringLiteral("-0.0"); // the shortest form drops the sign of a negative zero
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// ISO 8601 in UTC, in whole seconds as the format keeps them (a fraction is dropped, towards the past).
QString dateText(const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    const qint64 seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const QDateTime whole = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    const int year = whole.date().year();
    const QString yearText = QStringLiteral("%1%2")
                                 .arg(year < 0 ? QStringLiteral("-") : QString())
                                 .arg(std::abs(year), 4, 10, QLatin1Char('0'));
    return yearText + whole.toString(QStringLiteral("-MM-ddTHH:mm:ssZ"));
}

// False when a text of the value cannot be written in XML.
bool writeXmlValue(QString& out, const QVariant& value, int level)
{
    const QString indent(level, u'\t');
    if (value.metaType() == QMetaType::fromType<PropertyListDate>()) {
        out += indent + QLatin1String("<date>") + dateText(value.toDateTime()) + QLatin1String("</date>\n");
        return true;
    }
    if (value.metaType() == QMetaType::fromType<PropertyListUID>()) {
        out += indent + QLatin1String("<dict>\n") + indent + QLatin1String("\t<key>CF$UID</key>\n") + indent
            + QLatin1String("\t<integer>") + QString::number(value.value<PropertyListUID>().value())
            + QLatin1String("</integer>\n") + indent + QLatin1String("</dict>\n");
        return true;
    }
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        if (map.isEmpty()) {
            out += indent + QLatin1String("<dict/>\n");
            return true;
        }
        out += indent + QLatin1String("<dict>\n");
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out += indent + QLatin1String("\t<key>");
            if (!appendEscaped(out, it.key())) {
                return false;
            }
            out += QLatin1String("</key>\n");
            if (!writeXmlValue(out, it.value(), level + 1)) {
                return false;
            }
        }
        out += indent + QLatin1String("</dict>\n");
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        if (list.isEmpty()) {
            out += indent + QLatin1String("<array/>\n");
            return true;
        }
        out += indent + QLatin1String("<array>\n");
        for (const QVariant& item : list) {
            if (!writeXmlValue(out, item, level + 1)) {
                return false;
            }
        }
        out += indent + QLatin1String("</array>\n");
        return true;
    }
    case QMetaType::Bool:
        out += indent + (value.toBool() ? QLatin1String("<true/>\n") : QLatin1String("<false/>\n"));
        return true;
    case QMetaType::LongLong:
        out += indent + QLatin1String("<integer>") + QString::number(value.toLongLong())
            + QLatin1String("</integer>\n");
        return true;
    case QMetaType::ULongLong:
        out += indent + QLatin1String("<integer>") + QString::number(value.toULongLong())
            + QLatin1String("</integer>\n");
        return true;
    case QMetaType::Double:
        out += indent + QLatin1String("<real>") + realText(value.toDouble()) + QLatin1String("</real>\n");
        return true;
    case QMetaType::QDateTime:
        out += indent + QLatin1String("<date>") + dateText(value.toDateTime()) + QLatin1String("</date>\n");
        return true;
    case QMetaType::QByteArray:
        out += indent + QLatin1String("<data>") + QString::fromLatin1(value.toByteArray().toBase64())
            + QLatin1String("</data>\n");
        return true;
    default:
        out += indent + QLatin1String("<string>");
        if (!appendEscaped(out, value.toString())) {
            return false;
        }
        out += QLatin1String("</string>\n");
        return true;
    }
}

QByteArray serializeXml(const QVariant& root)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                 "<plist version=\"1.0\">\n");
    if (!writeXmlValue(out, root, 0)) {
        return {};
    }
    out += QLatin1String("</plist>\n");
    return out.toUtf8();
}

std::optional<QVariant> integerFromText(const QString& raw)
{
    QString text = raw.trimmed();
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) {
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    if (text.isEmpty() || text.startsWith(u'-') || text.startsWith(u'+')) {
        return std::nullopt;
    }
    bool ok = false;
    const quint64 magnitude = text.toULongLong(&ok, base);
    if (!ok) {
        return std::nullopt;
    }
    if (negative) {
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1) {
            return std::nullopt;
        }
        return QVariant::fromValue(qint64(0 - magnitude));
    }
    if (magnitude > quint64(std::numeric_limits<qint64>::max())) {
        return QVariant::fromValue(magnitude);
    }
    return QVariant::fromValue(qint64(magnitude));
}

std::optional<double> realFromText(const QString& raw)
{
    const QString text = raw.trimmed().toLower();
    const bool negative = text.startsWith(u'-');
    const QString bare = negative || text.startsWith(u'+') ? text.mid(1) : text;
    if (bare == QLatin1String("inf") || bare == QLatin1String("infinity")) {
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (bare == QLatin1String("nan")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    static const QRegularExpression decimal(
        QStringLiteral("\\A[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:e[+-]?[0-9]+)?\\z"));
    if (!decimal.match(text).hasMatch()) {
        return std::nullopt;
    }
    // As the platform's readers do: past the range a real is an infinity, below it zero (or the nearest
    // subnormal), never a refusal. The C locale, whatever the process's numeric locale says.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray latin = text.toLatin1();
    return ::strtod_l(latin.constData(), nullptr, c);
}

// "2001-01-01T00:00:00Z", where everything after the year may be left off from the end.
std::optional<QDateTime> dateFromText(const QString& raw)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(-?\\d{4,})(?:-(\\d\\d)(?:-(\\d\\d)(?:T(\\d\\d)(?::(\\d\\d)(?::(\\d\\d))?)?)?)?)?Z\\s*$"));
    const QRegularExpressionMatch match = pattern.match(raw);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    auto field = [&](int group, int absent) {
        return match.capturedLength(group) > 0 ? match.captured(group).toInt() : absent;
    };
    const QDate date(field(1, 1), field(2, 1), field(3, 1));
    const QTime time(field(4, 0), field(5, 0), field(6, 0));
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    // The same range as a date read from the binary form, so that both forms give the same value.
    return PropertyListDate(*PropertyListDate::referenceSeconds(QDateTime(date, time, Qt::UTC))).dateTime();
}

// Builds the tree from the parser's reports without recursion: a container is a frame on a stack, a key or a
// scalar gathers its text until its element ends. Any element out of place aborts the parse.
class XmlReader : public XMLParserDelegate {
public:
    explicit XmlReader(quint64 nodeLimit)
        : nodesLeft_(nodeLimit)
    {
    }

    QVariant read(const QByteArray& bytes)
    {
        XMLParser parser(bytes);
        parser.setDelegate(this);
        return parser.parse() && finished_ ? root_ : QVariant();
    }

    void parserDidStartElement(XMLParser& parser, std::string_view name, const XMLAttributes&) override
    {
        if (!inPlist_) {
            // The first element is the plist element; nothing is guessed at beyond it.
            inPlist_ = name == "plist" && !finished_;
            return inPlist_ ? void() : parser.abortParsing();
        }
        if (text_ || root_.isValid() || nodesLeft_ == 0) {
            return parser.abortParsing(); // inside a key or a scalar, after the one value, or past the budget
        }
        --nodesLeft_;
        if (!frames_.empty() && frames_.back().isDictionary && !frames_.back().key) {
            // A key is a node, as in the binary form.
            return name == "key" ? beginText(Text::Key) : parser.abortParsing();
        }
        if (frames_.size() > size_t(maximumDepth)) {
            return parser.abortParsing();
        }
        if (name == "dict" || name == "array") {
            frames_.push_back(Frame { name == "dict", {}, {}, {} });
            return;
        }
        static constexpr std::pair<std::string_view, Text> scalars[] = {
            { "string", Text::String },
            { "integer", Text::Integer },
            { "real", Text::Real },
            { "date", Text::Date },
            { "data", Text::Data },
            { "true", Text::True },
            { "false", Text::False },
        };
        for (const auto& [scalar, kind] : scalars) {
            if (name == scalar) {
                return beginText(kind);
            }
        }
        parser.abortParsing();
    }

    void parserFoundCharacters(XMLParser&, std::string_view text) override
    {
        // Text between elements is passed over.
        if (text_) {
            gathered_.append(text.data(), qsizetype(text.size()));
        }
    }

    void parserDidEndElement(XMLParser& parser, std::string_view) override
    {
        if (text_) {
            const Text kind = *std::exchange(text_, std::nullopt);
            const QString text = QString::fromUtf8(std::exchange(gathered_, QByteArray()));
            if (kind == Text::Key) {
                frames_.back().key = text;
                return;
            }
            QVariant value = scalar(kind, text);
            return value.isValid() ? place(std::move(value)) : parser.abortParsing();
        }
        if (!frames_.empty()) {
            Frame frame = std::move(frames_.back());
            frames_.pop_back();
            if (frame.key) {
                return parser.abortParsing(); // a key without its value
            }
            return frame.isDictionary ? place(QVariant(std::move(frame.map))) : place(QVariant(std::move(frame.list)));
        }
        // The end of the plist element: it must have held its one value.
        inPlist_ = false;
        finished_ = root_.isValid();
        if (!finished_) {
            parser.abortParsing();
        }
    }

private:
    enum class Text { Key, String, Integer, Real, Date, Data, True, False };

    struct Frame {
        bool isDictionary;
        QVariantMap map;
        QVariantList list;
        std::optional<QString> key;
    };

    void beginText(Text kind)
    {
        text_ = kind;
        gathered_.clear();
    }

    void place(QVariant value)
    {
        if (frames_.empty()) {
            root_ = std::move(value);
        } else if (Frame& frame = frames_.back(); frame.isDictionary) {
            frame.map.insert(*std::exchange(frame.key, std::nullopt), std::move(value));
        } else {
            frame.list.append(std::move(value));
        }
    }

    static QVariant scalar(Text kind, const QString& text)
    {
        switch (kind) {
        case Text::String:
            return QVariant(text);
        case Text::Integer:
            return integerFromText(text).value_or(QVariant());
        case Text::Real: {
            const auto value = realFromText(text);
            return value ? QVariant(*value) : QVariant();
        }
        case Text::Date: {
            const auto value = dateFromText(text);
            return value ? QVariant(*value) : QVariant();
        }
        case Text::Data: {
            QByteArray compact = text.toLatin1();
            compact.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
            const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
            return decoded ? QVariant(*decoded) : QVariant();
        }
        case Text::True:
            return QVariant(true);
        case Text::False:
            return QVariant(false);
        case Text::Key:
            break;
        }
        return {};
    }

    quint64 nodesLeft_;
    std::vector<Frame> frames_;
    std::optional<Text> text_;
    QByteArray gathered_;
    QVariant root_;
    bool inPlist_ = false;
    bool finished_ = false;
};

// What a read counts: every value once, and every key of a dictionary.
quint64 treeNodes(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        quint64 nodes = 1;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            nodes = saturatingAdd(nodes, saturatingAdd(1, treeNodes(it.value())));
        }
        return nodes;
    }
    case QMetaType::QVariantList: {
        quint64 nodes = 1;
        for (const QVariant& item : value.toList()) {
            nodes = saturatingAdd(nodes, treeNodes(item));
        }
        return nodes;
    }
    default:
        return 1;
    }
}

// Whether the reader takes back what the writer made of root: within its size, its nodes and, for the binary
// form, the decoded-size budget, measured by the reader's own walk of the bytes.
bool readsBack(const QByteArray& bytes, const QVariant& root, PropertyList::Format format, quint64 nodeLimit)
{
    if (bytes.isEmpty() || bytes.size() > PropertyList::maximumFileSize) {
        return false;
    }
    if (format == PropertyList::Format::Xml) {
        return treeNodes(root) <= nodeLimit;
    }
    const auto layout = binaryLayout(bytes);
    return layout && binaryShapeIsSafe(BinaryObjects(*layout), nodeLimit, decodedByteBudget(layout->size));
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

QVariant PropertyList::parse(const QByteArray& bytes)
{
    return parse(bytes, maximumNodes);
}

QVariant PropertyList::parse(const QByteArray& bytes, quint64 nodeLimit)
{
    if (bytes.isEmpty() || bytes.size() > maximumFileSize) {
        return {};
    }
    nodeLimit = std::min(nodeLimit, maximumNodes);
    if (bytes.startsWith("bplist")) {
        return platform::parseBinary(bytes, nodeLimit);
    }
    return XmlReader(nodeLimit).read(bytes);
}

QVariant PropertyList::parseBinary(const QByteArray& bytes, quint64 nodeLimit)
{
    if (bytes.size() > maximumFileSize) {
        return {};
    }
    return platform::parseBinary(bytes, std::min(nodeLimit, maximumNodes));
}

QByteArray PropertyList::serialize(const QVariant& value, Format format)
{
    return serialize(value, format, maximumNodes);
}

QByteArray PropertyList::serialize(const QVariant& value, Format format, quint64 nodeLimit)
{
    const auto root = canonical(value, 0);
    if (!root) {
        return {};
    }
    QByteArray bytes = format == Format::Xml ? serializeXml(*root) : BinaryWriter().write(*root);
    if (!readsBack(bytes, *root, format, std::min(nodeLimit, maximumNodes))) {
        return {};
    }
    return bytes;
}

QVariant PropertyList::normalize(const QVariant& value)
{
    return canonical(value, 0).value_or(QVariant());
}

QVariant PropertyList::read(const QString& path)
{
    return read(path, maximumNodes);
}

QVariant PropertyList::read(const QString& path, quint64 nodeLimit)
{
    FileStamp stamp;
    return read(path, nodeLimit, stamp);
}

QVariant PropertyList::read(const QString& path, quint64 nodeLimit, FileStamp& stamp)
{
    const auto contents = BoundedFile::read(path, { .maximumSize = maximumFileSize });
    stamp = contents ? FileStamp::of(contents->info) : FileStamp::of(path);
    return contents ? parse(contents->bytes, nodeLimit) : QVariant();
}

bool PropertyList::write(const QString& path, const QVariant& value, Format format, bool privateToUser)
{
    return write(path, value, format, privateToUser, maximumNodes);
}

bool PropertyList::write(
    const QString& path, const QVariant& value, Format format, bool privateToUser, quint64 nodeLimit)
{
    const QByteArray bytes = serialize(value, format, nodeLimit);
    if (bytes.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    QByteArray temp
        = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    mode_t mode = 0600;
    if (!privateToUser) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool ok
        = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes.constData(), size_t(bytes.size())) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || ::rename(temp.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

} // namespace platform
