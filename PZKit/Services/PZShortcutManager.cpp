#include "PZKit/Services/PZShortcutManager.h"

#include "PZKit/Foundation/Async.h"
#include "PZKit/Services/AlertVolumeProperty.h"
#include "PZKit/Services/ConsoleLine.h"
#include "PZKit/Services/FourCharCode.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/KeyEventFlags.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Desktop/EventTap.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/ExactNumber.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/RunLoop.h"

#include <QUrl>

namespace pz {

using platform::ModifierFlags;
namespace Modifiers = platform::Modifiers;

namespace {

// One counter for the process; a failed registration uses up its id too.
quint32& hotKeyIDCounter()
{
    static quint32 counter = 0;
    return counter;
}

quint32 hotKeySignature()
{
    static const quint32 signature = fourCharCode(QStringLiteral("PZHK"));
    return signature;
}

constexpr ModifierFlags eventModifiers = Modifiers::shift | Modifiers::control | Modifiers::option | Modifiers::command;

platform::OSStatus carbonHandler(const platform::CarbonEvent* event, void* userData)
{
    if (!event || !userData)
        return platform::CarbonStatus::eventNotHandledErr;
    auto* manager = static_cast<PZShortcutManager*>(userData);
    return manager->handleHotKeyEvent(*event) ? platform::CarbonStatus::noErr
                                              : platform::CarbonStatus::eventNotHandledErr;
}

std::optional<platform::QuartzEvent> tapCallback(quint32 type, const platform::QuartzEvent& event, void* userInfo);

} // namespace

PZShortcutManager& PZShortcutManager::shared()
{
    static PZShortcutManager* manager = new PZShortcutManager;
    return *manager;
}

PZShortcutManager::PZShortcutManager(platform::DistributedCenter& center)
    : config_(std::make_shared<PZShortcutConfig>())
    , center_(center)
{
    platform::EventHandlerRef handler = 0;
    const platform::OSStatus status = platform::HotKeys::shared().installEventHandler(
        { { platform::CarbonEvents::kEventClassKeyboard, platform::CarbonEvents::kEventHotKeyPressed } }, carbonHandler,
        this, &handler);
    if (status == platform::CarbonStatus::noErr)
        eventHandler_ = handler;
    else
        printConsoleLine(QStringLiteral("InstallEventHandler Error"));
    if (needsOptionKeyWorkaround()) {
        startTapMonitor();
        beepObserver_ = center_.addObserver(QStringLiteral("com.apple.systemBeep"),
            [this](const platform::DistributedNotification&) { systemBeepNotification(); });
    }
    // Alerts must not stay silent after the application: put a held volume back as it ends.
    terminateObserver_
        = platform::NotificationCenter::defaultCenter().addObserver(platform::ApplicationNotifications::willTerminate,
            nullptr, [this](const platform::Notification&) { restoreMutedVolume(); });
}

PZShortcutManager::~PZShortcutManager()
{
    platform::NotificationCenter::defaultCenter().removeObserver(terminateObserver_);
    if (eventHandler_)
        platform::HotKeys::shared().removeEventHandler(*eventHandler_);
    if (timer_)
        timer_->invalidate();
    timer_.reset();
    if (needsOptionKeyWorkaround())
        stopEventTap();
    if (beepObserver_)
        center_.removeObserver(beepObserver_);
    // Registrations end with their hot keys.
    hotKeys_.clear();
}

quint32 PZShortcutManager::lastHotKeyID()
{
    return hotKeyIDCounter();
}

std::shared_ptr<PZHotKey> PZShortcutManager::makeHotKey()
{
    return std::make_shared<PZHotKey>(++hotKeyIDCounter());
}

bool PZShortcutManager::isOptionOnly(ModifierFlags flags)
{
    return (quint32(flags) & ~quint32(0xFFFF) & ~quint32(Modifiers::shift)) == quint32(Modifiers::option);
}

void PZShortcutManager::setEntry(const std::shared_ptr<PZShortcut>& shortcut, const std::shared_ptr<PZHotKey>& hotKey)
{
    for (Entry& entry : hotKeys_) {
        if (entry.first->isEqual(shortcut.get())) {
            // The earlier hot key goes, and with it its registration.
            entry.second = hotKey;
            return;
        }
    }
    hotKeys_.append({ shortcut, hotKey });
}

bool PZShortcutManager::registerShortcut(const std::shared_ptr<PZShortcut>& shortcut, Action action)
{
    if (!shortcut)
        return false;
    auto hotKey = makeHotKey();
    platform::EventHotKeyRef ref = 0;
    const platform::OSStatus status = platform::HotKeys::shared().registerEventHotKey(
        shortcut->carbonKeyCode(), shortcut->carbonModifiers(), { hotKeySignature(), hotKey->carbonID }, 0, &ref);
    if (status == platform::CarbonStatus::noErr) {
        hotKey->hotKeyRef = ref;
        hotKey->action = std::move(action);
        setEntry(shortcut, hotKey);
        return true;
    }
    if (!needsOptionKeyWorkaround() || !isOptionOnly(shortcut->modifierFlags()))
        return false;
    if (accessibilityIsTrusted()) {
        if (!startEventTap())
            return false;
        auto served = makeHotKey();
        served->action = std::move(action);
        setEntry(shortcut, served);
        return true;
    }
    showAccessibilityAlert();
    return false;
}

void PZShortcutManager::showAccessibilityAlert()
{
    platform::Application::shared().activate(true);
    platform::Alert alert;
    alert.setAlertStyle(platform::AlertStyle::Warning);
    alert.setMessageText(localizedText(QStringLiteral("Kind tips")));
    alert.setInformativeText(localizedText(QStringLiteral("Accessibility Tips")));
    alert.addButton(localizedText(QStringLiteral("To Authorize")));
    alert.addButton(localizedText(QStringLiteral("Cancel")));
    if (alert.runModal() == platform::ModalResponses::alertFirstButton)
        openAccessibilityPane();
}

void PZShortcutManager::openAccessibilityPane()
{
    platform::EventTap& events = platform::EventTap::shared();
    if (const auto location = events.currentPointerLocation()) {
        platform::SyntheticMouseEvent up;
        up.type = platform::CGEventType::LeftMouseUp;
        up.location = *location;
        up.button = 0;
        events.postMouseEvent(up);
    }
    platform::Workspace::shared().openURL(
        QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")));
}

QString PZShortcutManager::localizedText(const QString& key)
{
    // The kit is linked into the application: the bundle holding its classes is the main bundle.
    const auto bundle = platform::Bundle::main();
    return bundle ? bundle->localizedString(key, QString(), QStringLiteral("PZShortcutManager")) : key;
}

bool PZShortcutManager::isRegistered(const PZShortcut& shortcut) const
{
    for (const Entry& entry : hotKeys_) {
        if (entry.first->isEqual(&shortcut))
            return true;
    }
    return false;
}

void PZShortcutManager::unregisterShortcut(const PZShortcut& shortcut)
{
    hotKeys_.removeIf([&](const Entry& entry) { return entry.first->isEqual(&shortcut); });
    unignoreShortcut(shortcut);
}

void PZShortcutManager::unregisterAll()
{
    hotKeys_.clear();
    ignoreHotKeys_.clear();
}

void PZShortcutManager::ignoreShortcut(const std::shared_ptr<PZShortcut>& shortcut)
{
    if (shortcut && !isIgnored(*shortcut))
        ignoreHotKeys_.append(shortcut);
}

void PZShortcutManager::unignoreShortcut(const PZShortcut& shortcut)
{
    ignoreHotKeys_.removeIf([&](const std::shared_ptr<PZShortcut>& ignored) { return ignored->isEqual(&shortcut); });
}

void PZShortcutManager::ignoreShortcuts(const QList<std::shared_ptr<PZShortcut>>& shortcuts)
{
    for (const auto& shortcut : shortcuts)
        ignoreShortcut(shortcut);
}

void PZShortcutManager::unignoreShortcuts(const QList<std::shared_ptr<PZShortcut>>& shortcuts)
{
    for (const auto& shortcut : shortcuts) {
        if (shortcut)
            unignoreShortcut(*shortcut);
    }
}

void PZShortcutManager::unignoreAllShortcuts()
{
    ignoreHotKeys_.clear();
}

bool PZShortcutManager::isIgnored(const PZShortcut& shortcut) const
{
    for (const auto& ignored : ignoreHotKeys_) {
        if (ignored->isEqual(&shortcut))
            return true;
    }
    return false;
}

bool PZShortcutManager::isValidShortcut(const PZShortcut& shortcut) const
{
    if (platform::KeyEventFlags::isFunctionKey(shortcut.keyCode()))
        return true;
    return shortcut.modifierFlags() & (Modifiers::command | Modifiers::option | Modifiers::control);
}

bool PZShortcutManager::isUsedInMenu(const PZShortcut& shortcut, const std::shared_ptr<platform::Menu>& menu) const
{
    if (!menu)
        return false;
    const QString key = shortcut.keyEquivalentString();
    // A key the layout cannot name has no equivalent; it would otherwise match every item that has none.
    if (key.isEmpty())
        return false;
    const ModifierFlags flags = shortcut.modifierFlags();
    for (const auto& item : menu->items()) {
        if (item->submenu() && isUsedInMenu(shortcut, item->submenu()))
            return true;
        const QString itemKey = item->keyEquivalent();
        if (itemKey.toLower() != key)
            continue;
        const ModifierFlags itemFlags = itemKey == key
            ? item->keyEquivalentModifierMask() & 0x9E0000
            : (item->keyEquivalentModifierMask() & 0x9C0000) | Modifiers::shift;
        if (itemFlags == flags)
            return true;
    }
    return false;
}

bool PZShortcutManager::isSystemShortcut(const PZShortcut& shortcut) const
{
    QVariantList symbolic;
    if (platform::HotKeys::shared().copySymbolicHotKeys(&symbolic) == platform::CarbonStatus::noErr) {
        auto isNumber = [](const QVariant& value) {
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Short:
            case QMetaType::UShort:
                return true;
            default:
                return false;
            }
        };
        // A real number is rounded as the platform's number conversions round it; one beyond the type matches
        // no shortcut.
        auto integer = []<typename T>(const QVariant& value, T otherwise) -> T {
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
                return platform::ExactNumber::truncated<T>(std::round(value.toDouble())).value_or(otherwise);
            return std::is_signed_v<T> ? T(value.toLongLong()) : T(value.toULongLong());
        };
        for (const QVariant& item : symbolic) {
            if (item.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap entry = item.toMap();
            const QVariant code = entry.value(QStringLiteral("kHISymbolicHotKeyCode"));
            const QVariant modifiers = entry.value(QStringLiteral("kHISymbolicHotKeyModifiers"));
            const QVariant enabled = entry.value(QStringLiteral("kHISymbolicHotKeyEnabled"));
            const qint64 keyCode = isNumber(code) ? integer(code, qint64(-1)) : -1;
            const quint64 carbon = isNumber(modifiers) ? integer(modifiers, quint64(0)) : 0;
            const bool on = isNumber(enabled) && enabled.toBool();
            if (on && keyCode == shortcut.keyCode() && carbon == shortcut.carbonModifiers())
                return true;
        }
    }
    return isUsedInMenu(shortcut, platform::Menu::mainMenu());
}

bool PZShortcutManager::needsOptionKeyWorkaround() const
{
    const platform::ProcessInfo& info = platform::ProcessInfo::shared();
    return info.isOperatingSystemAtLeast({ 15, 0, 0 }) && !info.isOperatingSystemAtLeast({ 15, 3, 0 });
}

bool PZShortcutManager::isShortcutUsable(const PZShortcut& shortcut) const
{
    if (!needsOptionKeyWorkaround() || !isOptionOnly(shortcut.modifierFlags()) || shortcut.keyCode() == 49)
        return true;
    return accessibilityIsTrusted();
}

bool PZShortcutManager::areShortcutsUsable(const QList<std::shared_ptr<PZShortcut>>& shortcuts) const
{
    for (const auto& shortcut : shortcuts) {
        if (shortcut && !isShortcutUsable(*shortcut))
            return false;
    }
    return true;
}

void PZShortcutManager::showOptionModifierTips(std::function<void()> handler)
{
    platform::Alert alert;
    alert.setAlertStyle(platform::AlertStyle::Warning);
    alert.setMessageText(localizedText(QStringLiteral("Kind tips")));
    alert.setInformativeText(localizedText(QStringLiteral("Option Modifier Tips")));
    alert.addButton(localizedText(QStringLiteral("Auth Accessibility")));
    alert.addButton(localizedText(QStringLiteral("Clear Option Shortcuts")));
    if (alert.runModal() == platform::ModalResponses::alertFirstButton) {
        platform::RunLoop::main().after(1.0, [] { platform::Application::shared().terminate(); });
        openAccessibilityPane();
    } else if (handler) {
        handler();
    }
}

bool PZShortcutManager::accessibilityIsTrusted() const
{
    return platform::Accessibility::shared().isProcessTrusted();
}

void PZShortcutManager::startTapMonitor()
{
    if (!needsOptionKeyWorkaround() || timer_)
        return;
    const std::weak_ptr<int> alive = alive_;
    timer_ = platform::Timer::make(1.0, true, [this, alive](platform::Timer&) {
        // The tick itself runs on the global queue; the tap is changed on the main queue.
        Async::asyncGlobal(QualityOfService::Default, [this, alive] {
            platform::RunLoop::main().post([this, alive] {
                if (!alive.lock())
                    return;
                if (accessibilityIsTrusted())
                    startEventTap();
                else
                    stopEventTap();
            });
        });
    });
    platform::RunLoop::main().addTimer(timer_);
    timer_->setFireDate(platform::RunLoop::main().now());
}

bool PZShortcutManager::startEventTap()
{
    if (runloopSource_)
        return true;
    auto tap = platform::EventTaps::shared().createTap(platform::CGEventTaps::kCGHIDEventTap,
        platform::CGEventTaps::kCGHeadInsertEventTap, platform::CGEventTaps::kCGEventTapOptionDefault,
        platform::EventMasks::keyDown, tapCallback, this);
    if (!tap)
        return false;
    tap_ = tap;
    runloopSource_ = tap_->createRunLoopSource(0);
    if (runloopSource_)
        runloopSource_->addToCurrentRunLoop();
    return runloopSource_ != nullptr;
}

void PZShortcutManager::stopEventTap()
{
    if (runloopSource_) {
        runloopSource_->removeFromCurrentRunLoop();
        runloopSource_.reset();
    }
    if (tap_) {
        tap_->setEnabled(false);
        tap_.reset();
    }
}

namespace {
std::optional<platform::QuartzEvent> tapCallback(quint32 type, const platform::QuartzEvent& event, void* userInfo)
{
    if (!userInfo)
        return event;
    auto* manager = static_cast<PZShortcutManager*>(userInfo);
    if (type == platform::CGEventTaps::kCGEventTapDisabledByTimeout) {
        // The system gave up on the tap; the next monitor tick makes a new one.
        manager->stopEventTap();
        return event;
    }
    if (type == platform::CGEventTaps::kCGEventKeyDown && (event.flags & Modifiers::option)) {
        if (manager->handleTapKeyDown(event.flags, quint16(event.keycode)))
            return std::nullopt;
    }
    return event;
}
} // namespace

bool PZShortcutManager::handleTapKeyDown(ModifierFlags flags, quint16 keyCode)
{
    const ModifierFlags modifiers = flags & eventModifiers;
    bool scheduled = false;
    for (const Entry& entry : hotKeys_) {
        if (entry.first->keyCode() != keyCode || entry.first->modifierFlags() != modifiers)
            continue;
        if (isIgnored(*entry.first) || !entry.second->action)
            continue;
        if (!muted_) {
            savedVolume_ = readAlertVolume();
            if (savedVolume_ > 0) {
                writeAlertVolume(0);
                muted_ = true;
            }
        }
        platform::RunLoop::main().post(entry.second->action);
        scheduled = true;
    }
    return scheduled;
}

void PZShortcutManager::systemBeepNotification()
{
    restoreMutedVolume();
}

void PZShortcutManager::restoreMutedVolume()
{
    if (!muted_)
        return;
    writeAlertVolume(savedVolume_);
    muted_ = false;
}

bool PZShortcutManager::handleHotKeyEvent(const platform::CarbonEvent& event)
{
    if (event.eventClass != platform::CarbonEvents::kEventClassKeyboard)
        return false;
    platform::EventHotKeyID id;
    if (event.getParameter(
            platform::CarbonEvents::kEventParamDirectObject, platform::CarbonEvents::typeEventHotKeyID, &id, sizeof id)
        != platform::CarbonStatus::noErr)
        return false;
    if (id.signature != hotKeySignature())
        return false;
    for (const Entry& entry : hotKeys_) {
        if (isIgnored(*entry.first))
            continue;
        if (entry.second->carbonID == id.id && entry.second->action)
            platform::RunLoop::main().post(entry.second->action);
    }
    return true;
}

} // namespace pz
