#include "PlistTree.h"

#include "Platform/Foundation/PropertyListDate.h"
#include "Platform/Foundation/PropertyListUID.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace fuzz {

namespace {

qint64 floorSeconds(qint64 ms)
{
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace

bool sameTree(const QVariant& a, const QVariant& b, bool wholeSeconds)
{
    using platform::PropertyListDate;
    using platform::PropertyListUID;
    if (wholeSeconds && PropertyListDate::isDate(a) && PropertyListDate::isDate(b)) {
        return floorSeconds(a.toDateTime().toMSecsSinceEpoch()) == floorSeconds(b.toDateTime().toMSecsSinceEpoch());
    }
    // XML writes a UID as the platform does, a dictionary of its number under "CF$UID".
    if (wholeSeconds && a.metaType() == QMetaType::fromType<PropertyListUID>()) {
        const quint64 number = a.value<PropertyListUID>().value();
        const QVariant integer = number > quint64(std::numeric_limits<qint64>::max())
            ? QVariant::fromValue(number)
            : QVariant::fromValue(qint64(number));
        return sameTree(QVariantMap { { QStringLiteral("CF$UID"), integer } }, b, wholeSeconds);
    }
    if (wholeSeconds && b.metaType() == QMetaType::fromType<PropertyListUID>()) {
        return sameTree(b, a, wholeSeconds);
    }
    if (a.metaType() != b.metaType()) {
        return false;
    }
    if (a.metaType() == QMetaType::fromType<PropertyListDate>()
        || a.metaType() == QMetaType::fromType<PropertyListUID>()) {
        return a == b;
    }
    switch (a.metaType().id()) {
    case QMetaType::Double:
        return std::bit_cast<std::uint64_t>(a.toDouble()) == std::bit_cast<std::uint64_t>(b.toDouble())
            || (std::isnan(a.toDouble()) && std::isnan(b.toDouble()));
    case QMetaType::QDateTime: {
        const qint64 x = a.toDateTime().toMSecsSinceEpoch();
        const qint64 y = b.toDateTime().toMSecsSinceEpoch();
        return wholeSeconds ? floorSeconds(x) == floorSeconds(y) : x == y;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size()) {
            return false;
        }
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameTree(x[i], y[i], wholeSeconds)) {
                return false;
            }
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        if (x.size() != y.size()) {
            return false;
        }
        for (auto it = x.cbegin(), other = y.cbegin(); it != x.cend(); ++it, ++other) {
            if (it.key() != other.key() || !sameTree(it.value(), other.value(), wholeSeconds)) {
                return false;
            }
        }
        return true;
    }
    default:
        return a == b;
    }
}

qint64 treeSize(const QVariant& value, qint64 limit)
{
    qint64 count = 1;
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList()) {
            if (count >= limit) {
                break;
            }
            count += treeSize(item, limit - count);
        }
    } else if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend() && count < limit; ++it) {
            count += treeSize(it.value(), limit - count);
        }
    }
    return count;
}

} // namespace fuzz
