#pragma once

// Inputs a hostile peer would write, built byte by byte, shared by the readers' tests, the benchmark and the
// fuzz seeds: binary property lists whose objects are shared, overlap, loop or claim more than they hold, XML
// with declarations or crowds of attributes, feeds in many pieces.

#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace hostile {

inline void bigEndian(QByteArray& out, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

// A binary list from its objects (already encoded, references `refSize` wide); object `top` is the root.
inline QByteArray binaryFromObjects(
    const std::vector<QByteArray>& objects, int refSize, quint64 top = 0, std::vector<quint64> offsets = {})
{
    QByteArray out("bplist00");
    const bool given = !offsets.empty();
    for (const QByteArray& object : objects) {
        if (!given) {
            offsets.push_back(quint64(out.size()));
        }
        out.append(object);
    }
    const quint64 table = quint64(out.size());
    for (quint64 offset : offsets) {
        bigEndian(out, offset, 4);
    }
    out.append(QByteArray(6, '\0'));
    out.append(char(4));
    out.append(char(refSize));
    bigEndian(out, offsets.size(), 8);
    bigEndian(out, top, 8);
    bigEndian(out, table, 8);
    return out;
}

// A marker of the type with its count: in the low nibble, or in an 8-byte integer after it.
inline QByteArray marker(int type, quint64 count)
{
    QByteArray out;
    if (count < 15) {
        out.append(char((type << 4) | int(count)));
    } else {
        out.append(char((type << 4) | 0x0F));
        out.append(char(0x13));
        bigEndian(out, count, 8);
    }
    return out;
}

inline QByteArray arrayOf(const std::vector<quint64>& refs, int refSize)
{
    QByteArray out = marker(0xA, refs.size());
    for (quint64 ref : refs) {
        bigEndian(out, ref, refSize);
    }
    return out;
}

// One ASCII string of `length` characters referenced `references` times from the root array.
inline QByteArray sharedString(qsizetype length, quint64 references, int refSize = 1)
{
    return binaryFromObjects({ arrayOf(std::vector<quint64>(references, 1), refSize),
                                 marker(0x5, quint64(length)) + QByteArray(length, 's') },
        refSize);
}

// `entries` table entries all point at one string of `length` characters; the root array references each entry
// once, so that a reader that caches by index and not by offset decodes the string again for each.
inline QByteArray sameOffsetEverywhere(qsizetype length, quint64 entries)
{
    const QByteArray text = marker(0x5, quint64(length)) + QByteArray(length, 's');
    std::vector<quint64> refs;
    for (quint64 i = 1; i <= entries; ++i) {
        refs.push_back(i);
    }
    const QByteArray root = arrayOf(refs, 4);
    std::vector<quint64> offsets { 8 + quint64(text.size()) };
    offsets.resize(entries + 1, 8);
    return binaryFromObjects({ text, root }, 4, 0, offsets);
}

// `count` data objects laid one inside the next: each one's bytes run over the headers of all that follow and a
// tail of `tail` bytes, so that every object is distinct and all of them together decode to count x tail bytes.
inline QByteArray overlappingData(quint64 count, qsizetype tail)
{
    constexpr int header = 10; // 0x4F, 0x13, eight bytes of length
    std::vector<quint64> offsets { 0 }; // the root, placed after
    QByteArray body;
    for (quint64 i = 0; i < count; ++i) {
        offsets.push_back(8 + quint64(body.size()));
        body.append(marker(0x4, quint64(header) * (count - i - 1) + quint64(tail)));
    }
    body.append(QByteArray(tail, 'd'));
    std::vector<quint64> refs;
    for (quint64 i = 1; i <= count; ++i) {
        refs.push_back(i);
    }
    offsets[0] = 8 + quint64(body.size());
    const QByteArray root = arrayOf(refs, 4);
    return binaryFromObjects({ body, root }, 4, 0, offsets);
}

// Nested arrays, each level `fanOut` references to the next: deep (fanOut 1) or a vast shared tree.
inline QByteArray nestedArrays(quint32 levels, int fanOut)
{
    std::vector<QByteArray> objects;
    for (quint32 i = 0; i < levels; ++i) {
        const bool last = i + 1 == levels;
        objects.push_back(last ? arrayOf({}, 4) : arrayOf(std::vector<quint64>(size_t(fanOut), i + 1), 4));
    }
    return binaryFromObjects(objects, 4);
}

// An array that holds itself, through `length` arrays.
inline QByteArray cycle(quint32 length)
{
    std::vector<QByteArray> objects;
    for (quint32 i = 0; i < length; ++i) {
        objects.push_back(arrayOf({ (i + 1) % length }, 4));
    }
    return binaryFromObjects(objects, 4);
}

// An array that claims 2^62 entries and holds none.
inline QByteArray hugeDeclaredCount()
{
    return binaryFromObjects({ marker(0xA, quint64(1) << 62) }, 1);
}

// The root's offset points into the offset table itself.
inline QByteArray offsetIntoTable()
{
    QByteArray out = binaryFromObjects({ arrayOf({}, 1) }, 1);
    const qsizetype table = out.size() - 32 - 4;
    QByteArray entry;
    bigEndian(entry, quint64(table), 4);
    out.replace(table, 4, entry);
    return out;
}

// An XML list of about `size` bytes whose string repeats a declared entity of `entityLength` characters.
inline QByteArray entityXml(qsizetype entityLength, qsizetype size)
{
    QByteArray out = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY e \"" + QByteArray(entityLength, 'x')
        + "\">]><plist version=\"1.0\"><string>";
    const QByteArray tail = "</string></plist>";
    while (out.size() + 3 + tail.size() <= size) {
        out += "&e;";
    }
    return out + tail;
}

// An element of `open` with `count` attributes, then the rest of the document.
inline QByteArray crowdedElement(const QByteArray& open, int count, const QByteArray& rest)
{
    QByteArray out = "<" + open;
    for (int i = 0; i < count; ++i) {
        out += " a" + QByteArray::number(i) + "=\"\"";
    }
    return out + ">" + rest;
}

inline QByteArray attributesXml(int count)
{
    return "<?xml version=\"1.0\"?>" + crowdedElement("plist", count, "<string>x</string></plist>");
}

inline QByteArray utf16(const QByteArray& latin)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder.encode(QString::fromLatin1(latin));
}

// A document declared in UTF-7: `plain` as it is, then `hidden` with each markup character spelled as a shifted
// sequence, which no byte of it shows.
inline QByteArray utf7(const QByteArray& plain, const QByteArray& hidden)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + plain;
    for (const char c : hidden) {
        switch (c) {
        case '<':
            out += "+ADw-";
            break;
        case '>':
            out += "+AD4-";
            break;
        case '=':
            out += "+AD0-";
            break;
        case '"':
            out += "+ACI-";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A document declared in EBCDIC (code page 37), where '<' is the byte of 'L'.
inline QByteArray ebcdic(const QByteArray& latin)
{
    QStringEncoder encoder("IBM037");
    return "<?xml version=\"1.0\" encoding=\"IBM037\"?>" + QByteArray(encoder.encode(QString::fromLatin1(latin)));
}

// `count` declarations of namespace prefixes, as attributes of one element.
inline QByteArray namespaceDeclarations(int count)
{
    QByteArray out;
    for (int j = 0; j < count; ++j) {
        out += " xmlns:p" + QByteArray::number(j) + "=\"u\"";
    }
    return out;
}

// Elements nested `depth` deep, each declaring `namespaces` prefixes, inside a feed.
inline QByteArray nestedNamespacesFeed(int depth, int namespaces)
{
    const QByteArray open = namespaceDeclarations(namespaces);
    return "<Update>" + QByteArray("<a" + open + ">").repeated(depth) + QByteArray("</a>").repeated(depth)
        + "<BundleId>a.b</BundleId></Update>";
}

// A list of arrays nested `levels` deep.
inline QByteArray nestedArraysXml(int levels)
{
    return "<plist version=\"1.0\">" + QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels)
        + "</plist>";
}

// A list of about `size` bytes: nests of `depth` arrays, each declaring `namespaces` prefixes, side by side in
// the root array (the shape that stalled a namespace-aware reader).
inline QByteArray nestedNamespacesXml(int depth, int namespaces, qsizetype size)
{
    const QByteArray nest = QByteArray("<array" + namespaceDeclarations(namespaces) + ">").repeated(depth)
        + QByteArray("</array>").repeated(depth);
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>";
    const QByteArray tail = "</array></plist>";
    const qsizetype copies = std::max<qsizetype>(1, (size - head.size() - tail.size()) / nest.size());
    return head + nest.repeated(copies) + tail;
}

// A list of about `size` bytes: one array of `element` (a small one, such as "<true/>") over and over.
inline QByteArray smallElementsXml(const QByteArray& element, qsizetype size)
{
    const QByteArray head = "<plist version=\"1.0\"><array>";
    const QByteArray tail = "</array></plist>";
    return head + element.repeated(std::max<qsizetype>(0, (size - head.size() - tail.size()) / element.size())) + tail;
}

// A feed of about `size` bytes: `element` over and over before its one field.
inline QByteArray smallElementsFeed(const QByteArray& element, qsizetype size)
{
    const QByteArray head = "<Update>";
    const QByteArray tail = "<BundleId>a.b</BundleId></Update>";
    return head + element.repeated(std::max<qsizetype>(0, (size - head.size() - tail.size()) / element.size())) + tail;
}

inline QByteArray utf16As(const QByteArray& latin, QStringEncoder::Encoding encoding, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(QString::fromLatin1(latin));
}

inline QByteArray attributesFeed(int count)
{
    return crowdedElement("Update", count, "<BundleId>a.b</BundleId></Update>");
}

// A feed whose Name arrives in `pieces` pieces of text, cut by comments.
inline QByteArray piecesFeed(int pieces)
{
    return "<Update><BundleId>a.b</BundleId><Name>" + QByteArray("n<!---->").repeated(pieces) + "</Name></Update>";
}

} // namespace hostile
