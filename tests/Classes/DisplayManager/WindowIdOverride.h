/*
 * Wraps the Accessibility that is shared when it is built, stands in for it until destroyed, and
 * passes every call through to it except getWindow for elements listed by withoutWindowId. The
 * wrapped instance is held by reference and put back by the destructor, so nested overrides must
 * end in the reverse order they began, and the wrapped one must outlive this.
 */
#pragma once

// Accessibility as installed, except that chosen elements have no window-server id (0), as for an element that
// the window server does not know as a window. Installs itself for its lifetime.

#include "Platform/Desktop/Accessibility.h"

#include <QSet>

class WindowIdOverride final : public platform::Accessibility {
public:
    // base_ is bound before install runs, so it refers to the previous instance rather than to
    // this one, and forwarded calls cannot loop back here.
    WindowIdOverride()
        : base_(platform::Accessibility::shared())
    {
        platform::Accessibility::install(this);
    }
    // Reinstalls the captured instance unconditionally, replacing whatever is installed at that
    // moment.
    ~WindowIdOverride() override { platform::Accessibility::install(&base_); }

    // Inserting an element twice has no further effect, and nothing here removes an element during
    // the override's lifetime.
    void withoutWindowId(const platform::AXUIElement& element) { zero_.insert(element); }

    platform::AXError getWindow(const platform::AXUIElement& element, quint32* windowID) override
    {
        // Unlisted elements get the wrapped result, errors included.
        if (!zero_.contains(element))
            return base_.getWindow(element, windowID);
        // A null out-pointer is allowed: the call still reports Success.
        if (windowID)
            *windowID = 0;
        return platform::AXError::Success;
    }

    // Every remaining method forwards its arguments unchanged to the wrapped instance.
    bool isProcessTrusted() override { return base_.isProcessTrusted(); }
    bool isProcessTrustedWithOptions(bool prompt) override { return base_.isProcessTrustedWithOptions(prompt); }
    platform::AXUIElement createSystemWide() override { return base_.createSystemWide(); }
    platform::AXUIElement createApplication(qint64 pid) override { return base_.createApplication(pid); }
    platform::AXError copyElementAtPosition(
        const platform::AXUIElement& e, float x, float y, platform::AXUIElement* out) override
    {
        return base_.copyElementAtPosition(e, x, y, out);
    }
    platform::AXError copyAttributeValue(const platform::AXUIElement& e, const QString& a, QVariant* v) override
    {
        return base_.copyAttributeValue(e, a, v);
    }
    platform::AXError copyAttributeNames(const platform::AXUIElement& e, QStringList* names) override
    {
        return base_.copyAttributeNames(e, names);
    }
    platform::AXError isAttributeSettable(const platform::AXUIElement& e, const QString& a, bool* s) override
    {
        return base_.isAttributeSettable(e, a, s);
    }
    platform::AXError setAttributeValue(const platform::AXUIElement& e, const QString& a, const QVariant& v) override
    {
        return base_.setAttributeValue(e, a, v);
    }
    platform::AXError copyActionNames(const platform::AXUIElement& e, QStringList* names) override
    {
        return base_.copyActionNames(e, names);
    }
    platform::AXError performAction(const platform::AXUIElement& e, const QString& action) override
    {
        return base_.performAction(e, action);
    }
    platform::AXError getPid(const platform::AXUIElement& e, qint64* pid) override { return base_.getPid(e, pid); }
    platform::AXError setMessagingTimeout(const platform::AXUIElement& e, float seconds) override
    {
        return base_.setMessagingTimeout(e, seconds);
    }
    platform::AXError observerCreate(
        qint64 pid, platform::AXObserver::Callback callback, platform::AXObserverRef* out) override
    {
        // The callback is taken by value, so it is moved on rather than copied.
        return base_.observerCreate(pid, std::move(callback), out);
    }
    platform::AXError observerAddNotification(
        const platform::AXObserverRef& o, const platform::AXUIElement& e, const QString& n, void* refcon) override
    {
        return base_.observerAddNotification(o, e, n, refcon);
    }
    platform::AXError observerRemoveNotification(
        const platform::AXObserverRef& o, const platform::AXUIElement& e, const QString& n) override
    {
        return base_.observerRemoveNotification(o, e, n);
    }

private:
    platform::Accessibility& base_;
    // Compared by AXUIElement equality; getWindow consults it on every call.
    QSet<platform::AXUIElement> zero_;
};
