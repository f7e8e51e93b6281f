#pragma once

// The Accessibility interface (AXUIElement, AXObserver, AXIsProcessTrusted and the private window-id call).
// Attribute values are QVariants: QString, bool, qint64, double, QPointF (point), QSizeF (size), QRectF, QUrl,
// AXUIElement, and QVariantList (of AXUIElement for element lists). Positions are top-left-origin points.
// Every call answers with the platform's error codes; nothing throws.

#include "Platform/Desktop/AXError.h"
#include "Platform/Desktop/AXObserver.h"
#include "Platform/Desktop/AXUIElement.h"

#include <QStringList>
#include <QVariant>

namespace platform {

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // The installed backend; a backend that answers every call with APIDisabled when none is installed.
    static Accessibility& shared();
    static void install(Accessibility* accessibility);

    // AXIsProcessTrusted / AXIsProcessTrustedWithOptions (the prompt is recorded by the simulation).
    virtual bool isProcessTrusted() = 0;
    virtual bool isProcessTrustedWithOptions(bool prompt) { return isProcessTrusted(); }

    virtual AXUIElement createSystemWide() = 0;
    virtual AXUIElement createApplication(qint64 pid) = 0;

    // AXUIElementCopyElementAtPosition: the system-wide element searches everything, an application element
    // only that application's elements.
    virtual AXError copyElementAtPosition(const AXUIElement& element, float x, float y, AXUIElement* out) = 0;
    virtual AXError copyAttributeValue(const AXUIElement& element, const QString& attribute, QVariant* value) = 0;
    virtual AXError copyAttributeNames(const AXUIElement& element, QStringList* names) = 0;
    virtual AXError isAttributeSettable(const AXUIElement& element, const QString& attribute, bool* settable) = 0;
    virtual AXError setAttributeValue(const AXUIElement& element, const QString& attribute, const QVariant& value) = 0;
    virtual AXError copyActionNames(const AXUIElement& element, QStringList* names) = 0;
    virtual AXError performAction(const AXUIElement& element, const QString& action) = 0;
    virtual AXError getPid(const AXUIElement& element, qint64* pid) = 0;
    // _AXUIElementGetWindow: the window-server id of a window element; 0 when it is no window.
    virtual AXError getWindow(const AXUIElement& element, quint32* windowID) = 0;
    // AXUIElementSetMessagingTimeout: seconds a call may wait for a busy application (0: the default).
    virtual AXError setMessagingTimeout(const AXUIElement& element, float seconds) = 0;

    // AXObserverCreate; add and remove notifications go through the observer, the run-loop source through
    // AXObserver::scheduleOnMainRunLoop.
    virtual AXError observerCreate(qint64 pid, AXObserver::Callback callback, AXObserverRef* out) = 0;
    virtual AXError observerAddNotification(
        const AXObserverRef& observer, const AXUIElement& element, const QString& notification, void* refcon);
    virtual AXError observerRemoveNotification(
        const AXObserverRef& observer, const AXUIElement& element, const QString& notification);
};

} // namespace platform
