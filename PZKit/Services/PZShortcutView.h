#pragma once

// The control for choosing a global keyboard shortcut: a push button shows the shortcut; clicking it records
// the next accepted key combination, with an end-editing and a clear button at the right edge meanwhile. Each
// pressed combination is checked with the shortcut manager; refused ones beep and show a short HUD message.
// The owner learns of every change through changedHandler and registers the new shortcut itself; the view only
// unregisters the shortcut it replaces or clears. While recording, the manager ignores the current shortcut.
// Held by its superview (QObject ownership); its monitors hold it weakly.

#include "PZKit/Services/PZShortcut.h"
#include "PZKit/Services/PZShortcutConfig.h"

#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace pz {

class PZShortcutView : public platform::View {
    Q_OBJECT
public:
    using ChangedHandler = std::function<void(PZShortcutView* view, std::shared_ptr<PZShortcut> shortcut)>;

    explicit PZShortcutView(const QRectF& frame = {});
    ~PZShortcutView() override;

    std::shared_ptr<PZShortcut> shortcut() const { return shortcut_; }
    virtual void setShortcut(std::shared_ptr<PZShortcut> shortcut);
    const ChangedHandler& changedHandler() const { return changedHandler_; }
    void setChangedHandler(ChangedHandler handler) { changedHandler_ = std::move(handler); }
    std::shared_ptr<PZShortcutConfig> config() const { return config_; }
    virtual void setConfig(std::shared_ptr<PZShortcutConfig> config);
    // config, else the manager's.
    std::shared_ptr<PZShortcutConfig> effectiveConfig() const;

    virtual void startMonitoring();
    virtual void stopMonitoring();
    virtual void updateButtonImages();
    virtual void updateTitle();
    virtual void setTitle(const QString& title, const std::optional<QString>& toolTip);

    platform::Button* shortcutBtn();
    platform::Button* recoverBtn();
    platform::Button* clearBtn();
    const QList<platform::EventMonitor::Ref>& monitorArr() const { return monitorArr_; }
    bool recording() const { return recording_; }

    void layout() override;
    bool wantsUpdateLayer() const override { return true; }
    void updateLayer() override;

    // The key handler of the recording monitor: the event to pass it on, none to swallow it.
    std::optional<platform::Event> handleKeyEvent(const platform::Event& event);

public slots:
    void beginEdit(QObject* sender = nullptr);
    void recoverShortcut();
    void clearShortcut();

protected:
    // The HUD with the error image and a message over the view's window, for one second.
    virtual void showHudMessage(const QString& message);

private:
    void updateEditingState();
    void setRecording(bool recording);
    // Beep, then the message.
    void refuse(const QString& message);

    std::shared_ptr<PZShortcut> shortcut_;
    ChangedHandler changedHandler_;
    std::shared_ptr<PZShortcutConfig> config_;
    platform::Button* shortcutBtn_ = nullptr;
    platform::Button* recoverBtn_ = nullptr;
    platform::Button* clearBtn_ = nullptr;
    QList<platform::EventMonitor::Ref> monitorArr_;
    bool recording_ = false;
};

} // namespace pz
