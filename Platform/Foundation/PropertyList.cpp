#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the plist date origin.
constexpr qint64 referenceDateOffset = 978307200;
// Deeper trees than this are refused rather than risking the stack.
constexpr int maximumDepth = 512;

struct PlistDeleter {
    void operator()(void* node) const
    {
        if (node) {
            plist_free(static_cast<plist_t>(node));
        }
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

QVariant fromNode(plist_t node, int depth)
{
    if (!node || depth > maximumDepth) {
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Binary and XML integers are signed 64-bit on the platform; libplist hands them over unsigned.
        return QVariant::fromValue(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return text ? QString::fromUtf8(text, qsizetype(length)) : QString();
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const qint64 msecs = (qint64(sec) + referenceDateOffset) * 1000 + usec / 1000;
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue(qint64(value));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            QVariant item = fromNode(plist_array_get_item(node, i), depth + 1);
            if (!item.isValid()) {
                return {};
            }
            list.append(item);
        }
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter) {
            return map;
        }
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            QVariant item = fromNode(value, depth + 1);
            if (!item.isValid()) {
                ok = false;
            } else {
                map.insert(QString::fromUtf8(key ? key : ""), item);
            }
            free(key);
            if (!ok) {
                break;
            }
        }
        free(iter);
        return ok ? QVariant(map) : QVariant();
    }
    default:
        return {};
    }
}

plist_t toNode(const QVariant& value, int depth)
{
    if (depth > maximumDepth) {
        return nullptr;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QUrl:
        return plist_new_string(value.toUrl().toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid()) {
            return nullptr;
        }
        const qint64 msecs = date.toMSecsSinceEpoch() - referenceDateOffset * 1000;
        const qint64 sec = qint64(std::floor(double(msecs) / 1000.0));
        const qint64 usec = (msecs - sec * 1000) * 1000;
        return plist_new_date(int32_t(sec), int32_t(usec));
    }
    default:
        break;
    }
    if (value.metaType().id() == QMetaType::QVariantMap || value.metaType().id() == QMetaType::QVariantHash) {
        plist_t dict = plist_new_dict();
        QVariantMap map = value.toMap();
        if (value.metaType().id() == QMetaType::QVariantHash) {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
                map.insert(it.key(), it.value());
            }
        }
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!it.value().isValid() || it.value().isNull()) {
                continue; // a null value cannot be stored; the key is left out
            }
            plist_t item = toNode(it.value(), depth + 1);
            if (!item) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
        }
        return dict;
    }
    if (value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList
        || value.metaType().id() == QMetaType::QByteArrayList) {
        plist_t array = plist_new_array();
        const QVariantList list = value.toList();
        for (const QVariant& element : list) {
            plist_t item = toNode(element, depth + 1);
            if (!item) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, item);
        }
        return array;
    }
    return nullptr;
}

// Reads a regular file without ever blocking: FIFOs and devices are refused before and after opening.
std::optional<QByteArray> readRegularFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    if (native.isEmpty() || ::stat(native.constData(), &before) != 0 || !S_ISREG(before.st_mode)
        || before.st_size > PropertyList::maximumFileSize) {
        return std::nullopt;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size > PropertyList::maximumFileSize) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.resize(qsizetype(opened.st_size) + 1);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > PropertyList::maximumFileSize) {
                ::close(fd);
                return std::nullopt; // grew past the limit while we read
            }
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, PropertyList::maximumFileSize + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    ::close(fd);
    bytes.truncate(total);
    return bytes;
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
    if (bytes.isEmpty() || bytes.size() > maximumFileSize) {
        return {};
    }
    plist_t root = nullptr;
    if (plist_is_binary(bytes.constData(), uint32_t(bytes.size()))) {
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    } else {
        // The XML reader wants to see a plist element; anything else is not ours to guess at.
        if (!bytes.contains("<plist")) {
            return {};
        }
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    }
    PlistPtr owner(root);
    return fromNode(root, 0);
}

QByteArray PropertyList::serialize(const QVariant& value, Format format)
{
    PlistPtr root(toNode(value, 0));
    if (!root) {
        return {};
    }
    char* out = nullptr;
    uint32_t length = 0;
    QByteArray result;
    if (format == Format::Xml) {
        plist_to_xml(static_cast<plist_t>(root.get()), &out, &length);
        if (out) {
            result = QByteArray(out, qsizetype(length));
            plist_to_xml_free(out);
        }
    } else {
        plist_to_bin(static_cast<plist_t>(root.get()), &out, &length);
        if (out) {
            result = QByteArray(out, qsizetype(length));
            plist_to_bin_free(out);
        }
    }
    return result;
}

QVariant PropertyList::normalize(const QVariant& value)
{
    PlistPtr node(toNode(value, 0));
    return fromNode(static_cast<plist_t>(node.get()), 0);
}

QVariant PropertyList::read(const QString& path)
{
    const auto bytes = readRegularFile(path);
    return bytes ? parse(*bytes) : QVariant();
}

bool PropertyList::write(const QString& path, const QVariant& value, Format format, bool privateToUser)
{
    const QByteArray bytes = serialize(value, format);
    if (bytes.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                        + QStringLiteral(".XXXXXX"));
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
    const bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes.constData(), size_t(bytes.size()))
        && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!ok || !closed || ::rename(temp.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

} // namespace platform
