/*
 * Creates menu items and holds the application's main menu in a function-local static.
 */
#include "Platform/AppKit/Menu.h"

namespace platform {

namespace {
std::shared_ptr<Menu>& mainMenuSlot()
{
    // Starts empty, so mainMenu() returns null until setMainMenu is called.
    static std::shared_ptr<Menu> menu;
    return menu;
}
} // namespace

std::shared_ptr<MenuItem> Menu::addItem(const QString& title, const QString& keyEquivalent)
{
    // The item is shared, so the caller can still change its mask, submenu or enabled state after
    // adding it.
    auto item = std::make_shared<MenuItem>(title, keyEquivalent);
    items_.append(item);
    return item;
}

std::shared_ptr<Menu> Menu::mainMenu()
{
    return mainMenuSlot();
}

void Menu::setMainMenu(std::shared_ptr<Menu> menu)
{
    mainMenuSlot() = std::move(menu);
}

} // namespace platform
