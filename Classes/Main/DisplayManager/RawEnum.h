#pragma once

// Making one of the tool's integer-backed enumerations from a raw value: the case for 0 to the last, else none.

#include <QtGlobal>

#include <optional>

template <class Enum> std::optional<Enum> enumFromRaw(qint64 raw, Enum last)
{
    if (raw < 0 || raw > static_cast<qint64>(last))
        return std::nullopt;
    return static_cast<Enum>(raw);
}
