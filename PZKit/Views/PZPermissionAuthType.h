#pragma once

// The kind of a privacy permission the kit asks for, by its raw value.

#include <QtGlobal>

#include <optional>

namespace pz {

enum class PZPermissionAuthType : quint8 {
    unspecified = 0, // no test: the manager counts it as granted, the window as missing
    accessibility = 1,
    fullDiskAccess = 2,
    screenCapture = 3,
};

// The kind for a raw value of 0 to 3; nothing above.
inline std::optional<PZPermissionAuthType> permissionAuthType(quint8 raw)
{
    if (raw > quint8(PZPermissionAuthType::screenCapture))
        return std::nullopt;
    return PZPermissionAuthType(raw);
}

} // namespace pz
