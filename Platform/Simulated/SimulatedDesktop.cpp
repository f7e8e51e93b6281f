#include "Platform/Simulated/SimulatedDesktop.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Desktop/ConsoleUser.h"
#include "Platform/Desktop/Dock.h"
#include "Platform/Desktop/ServiceSlot.h"
#include "Platform/Desktop/StoreReview.h"
#include "Platform/Desktop/WindowServer.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedAlertVolume.h"
#include "Platform/Simulated/SimulatedConsoleUser.h"
#include "Platform/Simulated/SimulatedDock.h"
#include "Platform/Simulated/SimulatedEventTap.h"
#include "Platform/Simulated/SimulatedEventTaps.h"
#include "Platform/Simulated/SimulatedHotKeys.h"
#include "Platform/Simulated/SimulatedKeyPath.h"
#include "Platform/Simulated/SimulatedKeyboardLayouts.h"
#include "Platform/Simulated/SimulatedStoreReview.h"
#include "Platform/Simulated/SimulatedSystem.h"
#include "Platform/Simulated/SimulatedWindowServer.h"
#include "Platform/Simulated/SimulatedWorkspace.h"

namespace platform::sim {

namespace {
SimulatedDesktop*& installedDesktop()
{
    static SimulatedDesktop* desktop = nullptr;
    return desktop;
}

template <class Service> void uninstall(Service* service)
{
    if (ServiceSlot<Service>::get() == service) {
        Service::install(nullptr);
    }
}
} // namespace

SimulatedDesktop::SimulatedDesktop(const Scene& scene, QObject* parent)
    : model_(std::make_unique<SceneModel>(scene))
{
    setParent(parent);
    system_ = std::make_unique<SimulatedSystem>(*model_);
    accessibility_ = std::make_unique<SimulatedAccessibility>(*model_, faults_, outside_);
    windowServer_ = std::make_unique<SimulatedWindowServer>(*model_, faults_);
    dock_ = std::make_unique<SimulatedDock>(*model_, faults_);
    workspace_ = std::make_unique<SimulatedWorkspace>(*model_, faults_, outside_);
    input_ = std::make_unique<InputRouter>(*model_, *accessibility_);
    eventTap_ = std::make_unique<SimulatedEventTap>(*model_, *input_, faults_, outside_);
    consoleUser_ = std::make_unique<SimulatedConsoleUser>(*model_, faults_);
    storeReview_ = std::make_unique<SimulatedStoreReview>(faults_);
    hotKeys_ = std::make_unique<SimulatedHotKeys>();
    eventTaps_ = std::make_unique<SimulatedEventTaps>();
    keyPath_ = std::make_unique<SimulatedKeyPath>(*eventTaps_, *hotKeys_);
    alertVolume_ = std::make_unique<SimulatedAlertVolume>();
    keyboardLayouts_ = std::make_unique<SimulatedKeyboardLayouts>();
    connect(model_.get(), &SceneModel::changed, this, &SimulatedDesktop::modelChanged);
    connect(&outside_, &OutsideWorld::settingsPageOpened, this, &SimulatedDesktop::settingsPageOpened);
}

SimulatedDesktop::~SimulatedDesktop()
{
    if (installed_) {
        uninstall<Accessibility>(accessibility_.get());
        uninstall<WindowServer>(windowServer_.get());
        uninstall<Dock>(dock_.get());
        uninstall<EventTap>(eventTap_.get());
        uninstall<ConsoleUser>(consoleUser_.get());
        uninstall<StoreReview>(storeReview_.get());
        uninstall<HotKeys>(hotKeys_.get());
        uninstall<EventTaps>(eventTaps_.get());
        uninstall<KeyPath>(keyPath_.get());
        uninstall<AudioServices>(alertVolume_.get());
        uninstall<KeyboardLayouts>(keyboardLayouts_.get());
        uninstall<Workspace>(workspace_.get());
        if (&DesktopEnvironment::current() == this) {
            DesktopEnvironment::install(nullptr);
        }
    }
    if (installedDesktop() == this) {
        installedDesktop() = nullptr;
    }
    // The model goes before the services that watch it would notice.
    disconnect(model_.get(), nullptr, this, nullptr);
}

void SimulatedDesktop::install()
{
    Accessibility::install(accessibility_.get());
    WindowServer::install(windowServer_.get());
    Dock::install(dock_.get());
    EventTap::install(eventTap_.get());
    ConsoleUser::install(consoleUser_.get());
    StoreReview::install(storeReview_.get());
    HotKeys::install(hotKeys_.get());
    EventTaps::install(eventTaps_.get());
    KeyPath::install(keyPath_.get());
    AudioServices::install(alertVolume_.get());
    KeyboardLayouts::install(keyboardLayouts_.get());
    Workspace::install(workspace_.get());
    DesktopEnvironment::install(this);
    installedDesktop() = this;
    installed_ = true;
    // The setting says what the scene shows, from the start.
    system_->writeAppearanceSetting();
    // The application layer follows the installed environment from its next use on; use it now, so that
    // global monitors hear this desktop from the first movement.
    Application::shared();
}

SimulatedDesktop* SimulatedDesktop::current()
{
    return installedDesktop();
}

void SimulatedDesktop::modelChanged(const SceneChange& change)
{
    accessibility_->sceneChanged(change);
    workspace_->sceneChanged(change);
    if (change.kind == SceneChange::Kind::ScreensChanged) {
        emit screensChanged();
    } else if (change.kind == SceneChange::Kind::AppearanceChanged) {
        system_->announceAppearanceChange();
        emit appearanceChanged();
    }
    emit sceneChanged();
}

void SimulatedDesktop::setSessionBusApplicationsEnabled(bool enabled)
{
    workspace_->setSessionBusEnabled(enabled);
}

void SimulatedDesktop::setSessionBusApplicationsEnabledByDefault(bool enabled)
{
    SimulatedWorkspace::setSessionBusEnabledByDefault(enabled);
}

QList<ToolWindow> SimulatedDesktop::toolWindows() const
{
    return ToolWindow::current(model_->primaryScreenFrameTopLeft().height());
}

void SimulatedDesktop::switchSpace()
{
    workspace_->switchSpace();
}

AXUIElement SimulatedDesktop::systemWideElement() const
{
    return accessibility_->systemWideElement();
}

AXUIElement SimulatedDesktop::applicationElement(qint64 pid) const
{
    return accessibility_->applicationElement(pid);
}

AXUIElement SimulatedDesktop::windowElement(quint32 windowNumber) const
{
    return accessibility_->windowElement(windowNumber);
}

AXUIElement SimulatedDesktop::dockItemElement(int index) const
{
    return accessibility_->dockItemElement(index);
}

QList<AXObserverRef> SimulatedDesktop::liveObservers() const
{
    return accessibility_->liveObservers();
}

} // namespace platform::sim
