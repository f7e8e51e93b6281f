/*
 * Shorthands for screen properties: whether a screen is the main one, its display number, and
 * which screen is built in.
 */
#include "PZKit/Foundation/ScreenGeometry.h"

namespace pz {

bool ScreenGeometry::isMain(const platform::Screen& screen)
{
    const auto main = platform::Screen::main();
    return main && *main == screen;
}

std::optional<quint32> ScreenGeometry::displayID(const platform::Screen& screen)
{
    // Only integer metatypes are accepted; doubles, strings and missing keys give nothing. The
    // toLongLong check rejects negatives such as an Int of -1, and the range check rejects
    // 4294967296.
    const QVariant number = screen.deviceDescription().value(QStringLiteral("NSScreenNumber"));
    switch (number.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qulonglong value = number.toULongLong(&ok);
        if (!ok || number.toLongLong() < 0 || value > 0xFFFFFFFFull)
            return std::nullopt;
        return quint32(value);
    }
    default:
        return std::nullopt;
    }
}

bool ScreenGeometry::isBuiltin(const platform::Screen& screen)
{
    // A screen counts as built in only when its display number can also be read.
    return displayID(screen).has_value() && screen.isBuiltIn();
}

std::optional<platform::Screen> ScreenGeometry::builtinScreen()
{
    // The order is that of Screen::screens(); the first match wins.
    for (const platform::Screen& screen : platform::Screen::screens()) {
        if (isBuiltin(screen))
            return screen;
    }
    return std::nullopt;
}

} // namespace pz
