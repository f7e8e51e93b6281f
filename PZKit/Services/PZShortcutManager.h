#pragma once

// Makes shortcuts work system-wide: each registered shortcut becomes a Carbon hot key whose action runs on the
// main queue when it is pressed and is not on the ignore list. On macOS 15.0 up to 15.3, where the system
// refuses option-only hot keys, such shortcuts are served from a key-down event tap (Accessibility needed),
// with the alert volume held at 0 until the system next sounds the alert. Also tells whether a shortcut is
// acceptable, usable, or taken by the system or a menu. One shared instance for the process; tests may make
// their own. Main thread only, but for the tap monitor's tick.

#include "PZKit/Services/PZHotKey.h"
#include "PZKit/Services/PZShortcut.h"
#include "PZKit/Services/PZShortcutConfig.h"

#include "Platform/Desktop/EventTaps.h"
#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QList>
#include <QPair>

#include <functional>
#include <memory>

namespace platform {
class Menu;
class Timer;
} // namespace platform

namespace pz {

class PZShortcutManager {
public:
    using Action = std::function<void()>;
    using Entry = QPair<std::shared_ptr<PZShortcut>, std::shared_ptr<PZHotKey>>;

    static PZShortcutManager& shared();
    // The center that brings the system's "com.apple.systemBeep" (tests give one of their own bus).
    explicit PZShortcutManager(platform::DistributedCenter& center = platform::DistributedCenter::shared());
    virtual ~PZShortcutManager();
    PZShortcutManager(const PZShortcutManager&) = delete;
    PZShortcutManager& operator=(const PZShortcutManager&) = delete;

    virtual bool registerShortcut(const std::shared_ptr<PZShortcut>& shortcut, Action action);
    virtual bool isRegistered(const PZShortcut& shortcut) const;
    virtual void unregisterShortcut(const PZShortcut& shortcut);
    virtual void unregisterAll();
    virtual void ignoreShortcut(const std::shared_ptr<PZShortcut>& shortcut);
    virtual void unignoreShortcut(const PZShortcut& shortcut);
    virtual void ignoreShortcuts(const QList<std::shared_ptr<PZShortcut>>& shortcuts);
    virtual void unignoreShortcuts(const QList<std::shared_ptr<PZShortcut>>& shortcuts);
    virtual void unignoreAllShortcuts();
    virtual bool isValidShortcut(const PZShortcut& shortcut) const;
    virtual bool isUsedInMenu(const PZShortcut& shortcut, const std::shared_ptr<platform::Menu>& menu) const;
    virtual bool isSystemShortcut(const PZShortcut& shortcut) const;
    virtual bool needsOptionKeyWorkaround() const;
    virtual bool isShortcutUsable(const PZShortcut& shortcut) const;
    virtual bool areShortcutsUsable(const QList<std::shared_ptr<PZShortcut>>& shortcuts) const;
    // For the application to call when option-only shortcuts cannot work; the handler clears them.
    virtual void showOptionModifierTips(std::function<void()> handler);

    const std::shared_ptr<PZShortcutConfig>& config() const { return config_; }
    std::optional<platform::EventHandlerRef> eventHandler() const { return eventHandler_; }
    const QList<Entry>& hotKeys() const { return hotKeys_; }
    const QList<std::shared_ptr<PZShortcut>>& ignoreHotKeys() const { return ignoreHotKeys_; }
    const std::shared_ptr<platform::EventTapRunLoopSource>& runloopSource() const { return runloopSource_; }
    const std::shared_ptr<platform::EventTapPort>& tap() const { return tap_; }
    const std::shared_ptr<platform::Timer>& timer() const { return timer_; }
    bool observesSystemBeep() const { return beepObserver_ != 0; }
    bool isAlertVolumeMuted() const { return muted_; }
    float savedAlertVolume() const { return savedVolume_; }

    virtual bool accessibilityIsTrusted() const;
    virtual void startTapMonitor();
    virtual bool startEventTap();
    virtual void stopEventTap();
    virtual void systemBeepNotification();
    // False when the event is not one of this manager's hot keys (another class, no readable id, a foreign
    // signature), so that other handlers get it.
    virtual bool handleHotKeyEvent(const platform::CarbonEvent& event);
    virtual bool handleTapKeyDown(platform::ModifierFlags flags, quint16 keyCode);

    // Shared with the recorder: the alert that offers the Accessibility pane, and opening that pane (a
    // left-mouse-up at the pointer first, then the URL).
    static void showAccessibilityAlert();
    static void openAccessibilityPane();
    // A text of the "PZShortcutManager" table.
    static QString localizedText(const QString& key);
    // Option, with or without shift, and nothing else of the device-independent modifiers.
    static bool isOptionOnly(platform::ModifierFlags flags);
    // The last hot-key id handed out (0 before the first).
    static quint32 lastHotKeyID();

private:
    std::shared_ptr<PZHotKey> makeHotKey();
    void setEntry(const std::shared_ptr<PZShortcut>& shortcut, const std::shared_ptr<PZHotKey>& hotKey);
    bool isIgnored(const PZShortcut& shortcut) const;
    void restoreMutedVolume();

    std::shared_ptr<PZShortcutConfig> config_;
    std::optional<platform::EventHandlerRef> eventHandler_;
    QList<Entry> hotKeys_;
    QList<std::shared_ptr<PZShortcut>> ignoreHotKeys_;
    std::shared_ptr<platform::EventTapRunLoopSource> runloopSource_;
    std::shared_ptr<platform::EventTapPort> tap_;
    std::shared_ptr<platform::Timer> timer_;
    bool muted_ = false;
    float savedVolume_ = 0;
    platform::DistributedCenter& center_;
    platform::DistributedCenter::ObserverId beepObserver_ = 0;
    platform::NotificationToken terminateObserver_;
    // Ticks and posted work reach the manager only while it lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace pz
