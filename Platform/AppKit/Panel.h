#pragma once

// A panel (NSPanel): an auxiliary window that floats when asked to, can become key only when needed, never
// becomes main, and is not released when closed.

#include "Platform/AppKit/Window.h"

namespace platform {

class Panel : public Window {
    Q_OBJECT
public:
    Panel();
    Panel(const QRectF& contentRect, StyleMask style, BackingStoreType backing = BackingStoreType::Buffered,
        bool defer = true);

    bool isFloatingPanel() const { return floating_; }
    // A floating panel sits at the floating level.
    void setFloatingPanel(bool on);
    bool becomesKeyOnlyIfNeeded() const { return keyOnlyIfNeeded_; }
    void setBecomesKeyOnlyIfNeeded(bool on) { keyOnlyIfNeeded_ = on; }
    bool worksWhenModal() const { return worksWhenModal_; }
    void setWorksWhenModal(bool on) { worksWhenModal_ = on; }
    bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
    void setHidesOnDeactivate(bool on) { hidesOnDeactivate_ = on; }

    bool canBecomeMainWindow() const override { return false; }

private:
    bool floating_ = false;
    bool keyOnlyIfNeeded_ = false;
    bool worksWhenModal_ = false;
    bool hidesOnDeactivate_ = true;
};

} // namespace platform
