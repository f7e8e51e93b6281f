#pragma once

// Accessibility on the simulated desktop: elements of applications, windows, title-bar buttons, menus, the
// Dock's list and items, the tool's own windows and the desktop; the platform's values and error codes.

#include "Platform/Desktop/Accessibility.h"
#include "Platform/Simulated/MainThreadCall.h"

#include <QHash>
#include <QList>

#include <memory>
#include <mutex>

namespace platform::sim {

class FaultInjector;
class OutsideWorld;
class SceneModel;
struct SceneChange;
struct SceneDockItem;
struct ToolWindow;

class SimulatedAccessibility final : public Accessibility {
public:
    SimulatedAccessibility(SceneModel& scene, FaultInjector& faults, OutsideWorld& outside)
        : scene_(scene)
        , faults_(faults)
        , outside_(outside)
    {
    }

    bool isProcessTrusted() override;
    bool isProcessTrustedWithOptions(bool prompt) override;
    AXUIElement createSystemWide() override;
    AXUIElement createApplication(qint64 pid) override;
    AXError copyElementAtPosition(const AXUIElement& element, float x, float y, AXUIElement* out) override;
    AXError copyAttributeValue(const AXUIElement& element, const QString& attribute, QVariant* value) override;
    AXError copyAttributeNames(const AXUIElement& element, QStringList* names) override;
    AXError isAttributeSettable(const AXUIElement& element, const QString& attribute, bool* settable) override;
    AXError setAttributeValue(const AXUIElement& element, const QString& attribute, const QVariant& value) override;
    AXError copyActionNames(const AXUIElement& element, QStringList* names) override;
    AXError performAction(const AXUIElement& element, const QString& action) override;
    AXError getPid(const AXUIElement& element, qint64* pid) override;
    AXError getWindow(const AXUIElement& element, quint32* windowID) override;
    AXError setMessagingTimeout(const AXUIElement& element, float seconds) override;
    AXError observerCreate(qint64 pid, AXObserver::Callback callback, AXObserverRef* out) override;
    AXError observerAddNotification(
        const AXObserverRef& observer, const AXUIElement& element, const QString& notification, void* refcon) override;
    AXError observerRemoveNotification(
        const AXObserverRef& observer, const AXUIElement& element, const QString& notification) override;

    AXUIElement systemWideElement() const;
    AXUIElement applicationElement(qint64 pid) const;
    AXUIElement windowElement(quint32 windowNumber) const;
    AXUIElement dockItemElement(int index) const;
    // The observers made through this service that still exist.
    QList<AXObserverRef> liveObservers() const;

    // Notifications for a change of the scene reach the observers of the owning process (later, on the main
    // run loop); application-wide ones also reach registrations on the application element.
    void sceneChanged(const SceneChange& change);

    // The element at a top-left-origin point, as the user's pointer finds it: no trust test, fault or counter.
    AXUIElement elementAtPoint(const QPointF& point) { return hitTest(point, 0); }
    // What the user's press and release outside the tool do: a press on another application's window raises it
    // and activates its application; a release presses a Dock item or a title-bar button.
    void userPressed(const AXUIElement& element);
    void userReleased(const AXUIElement& element);

private:
    void registerObserver(const AXObserverRef& observer);
    void notify(const AXUIElement& subject, const char* notification, bool applicationWide);
    QList<ToolWindow> toolWindows() const;
    // What the Dock does when an item is pressed: an application comes forward or launches; a folder opens.
    bool pressDockItem(const SceneDockItem& item);
    // Performs an action on a live element, its checks done.
    AXError act(const AXUIElement& element, const QString& action);
    // The calls a capture worker makes are answered on the main thread.
    AXError readAttribute(const AXUIElement& element, const QString& attribute, QVariant* value);
    AXError windowOf(const AXUIElement& element, quint32* windowID);
    // All attributes of a live element; InvalidUIElement (or CannotComplete for a process that is gone)
    // when the element no longer exists.
    AXError attributes(const AXUIElement& element, QVariantMap* values);
    // The checks every element call makes (counted under `counter`), then the element's attributes.
    AXError checkedAttributes(
        const AXUIElement& element, const QString& name, const QString& counter, QVariantMap* values);
    AXError checkCall(const AXUIElement& element, const QString& name, const QString& counter);
    AXUIElement hitTest(const QPointF& point, qint64 onlyPid);
    // Messaging timeouts per element (AXUIElementSetMessagingTimeout); set from any thread.
    float timeoutFor(const AXUIElement& element);
    static constexpr float defaultTimeout = 6.0f;
    std::mutex timeoutMutex_;
    QHash<AXUIElement, float> timeouts_;
    SceneModel& scene_;
    FaultInjector& faults_;
    OutsideWorld& outside_;
    QList<std::weak_ptr<AXObserver>> observers_;
    PartLifetime lifetime_; // what calls posted to the main thread check
};

} // namespace platform::sim
