#pragma once

// One window of another running application, seen through Accessibility: its title, icon, capabilities and
// screenshot, and the operations on it (quit, close, minimise, full screen, bring to front).
// Shared ownership: held as std::shared_ptr (by its application model's list, the panel, pending blocks);
// it holds its ApplicationModel weakly (std::weak_ptr). A QObject only so that notifications can name it.
// Main thread only; the screenshot's capture work receives values, never the model.

#include "App/AXElementWrapper.h"
#include "Main/DisplayManager/ApplicationWindowNotificationType.h"
#include "Main/DisplayManager/OperateButtonType.h"
#include "Main/DisplayManager/WindowDisplayMode.h"

#include "Platform/AppKit/Image.h"
#include "Platform/Desktop/AXObserver.h"
#include "Platform/Desktop/WindowImage.h"

#include <QImage>
#include <QObject>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class ApplicationModel;

class ApplicationWindowModel : public QObject, public std::enable_shared_from_this<ApplicationWindowModel> {
    Q_OBJECT
public:
    using NotificationHandler
        = std::function<void(const std::shared_ptr<ApplicationWindowModel>&, ApplicationWindowNotificationType)>;
    using ScreenshotCompletion = std::function<void(const std::optional<platform::Image>&)>;

    // The model of one window element; installs the window's observer when the element has a window-server id.
    static std::shared_ptr<ApplicationWindowModel> create(
        const std::shared_ptr<ApplicationModel>& app, const platform::AXUIElement& element);
    // The same with the element's window-server id already read.
    static std::shared_ptr<ApplicationWindowModel> create(
        const std::shared_ptr<ApplicationModel>& app, const platform::AXUIElement& element, quint32 windowID);
    ~ApplicationWindowModel() override;

    std::shared_ptr<ApplicationModel> app() const { return app_.lock(); }
    const NotificationHandler& notificationHandler() const { return notificationHandler_; }
    void setNotificationHandler(NotificationHandler handler) { notificationHandler_ = std::move(handler); }
    bool isOnscreen() const { return isOnscreen_; }
    const AXElementWrapper& elementWrapper() const { return elementWrapper_; }
    const platform::AXObserverRef& observer() const { return observer_; }
    // The window element, the one the wrapper reads.
    const platform::AXUIElement& element() const { return elementWrapper_.element(); }

    // "AXTitle" when not empty, else the application's localised name, else empty.
    QString title() const;
    // The application's first enabled menu item with that shortcut; nothing without the application or its
    // element.
    std::optional<platform::AXUIElement> menuItem(qint64 modifiers, const QString& cmdChar) const;
    // A full-screen button, else an enabled Control-Command-F menu item of the application.
    bool canFullScreen() const;
    // A close button, else an enabled Command-W menu item of the application.
    bool canClose() const;
    // The application's icon as a 128 x 128 point image; an empty image when there is none.
    platform::Image icon() const;

    // Captures the window for a preview of `size` points on a screen of that backing scale. Returns at once; the
    // completion runs later on the main queue with the image or nothing, or at once with nothing for an empty
    // preview or window size. Pictures that come back together are handed out a few per turn of the main loop.
    void screenshot(const QSizeF& size, double backingScale, ScreenshotCompletion completion);
    // The same at the main screen's backing scale.
    void screenshot(const QSizeF& size, ScreenshotCompletion completion);

    void operate(OperateButtonType type);
    // The same by raw value, for callers that name the operation at run time; values outside 0 to 4 do nothing.
    Q_INVOKABLE void operateWithType(qint64 type);
    void terminateApp();
    void closeWindow();
    void activate();

    void addObserver();
    void removeObserver();

    // The window-server id of the element; 0 when the read fails or it is no window.
    static quint32 windowID(const platform::AXUIElement& element);
    // The window's id as read when the model was made: an element keeps its window for life, and the
    // application model compares ids of all its windows on every refresh.
    quint32 windowID() const { return windowID_; }
    // The model's description in log lines.
    QString description() const;

    // Screenshot geometry, also used by the capture benchmark.
    // Size of the screenshot in points: the preview size for fill and stretch, the window's aspect fitted
    // into the preview for the fit modes (equal ratios take the height branch).
    static QSizeF screenshotSize(const QSizeF& windowSize, const QSizeF& previewSize, WindowDisplayMode mode);
    // The centre of the image cut to the ratio width / height; null for an empty image or a ratio not above 0.
    static QImage cropImage(const QImage& image, double aspectRatio);
    // The pixels asked of the window server for a window of `windowSize` points shown at `targetSize` points:
    // enough on both axes of the part shown (the centre cut for fill), never more than the backing scale gives.
    static QSize captureSize(
        const QSizeF& windowSize, WindowDisplayMode mode, const QSizeF& targetSize, double backingScale);
    // The pixels a preview keeps of a capture: cropped to the target's ratio for fill, then scaled down
    // smoothly to at most the target size times the backing scale; never scaled up.
    static QImage previewPixels(
        const QImage& capture, WindowDisplayMode mode, const QSizeF& targetSize, double backingScale);
    // The same from the window server's capture, reading its pixels in place; what the capture work runs.
    static QImage previewPixels(
        const platform::WindowImage& capture, WindowDisplayMode mode, const QSizeF& targetSize, double backingScale);

private:
    ApplicationWindowModel(
        const std::shared_ptr<ApplicationModel>& app, const platform::AXUIElement& element, quint32 windowID);
    static void windowObserverCallback(platform::AXObserver& observer, const platform::AXUIElement& element,
        const QString& notification, void* refcon);
    void toggle(const QString& attribute);
    bool can(const QString& button, qint64 modifiers, const QString& cmdChar) const;
    // The icon brought down to `side` pixels, once per icon (main thread).
    static QImage scaledIcon(const QImage& icon, int side);

    std::weak_ptr<ApplicationModel> app_;
    NotificationHandler notificationHandler_;
    bool isOnscreen_ = true;
    AXElementWrapper elementWrapper_;
    platform::AXObserverRef observer_;
    quint32 windowID_ = 0;
};
