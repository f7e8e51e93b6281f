#pragma once

// A region of a view that reports the pointer entering, leaving and moving inside it (NSTrackingArea) to its
// owner, a responder held weakly. Shared objects (std::shared_ptr).

#include <QPointer>
#include <QRectF>
#include <QVariantMap>

#include <memory>

namespace platform {

class Responder;
class View;

namespace TrackingOptions {
constexpr unsigned mouseEnteredAndExited = 0x01;
constexpr unsigned mouseMoved = 0x02;
constexpr unsigned cursorUpdate = 0x04;
constexpr unsigned activeWhenFirstResponder = 0x10;
constexpr unsigned activeInKeyWindow = 0x20;
constexpr unsigned activeInActiveApp = 0x40;
constexpr unsigned activeAlways = 0x80;
constexpr unsigned assumeInside = 0x100;
constexpr unsigned inVisibleRect = 0x200;
constexpr unsigned enabledDuringMouseDrag = 0x400;
} // namespace TrackingOptions

class TrackingArea {
public:
    static std::shared_ptr<TrackingArea> make(
        const QRectF& rect, unsigned options, Responder* owner, const QVariantMap& userInfo = {});

    QRectF rect() const { return rect_; }
    unsigned options() const { return options_; }
    // The owner, or null once it is gone.
    Responder* owner() const;
    const QVariantMap& userInfo() const { return userInfo_; }
    // The view the area is added to; null when none.
    View* view() const;

    // Whether the pointer was inside at the last update.
    bool isInside() const { return inside_; }

private:
    TrackingArea() = default;
    friend class View;
    friend class Application;
    QRectF rect_;
    unsigned options_ = 0;
    Responder* owner_ = nullptr;
    QPointer<QObject> ownerObject_;
    QVariantMap userInfo_;
    QPointer<View> view_;
    bool inside_ = false;
};

} // namespace platform
