/*
 * Builds Screen values from the desktop's screen descriptions afresh on every call, so nothing is
 * cached between calls. main() prefers the key window's screen and falls back to the first listed
 * screen. forRect() picks a screen by overlap area. deviceDescription() and equality read only the
 * stored description.
 */
#include "Platform/AppKit/Screen.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Window.h"

namespace platform {

QList<Screen> Screen::screens()
{
    QList<Screen> result;
    for (const ScreenDescription& description : DesktopEnvironment::current().screens()) {
        result.append(Screen(description));
    }
    return result;
}

std::optional<Screen> Screen::main()
{
    if (Window* key = Application::shared().keyWindow()) {
        if (auto screen = key->screen()) {
            return screen;
        }
    }
    const auto all = screens();
    if (all.isEmpty()) {
        return std::nullopt;
    }
    return all.first();
}

std::optional<Screen> Screen::forRect(const QRectF& rect)
{
    std::optional<Screen> best;
    // Starting below zero lets a screen with zero overlap still win, which the empty-rect case
    // below needs.
    double bestArea = -1;
    for (const Screen& screen : screens()) {
        const QRectF overlap = screen.frame().intersected(rect.normalized());
        const double area = overlap.width() * overlap.height();
        // An empty rect has no area, so it meets a screen whose frame holds its corner: rect
        // (10,10,0,0) meets frame (0,0,100,100) with area 0. A non-empty rect that only touches an
        // edge has area 0 and meets nothing. On equal areas the earlier screen stays, since the
        // test is strict.
        const bool meets = area > 0 || (rect.isEmpty() && screen.frame().contains(rect.topLeft()));
        if (meets && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

QVariantMap Screen::deviceDescription() const
{
    QVariantMap result;
    if (description_.displayID) {
        result.insert(QStringLiteral("NSScreenNumber"), QVariant::fromValue<quint32>(*description_.displayID));
    }
    result.insert(QStringLiteral("NSDeviceSize"), description_.frame.size());
    result.insert(QStringLiteral("NSDeviceIsScreen"), QStringLiteral("YES"));
    return result;
}

bool Screen::operator==(const Screen& other) const
{
    // Visible frame and scale factor are not compared, so two screens with the same frame and id
    // are equal.
    return description_.frame == other.description_.frame && description_.displayID == other.description_.displayID;
}

} // namespace platform
