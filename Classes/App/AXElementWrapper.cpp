#include "App/AXElementWrapper.h"

#include "App/PZTool.h"
#include "Platform/Desktop/AXNames.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Foundation/ExactNumber.h"

#include <QLocale>

#include <cmath>

using platform::AXUIElement;

namespace {

// One copy of the attribute's value; invalid on any error.
QVariant copyValue(const AXUIElement& element, const QString& attribute)
{
    QVariant value;
    if (platform::Accessibility::shared().copyAttributeValue(element, attribute, &value) != platform::AXError::Success)
        return {};
    return value;
}

std::optional<QList<AXUIElement>> elementList(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<AXUIElement> result;
    for (const QVariant& item : value.toList()) {
        if (item.userType() != qMetaTypeId<AXUIElement>())
            return std::nullopt;
        result.append(item.value<AXUIElement>());
    }
    return result;
}

// Numbers of any kind count; anything else is 0.
qint64 integerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        return platform::ExactNumber::truncated<qint64>(value.toDouble()).value_or(0);
    }
    default:
        return 0;
    }
}

// The platform's default text of a floating-point number: "100.0", "0.5".
QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e16)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

AXElementWrapper::AXElementWrapper(AXUIElement element)
    : element_(std::move(element))
{
}

QSizeF AXElementWrapper::size() const
{
    const QVariant value = copyValue(element_, QString::fromLatin1(platform::ax::Size));
    return value.typeId() == QMetaType::QSizeF ? value.toSizeF() : QSizeF(0, 0);
}

QPointF AXElementWrapper::position() const
{
    const QVariant value = copyValue(element_, QString::fromLatin1(platform::ax::Position));
    if (value.typeId() != QMetaType::QPointF)
        return QPointF(0, 0);
    return PZTool::flip(value.toPointF());
}

std::optional<QUrl> AXElementWrapper::url() const
{
    const QVariant value = copyValue(element_, QString::fromLatin1(platform::ax::URL));
    if (value.typeId() != QMetaType::QUrl)
        return std::nullopt;
    return value.toUrl();
}

std::optional<QString> AXElementWrapper::stringValue(
    const QString& attribute, const std::optional<AXUIElement>& element) const
{
    const QVariant value = copyValue(element.value_or(element_), attribute);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool AXElementWrapper::boolValue(const QString& attribute, const std::optional<AXUIElement>& element) const
{
    const QVariant value = copyValue(element.value_or(element_), attribute);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

std::optional<QList<AXUIElement>> AXElementWrapper::elements(
    const QString& attribute, const std::optional<AXUIElement>& element) const
{
    return elementList(copyValue(element.value_or(element_), attribute));
}

bool AXElementWrapper::hasValue(const QString& attribute, const std::optional<AXUIElement>& element) const
{
    const AXUIElement& subject = element.value_or(element_);
    return !subject.isNull() && copyValue(subject, attribute).isValid();
}

std::optional<AXUIElement> AXElementWrapper::menuItem(qint64 modifiers, const QString& cmdChar) const
{
    const QVariant menuBar = copyValue(element_, QString::fromLatin1(platform::ax::MenuBar));
    if (menuBar.userType() != qMetaTypeId<AXUIElement>())
        return std::nullopt;
    const QString children = QString::fromLatin1(platform::ax::Children);
    const auto barItems = elements(children, menuBar.value<AXUIElement>());
    if (!barItems)
        return std::nullopt;

    for (const AXUIElement& barItem : *barItems) {
        const auto menus = elements(children, barItem);
        if (!menus)
            continue;
        for (const AXUIElement& menu : *menus) {
            const auto items = elements(children, menu);
            if (!items)
                continue;
            for (const AXUIElement& item : *items) {
                const auto character = stringValue(QString::fromLatin1(platform::ax::MenuItemCmdChar), item);
                if (!character)
                    continue;
                const qint64 itemModifiers
                    = integerValue(copyValue(item, QString::fromLatin1(platform::ax::MenuItemCmdModifiers)));
                if (!boolValue(QString::fromLatin1(platform::ax::Enabled), item))
                    continue;
                if (itemModifiers == modifiers && *character == cmdChar)
                    return item;
            }
        }
    }
    return std::nullopt;
}

QString AXElementWrapper::description() const
{
    auto& accessibility = platform::Accessibility::shared();
    qint64 pid = 0;
    if (accessibility.getPid(element_, &pid) != platform::AXError::Success)
        pid = 0;
    quint32 windowID = 0;
    if (accessibility.getWindow(element_, &windowID) != platform::AXError::Success)
        windowID = 0;
    const auto attributeText
        = [this](const char* attribute) { return stringValue(QString::fromLatin1(attribute)).value_or(QString()); };
    const auto url = this->url();
    // Plain concatenation: titles come from other processes and may hold anything.
    return "AXElementWrapper: [pid " + QString::number(pid) + "] [windowID " + QString::number(windowID) + "] [title "
        + attributeText(platform::ax::Title) + "] [role " + attributeText(platform::ax::Role) + "] [subrole "
        + attributeText(platform::ax::Subrole) + "] [size " + text(size()) + "] [position " + text(position())
        + "] [url " + (url ? url->path(QUrl::FullyDecoded) : QString()) + "]";
}

QString AXElementWrapper::text(const QSizeF& size)
{
    return "(" + numberText(size.width()) + ", " + numberText(size.height()) + ")";
}

QString AXElementWrapper::text(const QPointF& point)
{
    return "(" + numberText(point.x()) + ", " + numberText(point.y()) + ")";
}
