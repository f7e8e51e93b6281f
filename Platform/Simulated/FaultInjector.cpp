/*
 * Keeps injected Accessibility faults in the order they were added and answers the simulated
 * platform calls with them. faultFor walks the error and delay injections, valueFor looks up
 * substituted attribute values, and hitTestFault hands out the one hit-test error. A counted
 * injection is used up as calls match it. clearInjections drops all three kinds.
 */
#include "Platform/Simulated/FaultInjector.h"

#include "Platform/Foundation/RunLoop.h"

#include <QThread>

namespace platform::sim {

void FaultInjector::injectError(const AXUIElement& element, const QString& attribute, AXError error, int times)
{
    // The delay starts at zero, so faultFor answers `error` at this entry's first match.
    injections_.append({ element, attribute, error, 0, times });
}

void FaultInjector::injectHitTestError(AXError error, int times)
{
    hitTestError_ = error;
    hitTestErrorTimes_ = times;
}

void FaultInjector::injectDelay(const AXUIElement& element, const QString& attribute, double seconds)
{
    // A count of -1 makes the delay apply to every matching call. Success as the error marks the
    // entry as a delay only.
    injections_.append({ element, attribute, AXError::Success, seconds, -1 });
}

void FaultInjector::injectValue(const AXUIElement& element, const QString& attribute, const QVariant& value)
{
    values_.append({ { element, attribute }, value });
}

std::optional<QVariant> FaultInjector::valueFor(const AXUIElement& element, const QString& attribute) const
{
    // The search runs in insertion order, so with two values for the same element and attribute
    // the first one injected wins.
    for (const auto& [key, value] : values_) {
        if (key.first == element && key.second == attribute) {
            return value;
        }
    }
    return std::nullopt;
}

void FaultInjector::clearInjections()
{
    injections_.clear();
    values_.clear();
    hitTestError_.reset();
}

AXError FaultInjector::faultFor(const AXUIElement& element, const QString& attribute, float timeout)
{
    for (qsizetype i = 0; i < injections_.size(); ++i) {
        Injection& injection = injections_[i];
        const bool elementMatches = injection.element.isNull() || injection.element == element;
        const bool attributeMatches = injection.attribute.isEmpty() || injection.attribute == attribute;
        // A counted injection that reaches zero stays in the list but is skipped from then on.
        if (!elementMatches || !attributeMatches || injection.times == 0) {
            continue;
        }
        if (injection.times > 0) {
            --injection.times;
        }
        // A delay does not end the search. After it, the loop goes on, so a later error injection
        // can still answer the same call. Example: a delay of 0.5 with a timeout of 1 adds 0.5 to
        // blockedSeconds_ and continues. A delay of 3 fails at once with CannotComplete and adds
        // nothing.
        if (injection.delay > 0) {
            if (injection.delay > timeout) {
                return AXError::CannotComplete;
            }
            blockedSeconds_ += injection.delay;
            // On the manual clock the delay is only added up. Otherwise the calling thread sleeps,
            // 0.5 seconds as 500 ms.
            if (!RunLoop::main().isManual()) {
                QThread::msleep(ulong(injection.delay * 1000));
            }
            continue;
        }
        return injection.error;
    }
    return AXError::Success;
}

std::optional<AXError> FaultInjector::hitTestFault()
{
    // A negative count never reaches zero, so such an error answers every hit test until it is
    // cleared.
    if (!hitTestError_ || hitTestErrorTimes_ == 0) {
        return std::nullopt;
    }
    if (hitTestErrorTimes_ > 0) {
        --hitTestErrorTimes_;
    }
    return hitTestError_;
}

} // namespace platform::sim
