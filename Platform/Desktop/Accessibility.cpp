#include "Platform/Desktop/Accessibility.h"

#include "Platform/Desktop/ServiceSlot.h"

namespace platform {

namespace {

// Without a desktop behind it, Accessibility behaves as for an untrusted process.
class DisabledAccessibility final : public Accessibility {
public:
    bool isProcessTrusted() override { return false; }
    AXUIElement createSystemWide() override { return AXUIElement(0, 1); }
    AXUIElement createApplication(qint64 pid) override { return AXUIElement(pid, 2); }
    AXError copyElementAtPosition(const AXUIElement&, float, float, AXUIElement*) override
    {
        return AXError::APIDisabled;
    }
    AXError copyAttributeValue(const AXUIElement&, const QString&, QVariant*) override { return AXError::APIDisabled; }
    AXError copyAttributeNames(const AXUIElement&, QStringList*) override { return AXError::APIDisabled; }
    AXError isAttributeSettable(const AXUIElement&, const QString&, bool*) override { return AXError::APIDisabled; }
    AXError setAttributeValue(const AXUIElement&, const QString&, const QVariant&) override
    {
        return AXError::APIDisabled;
    }
    AXError copyActionNames(const AXUIElement&, QStringList*) override { return AXError::APIDisabled; }
    AXError performAction(const AXUIElement&, const QString&) override { return AXError::APIDisabled; }
    AXError getPid(const AXUIElement& element, qint64* pid) override
    {
        if (pid) {
            *pid = element.pid();
        }
        return AXError::Success;
    }
    AXError getWindow(const AXUIElement&, quint32*) override { return AXError::APIDisabled; }
    AXError setMessagingTimeout(const AXUIElement&, float) override { return AXError::Success; }
    AXError observerCreate(qint64, AXObserver::Callback, AXObserverRef*) override { return AXError::APIDisabled; }
};

} // namespace

Accessibility& Accessibility::shared()
{
    if (auto* accessibility = ServiceSlot<Accessibility>::get()) {
        return *accessibility;
    }
    static DisabledAccessibility fallback;
    return fallback;
}

void Accessibility::install(Accessibility* accessibility)
{
    ServiceSlot<Accessibility>::set(accessibility);
}

AXError Accessibility::observerAddNotification(
    const AXObserverRef& observer, const AXUIElement& element, const QString& notification, void* refcon)
{
    if (!observer) {
        return AXError::InvalidUIElementObserver;
    }
    return observer->addNotification(element, notification, refcon);
}

AXError Accessibility::observerRemoveNotification(
    const AXObserverRef& observer, const AXUIElement& element, const QString& notification)
{
    if (!observer) {
        return AXError::InvalidUIElementObserver;
    }
    return observer->removeNotification(element, notification);
}

} // namespace platform
