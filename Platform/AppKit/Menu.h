#pragma once

// A menu (NSMenu): its items in order. The application's main menu is one of these, set by the application.

#include "Platform/AppKit/MenuItem.h"

#include <QList>

#include <memory>

namespace platform {

class Menu {
public:
    explicit Menu(QString title = {})
        : title_(std::move(title))
    {
    }

    const QString& title() const { return title_; }
    const QList<std::shared_ptr<MenuItem>>& items() const { return items_; }
    void addItem(std::shared_ptr<MenuItem> item) { items_.append(std::move(item)); }
    // Adds and returns a new item.
    std::shared_ptr<MenuItem> addItem(const QString& title, const QString& keyEquivalent);

    // NSApp.mainMenu.
    static std::shared_ptr<Menu> mainMenu();
    static void setMainMenu(std::shared_ptr<Menu> menu);

private:
    QString title_;
    QList<std::shared_ptr<MenuItem>> items_;
};

} // namespace platform
