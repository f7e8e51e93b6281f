#pragma once

// Fault injection and call counters of the simulated desktop: Accessibility errors, delays and odd values per
// element and attribute, hit-test errors, and how many times each platform function was called. Main thread only,
// but for the counters, which the window server bumps on the thread of each capture.

#include "Platform/Desktop/AXError.h"
#include "Platform/Desktop/AXUIElement.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform::sim {

class FaultInjector {
public:
    // The call on that element (null: any) for that attribute or action (empty: any) answers `error`;
    // `times` < 0 for good, else that many calls.
    void injectError(const AXUIElement& element, const QString& attribute, AXError error, int times = -1);
    // The hit test answers `error`.
    void injectHitTestError(AXError error, int times = -1);
    // The call takes `seconds`: beyond the messaging timeout it fails with CannotComplete; otherwise the time is
    // added to blockedSeconds() (manual clock) or really waited (system clock).
    void injectDelay(const AXUIElement& element, const QString& attribute, double seconds);
    // A read of an attribute the element has answers `value` instead, as another application may (a number far
    // out of range, a value of another type).
    void injectValue(const AXUIElement& element, const QString& attribute, const QVariant& value);
    void clearInjections();
    double blockedSeconds() const { return blockedSeconds_; }

    // The fault for this call, if any; Success otherwise.
    AXError faultFor(const AXUIElement& element, const QString& attribute, float timeout);
    // The injected value of that element's attribute, if any.
    std::optional<QVariant> valueFor(const AXUIElement& element, const QString& attribute) const;
    // The hit test's injected error, if one is due (it is used up).
    std::optional<AXError> hitTestFault();

    // Calls per operation, by platform function name (for example "AXUIElementCopyAttributeValue",
    // "AXUIElementCopyAttributeValue:AXWindows", "CGWindowListCopyWindowInfo").
    // Any thread: the window server counts captures where they are made.
    void count(const QString& operation)
    {
        QMutexLocker lock(&countersMutex_);
        ++counters_[operation];
    }
    int callCount(const QString& operation) const
    {
        QMutexLocker lock(&countersMutex_);
        return counters_.value(operation);
    }
    void resetCounters()
    {
        QMutexLocker lock(&countersMutex_);
        counters_.clear();
    }

private:
    struct Injection {
        AXUIElement element;
        QString attribute;
        AXError error = AXError::Success;
        double delay = 0;
        int times = -1;
    };
    QList<Injection> injections_;
    QList<std::pair<std::pair<AXUIElement, QString>, QVariant>> values_;
    std::optional<AXError> hitTestError_;
    int hitTestErrorTimes_ = 0;
    double blockedSeconds_ = 0;
    mutable QMutex countersMutex_;
    QHash<QString, int> counters_;
};

} // namespace platform::sim
