#pragma once

// Typed, failure-tolerant reads of one Accessibility element's attributes, and the search of an
// application's menu bar for the enabled item with a keyboard shortcut. A failed read gives a neutral
// value; nothing is cached. A value type: copies wrap the same element.

#include "Platform/Desktop/AXUIElement.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

class AXElementWrapper {
public:
    AXElementWrapper() = delete;
    explicit AXElementWrapper(platform::AXUIElement element);

    // "AXSize"; zero when it cannot be read.
    QSizeF size() const;
    // The top-left corner from "AXPosition", flipped into bottom-left-origin screen coordinates;
    // (0, 0), not flipped, when it cannot be read.
    QPointF position() const;
    // "AXURL"; nothing when it cannot be read or is not a URL.
    std::optional<QUrl> url() const;

    const platform::AXUIElement& element() const { return element_; }

    // Reads of one attribute of `element`, by default the wrapped one. An error, a missing value or a
    // value of another kind gives nothing (false for the boolean).
    std::optional<QString> stringValue(
        const QString& attribute, const std::optional<platform::AXUIElement>& element = std::nullopt) const;
    bool boolValue(const QString& attribute, const std::optional<platform::AXUIElement>& element = std::nullopt) const;
    std::optional<QList<platform::AXUIElement>> elements(
        const QString& attribute, const std::optional<platform::AXUIElement>& element = std::nullopt) const;
    // Whether the attribute can be read and holds a value of any kind.
    bool hasValue(const QString& attribute, const std::optional<platform::AXUIElement>& element = std::nullopt) const;

    // The first enabled item of the application's top-level menus whose shortcut has exactly these
    // modifiers (the "AXMenuItemCmdModifiers" encoding, 0 for the command key alone) and this character
    // (case-sensitive). Submenus are not searched.
    std::optional<platform::AXUIElement> menuItem(qint64 modifiers, const QString& cmdChar) const;

    // One line for diagnostics: process id, window-server id, title, role, subrole, size, position, URL path.
    QString description() const;

    // A size or point in the platform's default textual form: "(100.0, 40.5)".
    static QString text(const QSizeF& size);
    static QString text(const QPointF& point);

private:
    platform::AXUIElement element_;
};
