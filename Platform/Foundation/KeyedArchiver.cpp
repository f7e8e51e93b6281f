#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/ExactNumber.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/PropertyListUID.h"

#include <limits>
#include <memory>

namespace platform {

namespace {

// A value of the flat object in the types the property-list writer stores.
QVariant valueObject(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QString:
        return value;
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QVariant::fromValue(value.toULongLong());
    default:
        return QVariant::fromValue(qint64(value.toLongLong()));
    }
}

QVariant uid(qsizetype index)
{
    return QVariant::fromValue(PropertyListUID(quint64(index)));
}

// Stored archives come from outside, so they are read by the capped property-list reader; an archive of one flat
// object needs few nodes, and far fewer than a preference file may hold.
constexpr quint64 maximumArchiveNodes = 4096;

// The index a UID names; none for anything else.
std::optional<qint64> uidIndex(const QVariant& value)
{
    if (value.canConvert<PropertyListUID>() && value.userType() == qMetaTypeId<PropertyListUID>()) {
        const quint64 index = value.value<PropertyListUID>().value();
        if (index > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(index);
    }
    // The form a UID takes in XML.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant index = map.value(QStringLiteral("CF$UID"));
    if (map.size() != 1 || index.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return index.toLongLong();
}

// The $objects entry a UID names; invalid for anything else, and for the null marker at index 0.
QVariant referenced(const QVariantList& objects, const QVariant& uid)
{
    const auto index = uidIndex(uid);
    if (!index || *index <= 0 || *index >= objects.size())
        return {};
    return objects.at(qsizetype(*index));
}

// A value of the flat object: a number, a boolean or a text; anything else reads as no value.
QVariant scalarValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return value;
    case QMetaType::ULongLong:
        return QVariant::fromValue(qint64(value.toULongLong()));
    default:
        return {};
    }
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
    QVariantList objects { QStringLiteral("$null") };
    QVariantMap root;
    objects.append(QVariant()); // the root, filled in below
    for (const auto& [key, value] : values_) {
        root.insert(key, uid(objects.size()));
        objects.append(valueObject(value));
    }
    QVariantList classes;
    for (const QString& name : classChain_)
        classes.append(name);
    root.insert(QStringLiteral("$class"), uid(objects.size()));
    objects.append(QVariantMap {
        { QStringLiteral("$classname"), classChain_.value(0) }, { QStringLiteral("$classes"), classes } });
    objects[1] = root;

    const QVariantMap archive {
        { QStringLiteral("$version"), qint64(100000) },
        { QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver") },
        { QStringLiteral("$top"), QVariantMap { { QStringLiteral("root"), uid(1) } } },
        { QStringLiteral("$objects"), objects },
    };
    // Written within the unarchiver's own node budget: an archive it would refuse is not made at all.
    return PropertyList::serialize(archive, PropertyList::Format::Binary, maximumArchiveNodes);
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
    const QVariant parsed = PropertyList::parseBinary(data, maximumArchiveNodes);
    if (parsed.typeId() != QMetaType::QVariantMap)
        return fail(QStringLiteral("not a property list"));
    const QVariantMap archive = parsed.toMap();
    if (archive.value(QStringLiteral("$archiver")) != QStringLiteral("NSKeyedArchiver"))
        return fail(QStringLiteral("not a keyed archive"));
    const QVariant objects = archive.value(QStringLiteral("$objects"));
    const QVariant top = archive.value(QStringLiteral("$top"));
    if (objects.typeId() != QMetaType::QVariantList || top.typeId() != QMetaType::QVariantMap)
        return fail(QStringLiteral("not a keyed archive"));
    const QVariantList objectList = objects.toList();
    const QVariant root = referenced(objectList, top.toMap().value(QStringLiteral("root")));
    if (root.typeId() != QMetaType::QVariantMap)
        return fail(QStringLiteral("no root object"));
    const QVariantMap rootMap = root.toMap();
    const QVariant classInfo = referenced(objectList, rootMap.value(QStringLiteral("$class")));
    const QVariant classNameValue = classInfo.toMap().value(QStringLiteral("$classname"));
    const QString className = classNameValue.typeId() == QMetaType::QString ? classNameValue.toString() : QString();
    // Secure coding: only the class asked for may come out.
    if (className.isEmpty() || className != allowedClass)
        return fail(QStringLiteral("value for key 'root' was of unexpected class '%1'").arg(className));

    KeyedUnarchiver unarchiver;
    for (auto it = rootMap.cbegin(); it != rootMap.cend(); ++it) {
        if (it.key() == u"$class")
            continue;
        const QVariant object = uidIndex(it.value()) ? referenced(objectList, it.value()) : it.value();
        unarchiver.values_.insert(it.key(), scalarValue(object));
    }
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
    case QMetaType::Double:
        return ExactNumber::truncated<qint64>(value.toDouble()).value_or(0);
    default:
        return 0;
    }
}

} // namespace platform
