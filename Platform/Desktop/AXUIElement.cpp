#include "Platform/Desktop/AXUIElement.h"

namespace platform {

QString AXUIElement::debugDescription() const
{
    if (!valid_) {
        return QStringLiteral("<AXUIElement null>");
    }
    return QStringLiteral("<AXUIElement pid %1 0x%2>").arg(pid_).arg(handle_, 0, 16);
}

} // namespace platform
