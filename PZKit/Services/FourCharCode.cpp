#include "PZKit/Services/FourCharCode.h"

namespace pz {

quint32 fourCharCode(const QString& text)
{
    quint32 value = 0;
    for (const char byte : text.toUtf8())
        value = (value << 8) + quint8(byte);
    return value;
}

} // namespace pz
