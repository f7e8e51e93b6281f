#pragma once

// One item of a menu (NSMenuItem), as far as key equivalents go: title, key equivalent with its modifier
// mask (command by default), enabled state and an optional submenu.

#include "Platform/AppKit/Event.h"

#include <QString>

#include <memory>

namespace platform {

class Menu;

class MenuItem {
public:
    MenuItem(QString title, QString keyEquivalent)
        : title_(std::move(title))
        , keyEquivalent_(std::move(keyEquivalent))
    {
    }

    const QString& title() const { return title_; }
    const QString& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const QString& key) { keyEquivalent_ = key; }
    ModifierFlags keyEquivalentModifierMask() const { return mask_; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { mask_ = mask; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    std::shared_ptr<Menu> submenu() const { return submenu_; }
    void setSubmenu(std::shared_ptr<Menu> submenu) { submenu_ = std::move(submenu); }

private:
    QString title_;
    QString keyEquivalent_;
    ModifierFlags mask_ = Modifiers::command;
    bool enabled_ = true;
    std::shared_ptr<Menu> submenu_;
};

} // namespace platform
