#pragma once

// A save panel (NSSavePanel) and the settings open panels share with it. Shown by the current
// ModalPresenter; a Qt file dialog in the application, a script in tests. The panel answers OK (1) or
// cancel (0); after OK, url() is the chosen location.

#include "Platform/AppKit/ModalResponse.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class OpenSavePanelDelegate;
class Window;

// Owned by a shared pointer, a panel that was begun stays alive until its completion has run.
class SavePanel : public std::enable_shared_from_this<SavePanel> {
public:
    using Completion = std::function<void(ModalResponse)>;

    SavePanel() = default;
    // A panel that goes while it is up ends it, without a completion.
    virtual ~SavePanel();

    // Kept apart so presenters can tell the two kinds.
    virtual bool isOpenPanel() const { return false; }

    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& message() const { return message_; }
    void setMessage(const QString& message) { message_ = message; }
    // The confirm button's title.
    const QString& prompt() const { return prompt_; }
    void setPrompt(const QString& prompt) { prompt_ = prompt; }
    const QString& nameFieldLabel() const { return nameFieldLabel_; }
    void setNameFieldLabel(const QString& label) { nameFieldLabel_ = label; }
    const QString& nameFieldStringValue() const { return nameFieldStringValue_; }
    void setNameFieldStringValue(const QString& value) { nameFieldStringValue_ = value; }
    // The folder the panel starts in.
    const QUrl& directoryURL() const { return directoryURL_; }
    void setDirectoryURL(const QUrl& url) { directoryURL_ = url; }
    // File name extensions without the dot; none means any type.
    const std::optional<QStringList>& allowedFileTypes() const { return allowedFileTypes_; }
    void setAllowedFileTypes(std::optional<QStringList> types) { allowedFileTypes_ = std::move(types); }
    bool canCreateDirectories() const { return canCreateDirectories_; }
    void setCanCreateDirectories(bool can) { canCreateDirectories_ = can; }
    bool canSelectHiddenExtension() const { return canSelectHiddenExtension_; }
    void setCanSelectHiddenExtension(bool can) { canSelectHiddenExtension_ = can; }
    bool isExtensionHidden() const { return extensionHidden_; }
    void setExtensionHidden(bool hidden) { extensionHidden_ = hidden; }
    bool showsHiddenFiles() const { return showsHiddenFiles_; }
    void setShowsHiddenFiles(bool shows) { showsHiddenFiles_ = shows; }
    // Not owned; lent to the dialog while shown.
    QWidget* accessoryView() const { return accessory_; }
    void setAccessoryView(QWidget* view) { accessory_ = view; }
    bool isAccessoryViewDisclosed() const { return accessoryDisclosed_; }
    void setAccessoryViewDisclosed(bool disclosed) { accessoryDisclosed_ = disclosed; }
    // Names the panel's remembered state (last folder).
    const QString& identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }
    // Not owned.
    OpenSavePanelDelegate* delegate() const { return delegate_; }
    void setDelegate(OpenSavePanelDelegate* delegate) { delegate_ = delegate; }

    // Whether an entry may be chosen: asks the delegate, true without one.
    bool isURLEnabled(const QUrl& url);

    // The chosen location after OK; empty otherwise.
    QUrl url() const { return urls_.isEmpty() ? QUrl() : urls_.first(); }

    // Runs application-modal; returns the response.
    ModalResponse runModal();
    // Begins free-standing, not modal; the completion runs once when the panel ends.
    void begin(Completion completion);
    // Begins as a sheet on the window (free-standing without one).
    void beginSheetModal(Window* window, Completion completion);
    // Ends a panel that is up as if cancelled.
    void cancel();
    void close() { cancel(); }

    // Presenters: record the outcome and end the panel. Ends a begun panel once.
    void finish(ModalResponse response, const QList<QUrl>& urls);
    // Presenters: called by cancel() while the panel is up.
    void setCancelHandler(std::function<void()> handler) { cancelHandler_ = std::move(handler); }

protected:
    QList<QUrl> urls_;

private:
    QString title_;
    QString message_;
    QString prompt_;
    QString nameFieldLabel_;
    QString nameFieldStringValue_;
    QUrl directoryURL_;
    std::optional<QStringList> allowedFileTypes_;
    bool canCreateDirectories_ = false;
    bool canSelectHiddenExtension_ = false;
    bool extensionHidden_ = false;
    bool showsHiddenFiles_ = false;
    QPointer<QWidget> accessory_;
    bool accessoryDisclosed_ = false;
    QString identifier_;
    OpenSavePanelDelegate* delegate_ = nullptr;
    Completion completion_;
    std::function<void()> cancelHandler_;
};

} // namespace platform
