#include "App/Config.h"

#include "Platform/Foundation/ExactNumber.h"
#include "Platform/Foundation/PropertyListDate.h"

#include <QDateTime>
#include <QMetaProperty>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// A date's text is its seconds since 1970; property-list dates count from 2001.
constexpr double secondsFrom1970To2001 = 978307200.0;

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Any value that is not of the field's own type goes through its text: lower-cased, with the words for
// true and false read as 1 and 0, then parsed as a decimal number. Bytes and collections describe
// themselves in words that never parse, so they keep the default.
std::optional<double> numberFromText(const QVariant& value)
{
    QString text;
    if (value.typeId() == QMetaType::QDateTime) {
        text = QString::number(double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0, 'g', 17);
    } else if (value.metaType() == QMetaType::fromType<platform::PropertyListDate>()) {
        text = QString::number(
            value.value<platform::PropertyListDate>().referenceSeconds() + secondsFrom1970To2001, 'g', 17);
    } else if (value.typeId() == QMetaType::Bool) {
        text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        text = QString::number(value.toDouble(), 'g', 17);
    } else if (isInteger(value) || value.typeId() == QMetaType::QString) {
        text = value.toString();
    } else {
        return std::nullopt;
    }
    text = text.trimmed().toLower();
    if (text == u"true" || text == u"yes") {
        text = QStringLiteral("1");
    } else if (text == u"false" || text == u"no") {
        text = QStringLiteral("0");
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// An integer field takes the whole part; a value beyond the field's range keeps the default.
std::optional<qint64> wholePart(double number, qint64 minimum, qint64 maximum)
{
    return platform::ExactNumber::truncated<qint64>(number, minimum, maximum);
}

// A text holding a whole number is read as one, so that integers beyond a double's precision stay exact.
std::optional<qint64> integerFromText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<qint64> integerOfOwnType(const QVariant& value)
{
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const auto unsignedValue = value.toULongLong();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return qint64(unsignedValue);
    }
    return value.toLongLong();
}

} // namespace

bool Config::isAcceptedWindowSizeScale(double value)
{
    return std::isfinite(value) && value > 0.0 && value <= maximumWindowSizeScale;
}

void Config::setWindowSizeScale(double value)
{
    if (isAcceptedWindowSizeScale(value)) {
        windowSizeScale_ = value;
    }
}

void Config::setLanguageTypeValue(qint64 value)
{
    if (value >= 0 && value <= std::numeric_limits<std::uint8_t>::max()) {
        languageType_ = std::uint8_t(value);
    }
}

std::shared_ptr<const Config> Config::fromValue(const QVariant& value)
{
    auto config = std::make_shared<Config>();
    if (value.typeId() != QMetaType::QVariantMap) {
        return config;
    }
    const QVariantMap dictionary = value.toMap();
    const QMetaObject* meta = config->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const auto found = dictionary.constFind(QString::fromLatin1(property.name()));
        if (found == dictionary.constEnd() || !found->isValid() || found->isNull()) {
            continue;
        }
        config->assign(property, *found);
    }
    return config;
}

bool Config::assign(const QMetaProperty& property, const QVariant& value)
{
    const QByteArrayView name(property.name());
    if (name == "autoBoot" || name == "showStatusItem") {
        bool result;
        if (value.typeId() == QMetaType::Bool) {
            result = value.toBool();
        } else if (auto number = numberFromText(value)) {
            result = *number != 0.0;
        } else {
            return false;
        }
        return property.write(this, result);
    }
    if (name == "windowSizeScale") {
        double result;
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            result = value.toDouble();
        } else if (auto number = numberFromText(value)) {
            result = *number;
        } else {
            return false;
        }
        // A scale that is not a positive finite number would make previews vanish; one above ten would make a
        // panel whose window cannot be allocated.
        if (!isAcceptedWindowSizeScale(result)) {
            return false;
        }
        return property.write(this, result);
    }
    std::optional<qint64> result;
    const qint64 maximum = name == "languageType" ? 255 : std::numeric_limits<qint64>::max();
    const qint64 minimum = name == "languageType" ? 0 : std::numeric_limits<qint64>::min();
    if (isInteger(value)) {
        result = integerOfOwnType(value);
    } else if (auto whole = integerFromText(value)) {
        result = whole;
    } else if (auto number = numberFromText(value)) {
        result = wholePart(*number, minimum, maximum);
    }
    if (result && (*result < minimum || *result > maximum)) {
        result.reset();
    }
    if (!result) {
        return false;
    }
    return property.write(this, QVariant::fromValue(*result));
}
