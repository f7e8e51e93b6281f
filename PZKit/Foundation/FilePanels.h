#pragma once

// Open and save panels configured in one call: shown as a sheet on a window (free-standing without one) with
// a completion, or run application-modally. Settings left empty keep the panel's own.

#include "Platform/AppKit/ModalResponse.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/SavePanel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace platform {
class Window;
}

namespace pz {

class FilePanels {
public:
    // In the order they are applied.
    struct OpenSettings {
        std::optional<QString> title;
        std::optional<QString> message;
        std::optional<QString> prompt;
        std::optional<QUrl> directoryURL;
        bool canChooseFiles = true;
        bool canChooseDirectories = false;
        bool allowsMultipleSelection = false;
        bool canCreateDirectories = false;
        // File name extensions; none allows any type.
        std::optional<QStringList> allowedFileTypes;
        QWidget* accessoryView = nullptr; // lent to the panel
        std::optional<QString> identifier;
    };
    struct SaveSettings {
        std::optional<QString> title;
        std::optional<QString> message;
        std::optional<QString> prompt;
        std::optional<QString> nameFieldLabel;
        QString nameFieldStringValue;
        std::optional<QUrl> directoryURL;
        bool canCreateDirectories = true;
        bool canSelectHiddenExtension = false;
        bool extensionHidden = false;
        bool showsHiddenFiles = false;
        QWidget* accessoryView = nullptr; // lent to the panel
        std::optional<QString> identifier;
    };

    // The URLs only for OK with at least one chosen (runOpenPanel: for every OK).
    using OpenCompletion = std::function<void(platform::ModalResponse, const std::optional<QList<QUrl>>&)>;
    using SaveCompletion = std::function<void(platform::ModalResponse, const std::optional<QUrl>&)>;

    FilePanels() = delete;

    static std::shared_ptr<platform::OpenPanel> showOpenPanel(
        const OpenSettings& settings, platform::Window* window, OpenCompletion completion);
    static std::pair<platform::ModalResponse, std::optional<QList<QUrl>>> runOpenPanel(const OpenSettings& settings);
    static std::shared_ptr<platform::SavePanel> showSavePanel(
        const SaveSettings& settings, platform::Window* window, SaveCompletion completion);
    static std::pair<platform::ModalResponse, std::optional<QUrl>> runSavePanel(const SaveSettings& settings);
};

} // namespace pz
