#pragma once

// The status type of the Carbon and audio services and the statuses this layer answers with.

#include <QtGlobal>

namespace platform {

using OSStatus = qint32;

namespace CarbonStatus {
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus eventInternalErr = -9868;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventHotKeyExistsErr = -9878;
inline constexpr OSStatus eventHotKeyInvalidErr = -9879;
} // namespace CarbonStatus

// A four-character code written as the platform's headers write it ('keyb').
constexpr quint32 fourCC(const char (&text)[5])
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) | (quint32(quint8(text[2])) << 8)
        | quint32(quint8(text[3]));
}

} // namespace platform
