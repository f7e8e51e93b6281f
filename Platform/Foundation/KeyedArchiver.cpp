#include "Platform/Foundation/KeyedArchiver.h"

#include <plist/plist.h>

#include <memory>

namespace platform {

namespace {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

plist_t valueNode(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return plist_new_uint(value.toULongLong());
    default:
        return plist_new_uint(quint64(value.toLongLong()));
    }
}

QVariant nodeValue(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return bool(flag);
    }
    case PLIST_UINT: {
        uint64_t raw = 0;
        plist_get_uint_val(node, &raw);
        return QVariant::fromValue(qint64(raw));
    }
    case PLIST_REAL: {
        double real = 0;
        plist_get_real_val(node, &real);
        return real;
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        const QString string = QString::fromUtf8(text);
        free(text);
        return string;
    }
    default:
        return {};
    }
}

QString stringOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return {};
    char* text = nullptr;
    plist_get_string_val(node, &text);
    const QString string = QString::fromUtf8(text);
    free(text);
    return string;
}

quint64 bigEndian(const uchar* bytes, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// libplist aborts the process when it hands out a key or a text holding a NUL character, so such an archive is
// refused before libplist reads it. Every object that the binary list's offset table names is looked at; a table
// that does not fit the data is refused as well.
bool holdsTextWithNul(const QByteArray& data)
{
    constexpr quint64 trailerSize = 32;
    const auto size = quint64(data.size());
    if (size < 8 + trailerSize)
        return true;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint64 end = size - trailerSize;
    const uchar* trailer = bytes + end;
    const int offsetSize = trailer[6];
    const quint64 count = bigEndian(trailer + 8, 8);
    const quint64 table = bigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || table > end || count > (end - table) / quint64(offsetSize))
        return true;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 at = bigEndian(bytes + table + i * quint64(offsetSize), offsetSize);
        if (at >= end)
            return true;
        const int kind = bytes[at] >> 4;
        if (kind != 0x5 && kind != 0x6) // ASCII and UTF-16 texts; keys are texts too
            continue;
        quint64 length = bytes[at] & 0x0F;
        quint64 start = at + 1;
        if (length == 0x0F) {
            if (start >= end || bytes[start] >> 4 != 0x1)
                return true;
            const int width = 1 << (bytes[start] & 0x0F);
            if (width > 8 || start + 1 + quint64(width) > end)
                return true;
            length = bigEndian(bytes + start + 1, width);
            start += 1 + quint64(width);
        }
        const quint64 unit = kind == 0x6 ? 2 : 1;
        if (length > (end - start) / unit)
            return true;
        for (quint64 j = 0; j < length; ++j) {
            const uchar* c = bytes + start + j * unit;
            if (c[0] == 0 && (unit == 1 || c[1] == 0))
                return true;
        }
    }
    return false;
}

// The $objects entry a UID node names; null for anything else.
plist_t referenced(plist_t objects, plist_t uid)
{
    if (!uid || plist_get_node_type(uid) != PLIST_UID)
        return nullptr;
    uint64_t index = 0;
    plist_get_uid_val(uid, &index);
    if (index >= plist_array_get_size(objects))
        return nullptr;
    return plist_array_get_item(objects, uint32_t(index));
}

} // namespace

KeyedArchiver::KeyedArchiver(QStringList classChain)
    : classChain_(std::move(classChain))
{
}

void KeyedArchiver::encodeObject(const QVariant& value, const QString& key)
{
    for (auto& entry : values_) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    values_.append({ key, value });
}

QByteArray KeyedArchiver::archivedData() const
{
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_t root = plist_new_dict();
    plist_array_append_item(objects, root);
    for (const auto& [key, value] : values_) {
        plist_dict_set_item(root, key.toUtf8().constData(), plist_new_uid(plist_array_get_size(objects)));
        plist_array_append_item(objects, valueNode(value));
    }
    plist_t classes = plist_new_array();
    for (const QString& name : classChain_)
        plist_array_append_item(classes, plist_new_string(name.toUtf8().constData()));
    plist_t classInfo = plist_new_dict();
    plist_dict_set_item(classInfo, "$classname", plist_new_string(classChain_.value(0).toUtf8().constData()));
    plist_dict_set_item(classInfo, "$classes", classes);
    plist_dict_set_item(root, "$class", plist_new_uid(plist_array_get_size(objects)));
    plist_array_append_item(objects, classInfo);

    Plist archive(plist_new_dict());
    plist_dict_set_item(archive.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(archive.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", plist_new_uid(1));
    plist_dict_set_item(archive.get(), "$top", top);
    plist_dict_set_item(archive.get(), "$objects", objects);

    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(archive.get(), &bytes, &length);
    QByteArray data(bytes, int(length));
    plist_to_bin_free(bytes);
    return data;
}

std::optional<KeyedUnarchiver> KeyedUnarchiver::forRootOfClass(
    const QByteArray& data, const QString& allowedClass, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<KeyedUnarchiver> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (data.isEmpty())
        return fail(QStringLiteral("no data"));
    if (holdsTextWithNul(data))
        return fail(QStringLiteral("not a property list"));
    plist_t parsed = nullptr;
    plist_from_bin(data.constData(), uint32_t(data.size()), &parsed);
    Plist archive(parsed);
    if (!parsed || plist_get_node_type(parsed) != PLIST_DICT)
        return fail(QStringLiteral("not a property list"));
    if (stringOf(plist_dict_get_item(parsed, "$archiver")) != u"NSKeyedArchiver")
        return fail(QStringLiteral("not a keyed archive"));
    plist_t objects = plist_dict_get_item(parsed, "$objects");
    plist_t top = plist_dict_get_item(parsed, "$top");
    if (!objects || plist_get_node_type(objects) != PLIST_ARRAY || !top || plist_get_node_type(top) != PLIST_DICT)
        return fail(QStringLiteral("not a keyed archive"));
    plist_t root = referenced(objects, plist_dict_get_item(top, "root"));
    if (!root || plist_get_node_type(root) != PLIST_DICT)
        return fail(QStringLiteral("no root object"));
    plist_t classInfo = referenced(objects, plist_dict_get_item(root, "$class"));
    const QString className = classInfo && plist_get_node_type(classInfo) == PLIST_DICT
        ? stringOf(plist_dict_get_item(classInfo, "$classname"))
        : QString();
    // Secure coding: only the class asked for may come out.
    if (className.isEmpty() || className != allowedClass)
        return fail(QStringLiteral("value for key 'root' was of unexpected class '%1'").arg(className));

    KeyedUnarchiver unarchiver;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root, &iter);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, iter, &key, &value);
        if (!key)
            break;
        const QString name = QString::fromUtf8(key);
        free(key);
        if (name == u"$class" || !value)
            continue;
        plist_t object = plist_get_node_type(value) == PLIST_UID ? referenced(objects, value) : value;
        if (object)
            unarchiver.values_.insert(name, nodeValue(object));
    }
    free(iter);
    return unarchiver;
}

qint64 KeyedUnarchiver::decodeInt64ForKey(const QString& key) const
{
    const QVariant value = values_.value(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double: {
        const double real = value.toDouble();
        return real > -9.2e18 && real < 9.2e18 ? qint64(real) : 0;
    }
    default:
        return 0;
    }
}

} // namespace platform
