#pragma once

// The kind of a self-drawn window button: what it draws and what a click on it does in a button row.

#include <QtGlobal>

#include <optional>

namespace pz {

enum class PZWindowButtonType : quint8 {
    closeButton = 0,
    minimizeButton = 1,
    fullScreenButton = 2,
    exitFullScreenButton = 3,
};

// The kind of a raw value; none above 3.
std::optional<PZWindowButtonType> PZWindowButtonTypeFromRawValue(quint8 raw);

} // namespace pz
