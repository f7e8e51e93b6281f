#pragma once

// The keyboard layout on the simulated desktop: the ASCII-capable layout is named ("us" at first), given as
// keymap text, or absent. Each layout is compiled once with libxkbcommon and kept.

#include "Platform/Desktop/KeyboardLayouts.h"

#include <QHash>

#include <optional>

namespace platform::sim {

class SimulatedKeyboardLayouts final : public KeyboardLayouts {
public:
    std::shared_ptr<const KeyLayoutData> currentASCIICapableLayoutData() override;
    quint32 keyboardType() override { return keyboardType_; }

    // --- test controls ---
    // An XKB layout name ("us", "de"), optionally "layout(variant)"; none: no ASCII-capable layout.
    void setLayout(const std::optional<QString>& name) { name_ = name; }
    std::optional<QString> layout() const { return name_; }
    // A keymap of its own, by XKB keymap text; it is named after its text.
    void setKeymapText(const QByteArray& text);
    void setKeyboardType(quint32 type) { keyboardType_ = type; }
    int compileCount() const { return compiles_; }

private:
    std::optional<QString> name_ = QStringLiteral("us");
    QHash<QString, QByteArray> keymapTexts_;
    QHash<QString, std::shared_ptr<const KeyLayoutData>> compiled_;
    quint32 keyboardType_ = 40;
    int compiles_ = 0;
};

} // namespace platform::sim
