#include "PZKit/Services/PZShortcutView.h"

#include "PZKit/Foundation/StoredClosure.h"
#include "PZKit/Services/PZShortcutManager.h"
#include "PZKit/Views/KitResourceBundle.h"
#include "PZKit/Views/PZHud.h"
#include "PZKit/Views/PZHudConfig.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/AudioServices.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <QPointer>

namespace pz {

using platform::ModifierFlags;
namespace Modifiers = platform::Modifiers;

namespace {

const QString component = QStringLiteral("PZShortcutManager");

platform::Image bundleImage(const QString& fileName)
{
    return KitResourceBundle::image(component, fileName);
}

QString text(const QString& key)
{
    return PZShortcutManager::localizedText(key);
}

} // namespace

PZShortcutView::PZShortcutView(const QRectF& frame)
    : View(frame)
{
    setWantsLayer(true);
    addSubview(shortcutBtn());
    addSubview(recoverBtn());
    addSubview(clearBtn());
}

PZShortcutView::~PZShortcutView()
{
    stopMonitoring();
}

platform::Button* PZShortcutView::shortcutBtn()
{
    if (!shortcutBtn_) {
        shortcutBtn_ = platform::Button::withTitle(QString(), this, "beginEdit:");
        shortcutBtn_->setState(platform::ControlState::off);
    }
    return shortcutBtn_;
}

platform::Button* PZShortcutView::recoverBtn()
{
    if (!recoverBtn_) {
        recoverBtn_ = platform::Button::withImage(
            bundleImage(QStringLiteral("shortcut_recover_white_icon@2x.png")), this, "recoverShortcut");
        recoverBtn_->setToolTipText(text(QStringLiteral("End editing")));
        recoverBtn_->setBordered(false);
        recoverBtn_->setHidden(true);
    }
    return recoverBtn_;
}

platform::Button* PZShortcutView::clearBtn()
{
    if (!clearBtn_) {
        clearBtn_ = platform::Button::withImage(
            bundleImage(QStringLiteral("shortcut_close_white_icon@2x.png")), this, "clearShortcut");
        clearBtn_->setBordered(false);
        clearBtn_->setHidden(true);
        clearBtn_->setToolTipText(text(QStringLiteral("Delete shortcut")));
    }
    return clearBtn_;
}

void PZShortcutView::setShortcut(std::shared_ptr<PZShortcut> shortcut)
{
    shortcut_ = std::move(shortcut);
    setNeedsDisplay(true);
}

void PZShortcutView::setConfig(std::shared_ptr<PZShortcutConfig> config)
{
    config_ = std::move(config);
    setNeedsDisplay(true);
}

std::shared_ptr<PZShortcutConfig> PZShortcutView::effectiveConfig() const
{
    return config_ ? config_ : PZShortcutManager::shared().config();
}

void PZShortcutView::layout()
{
    View::layout();
    const double w = frame().width();
    const double h = frame().height();
    recoverBtn()->setFrame(QRectF(w - 27, (h - 15) / 2, 12, 15));
    clearBtn()->setFrame(QRectF(w - 15, (h - 15) / 2, 12, 15));
    shortcutBtn()->sizeToFit();
    const double fitted = shortcutBtn()->frame().height();
    if (platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 26, 0, 0 }))
        shortcutBtn()->setFrame(QRectF(0, (h - fitted) / 2, w, fitted));
    else
        shortcutBtn()->setFrame(QRectF(-6, (h - fitted) / 2, w + 12, fitted));
}

void PZShortcutView::updateLayer()
{
    View::updateLayer();
    updateButtonImages();
    updateTitle();
}

void PZShortcutView::updateButtonImages()
{
    bool white = false;
    switch (effectiveConfig()->style) {
    case PZShortcutStyle::whiteIcons:
        white = true;
        break;
    case PZShortcutStyle::blackIcons:
        white = false;
        break;
    case PZShortcutStyle::followAppearance:
        white = platform::Application::shared().effectiveAppearance().bestMatch(
                    { platform::AppearanceNames::darkAqua, platform::AppearanceNames::aqua })
            == platform::AppearanceNames::darkAqua;
        break;
    }
    const QString shade = white ? QStringLiteral("white") : QStringLiteral("black");
    recoverBtn()->setImage(bundleImage(QStringLiteral("shortcut_recover_%1_icon@2x.png").arg(shade)));
    clearBtn()->setImage(bundleImage(QStringLiteral("shortcut_close_%1_icon@2x.png").arg(shade)));
}

void PZShortcutView::updateTitle()
{
    const auto config = effectiveConfig();
    const QString shortcutText = shortcut_ ? shortcut_->modifierFlagsString() + shortcut_->keyCodeString() : QString();
    if (recording_) {
        const QString title = shortcut_ ? shortcutText : config->titleForEmptyAndEditing;
        setTitle(title, title);
    } else {
        setTitle(shortcut_ ? shortcutText : config->titleForEmpty, text(QStringLiteral("Click to edit")));
    }
}

void PZShortcutView::setTitle(const QString& title, const std::optional<QString>& toolTip)
{
    platform::Button* button = shortcutBtn();
    button->setTitle(title);
    button->setTitleColor(recording_ ? platform::Color::placeholderTextColor() : platform::Color::labelColor());
    if (const auto& font = effectiveConfig()->titleFont)
        button->setFont(*font);
    if (toolTip)
        button->setToolTipText(*toolTip);
}

void PZShortcutView::setRecording(bool recording)
{
    recording_ = recording;
    updateEditingState();
}

void PZShortcutView::updateEditingState()
{
    updateTitle();
    platform::Window* host = window();
    if (recording_) {
        shortcutBtn()->setState(platform::ControlState::on);
        clearBtn()->setHidden(false);
        recoverBtn()->setHidden(false);
        if (host)
            host->makeFirstResponder(shortcutBtn());
        startMonitoring();
    } else {
        shortcutBtn()->setState(platform::ControlState::off);
        clearBtn()->setHidden(true);
        recoverBtn()->setHidden(true);
        if (host)
            host->makeFirstResponder(nullptr);
        stopMonitoring();
    }
}

void PZShortcutView::beginEdit(QObject*)
{
    setRecording(!recording_);
}

void PZShortcutView::recoverShortcut()
{
    setRecording(false);
}

void PZShortcutView::clearShortcut()
{
    if (shortcut_) {
        PZShortcutManager::shared().unregisterShortcut(*shortcut_);
        setShortcut(nullptr);
        if (changedHandler_)
            callStored(changedHandler_, this, nullptr);
    }
    setRecording(false);
}

void PZShortcutView::startMonitoring()
{
    using platform::EventMonitor;
    QPointer<PZShortcutView> self(this);
    monitorArr_.append(
        EventMonitor::addLocalMonitorForEvents(platform::EventMasks::keyDown | platform::EventMasks::flagsChanged,
            [self](const platform::Event& event) -> std::optional<platform::Event> {
                if (!self)
                    return event;
                return self->handleKeyEvent(event);
            }));
    monitorArr_.append(EventMonitor::addLocalMonitorForEvents(
        platform::EventMasks::leftMouseDown, [self](const platform::Event& event) -> std::optional<platform::Event> {
            if (self) {
                const QRectF area = self->convertTo(self->bounds(), nullptr);
                if (!area.contains(event.locationInWindow))
                    self->setRecording(false);
            }
            return event;
        }));
    monitorArr_.append(
        EventMonitor::addGlobalMonitorForEvents(platform::EventMasks::leftMouseDown, [self](const platform::Event&) {
            if (self)
                self->setRecording(false);
        }));
    if (shortcut_)
        PZShortcutManager::shared().ignoreShortcut(shortcut_);
}

void PZShortcutView::stopMonitoring()
{
    for (const auto& monitor : monitorArr_)
        platform::EventMonitor::removeMonitor(monitor);
    monitorArr_.clear();
    // The whole list, not only this view's shortcut.
    if (shortcut_)
        PZShortcutManager::shared().unignoreAllShortcuts();
}

void PZShortcutView::refuse(const QString& message)
{
    platform::AudioServices::shared().beep();
    showHudMessage(message);
}

std::optional<platform::Event> PZShortcutView::handleKeyEvent(const platform::Event& event)
{
    if (!recording_)
        return event;
    PZShortcutManager& manager = PZShortcutManager::shared();
    const auto pressed = std::make_shared<PZShortcut>(event);
    const ModifierFlags flags = pressed->modifierFlags();
    if (flags == 0) {
        updateTitle();
        return event;
    }
    const quint16 key = pressed->keyCode();
    if (key == 51 || key == 117) {
        if (shortcut_) {
            manager.unregisterShortcut(*shortcut_);
            setShortcut(nullptr);
            if (changedHandler_)
                callStored(changedHandler_, this, nullptr);
        }
        setRecording(false);
        return std::nullopt;
    }
    if (key == 53) {
        setRecording(false);
        return std::nullopt;
    }
    if ((key == 12 || key == 13) && flags == Modifiers::command) {
        setRecording(false);
        return event;
    }
    if (pressed->keyCodeString().isEmpty()) {
        setTitle(pressed->modifierFlagsString(), std::nullopt);
        return event;
    }
    if (!manager.isValidShortcut(*pressed)) {
        refuse(text(QStringLiteral("Control keys are unavailable")));
        return event;
    }
    if (manager.isSystemShortcut(*pressed)) {
        refuse(text(QStringLiteral("Shortcut has been registered by system")));
        return std::nullopt;
    }
    const bool optionOnly = ((quint32(flags) | quint32(Modifiers::shift)) & ~quint32(0xFFFF))
        == quint32(Modifiers::option | Modifiers::shift);
    if (manager.needsOptionKeyWorkaround() && optionOnly && key != 49 && !manager.accessibilityIsTrusted()) {
        setRecording(false);
        PZShortcutManager::showAccessibilityAlert();
        return std::nullopt;
    }
    if (shortcut_ && !shortcut_->isEqual(pressed.get()))
        manager.unregisterShortcut(*shortcut_);
    setRecording(false);
    if (shortcut_ && shortcut_->isEqual(pressed.get()))
        return std::nullopt;
    setShortcut(pressed);
    if (changedHandler_)
        callStored(changedHandler_, this, pressed);
    return std::nullopt;
}

void PZShortcutView::showHudMessage(const QString& message)
{
    auto* image = new platform::ImageView(QRectF(0, 0, 40, 40));
    image->setTag(PZHud::errorTag);
    PZHud::updateStatusImage(image, PZHudConfig::shared().style);
    PZHud::showCustomView(image, message, window(), 1.0, {});
}

} // namespace pz
