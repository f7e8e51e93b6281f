#pragma once

// A top-level window (NSWindow) on a QWidget. Its frame is in screen coordinates (origin at the bottom left
// of the primary screen, y up) and is mapped onto Qt geometry through ScreenCoordinates only. A window holds
// a content view (and optionally its controller), draws its background and title bar, keeps its level, key
// state, full-screen state and child windows, and routes the events the application hands it.
// Ownership: the creator owns a window, or its window controller does; a window released when closed and
// owned by no controller destroys itself (later, on the main loop). Weak references: QPointer<Window>.

#include "Platform/AppKit/Appearance.h"
#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/Responder.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/AppKit/WindowAnimator.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace platform {

class View;
class ViewController;
class WindowController;
class WindowDelegate;

// NSWindow.StyleMask
using StyleMask = quint64;
namespace WindowStyle {
constexpr StyleMask borderless = 0;
constexpr StyleMask titled = 0x1;
constexpr StyleMask closable = 0x2;
constexpr StyleMask miniaturizable = 0x4;
constexpr StyleMask resizable = 0x8;
constexpr StyleMask utilityWindow = 0x10;
constexpr StyleMask docModalWindow = 0x40;
constexpr StyleMask nonactivatingPanel = 0x80;
constexpr StyleMask unifiedTitleAndToolbar = 0x1000;
constexpr StyleMask hudWindow = 0x2000;
constexpr StyleMask fullScreen = 0x4000;
constexpr StyleMask fullSizeContentView = 0x8000;
} // namespace WindowStyle

// NSWindow.Level
namespace WindowLevel {
constexpr int normal = 0;
constexpr int floating = 3;
constexpr int modalPanel = 8;
constexpr int mainMenu = 24;
constexpr int status = 25;
constexpr int popUpMenu = 101;
constexpr int screenSaver = 1000;
} // namespace WindowLevel

namespace WindowNotifications {
inline const QString didBecomeKey = QStringLiteral("NSWindowDidBecomeKeyNotification");
inline const QString didResignKey = QStringLiteral("NSWindowDidResignKeyNotification");
inline const QString didBecomeMain = QStringLiteral("NSWindowDidBecomeMainNotification");
inline const QString didResignMain = QStringLiteral("NSWindowDidResignMainNotification");
inline const QString willClose = QStringLiteral("NSWindowWillCloseNotification");
inline const QString didMove = QStringLiteral("NSWindowDidMoveNotification");
inline const QString didResize = QStringLiteral("NSWindowDidResizeNotification");
inline const QString willMiniaturize = QStringLiteral("NSWindowWillMiniaturizeNotification");
inline const QString didMiniaturize = QStringLiteral("NSWindowDidMiniaturizeNotification");
inline const QString didDeminiaturize = QStringLiteral("NSWindowDidDeminiaturizeNotification");
inline const QString willEnterFullScreen = QStringLiteral("NSWindowWillEnterFullScreenNotification");
inline const QString didEnterFullScreen = QStringLiteral("NSWindowDidEnterFullScreenNotification");
inline const QString willExitFullScreen = QStringLiteral("NSWindowWillExitFullScreenNotification");
inline const QString didExitFullScreen = QStringLiteral("NSWindowDidExitFullScreenNotification");
inline const QString didChangeOcclusionState = QStringLiteral("NSWindowDidChangeOcclusionStateNotification");
} // namespace WindowNotifications

class Window : public QWidget, public Responder {
    Q_OBJECT
public:
    enum class BackingStoreType { Retained = 0, Nonretained = 1, Buffered = 2 };
    enum class ButtonType { Close = 0, Miniaturize = 1, Zoom = 2 };
    enum class OrderingMode { Below = -1, Out = 0, Above = 1 };
    enum class TitleVisibility { Visible = 0, Hidden = 1 };

    // A titled, closable, miniaturizable, resizable window with a zero content rectangle.
    Window();
    Window(const QRectF& contentRect, StyleMask style, BackingStoreType backing = BackingStoreType::Buffered,
        bool defer = true);
    ~Window() override;

    QObject* responderObject() override { return this; }
    // The window controller, else the application.
    Responder* nextResponder() const override;

    // Identity for the window list.
    int windowNumber() const { return number_; }

    // Frame, in screen coordinates.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame, bool display);
    void setFrame(const QRectF& frame, bool display, bool animate);
    void setFrameOrigin(const QPointF& origin);
    void setFrameTopLeftPoint(const QPointF& point);
    void setContentSize(const QSizeF& size);
    QRectF contentRectForFrameRect(const QRectF& frame) const;
    QRectF frameRectForContentRect(const QRectF& content) const;
    // Puts the window a little above the middle of its screen.
    void center();
    // The screen holding most of the window; none when it is on no screen.
    std::optional<Screen> screen() const;
    double backingScaleFactor() const;

    // Style
    StyleMask styleMask() const { return style_; }
    void setStyleMask(StyleMask style);
    int level() const { return level_; }
    void setLevel(int level);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& color);
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);
    // Changes made through the animator run as animations (see AnimationContext).
    WindowAnimator animator() { return WindowAnimator(this); }
    bool hasShadow() const { return shadow_; }
    void setHasShadow(bool on) { shadow_ = on; }
    bool isMovable() const { return movable_; }
    void setMovable(bool on) { movable_ = on; }
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool on) { movableByBackground_ = on; }
    QString title() const { return title_; }
    void setTitle(const QString& title);
    bool titlebarAppearsTransparent() const { return transparentTitlebar_; }
    void setTitlebarAppearsTransparent(bool on);
    TitleVisibility titleVisibility() const { return titleVisibility_; }
    void setTitleVisibility(TitleVisibility visibility);
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    void setIgnoresMouseEvents(bool on) { ignoresMouse_ = on; }
    // Height of the title bar (0 without one, or when the content reaches under it).
    double titlebarHeight() const;
    // A standard button; null when the window has none of that type (untitled windows have none).
    View* standardWindowButton(ButtonType type) const;

    bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
    void setReleasedWhenClosed(bool on) { releasedWhenClosed_ = on; }

    // Key and main state
    virtual bool canBecomeKeyWindow() const;
    virtual bool canBecomeMainWindow() const;
    bool isKeyWindow() const;
    bool isMainWindow() const;
    void makeKeyWindow();
    void makeMainWindow();
    Q_INVOKABLE void makeKeyAndOrderFront(QObject* sender = nullptr);
    virtual void becomeKeyWindow();
    virtual void resignKeyWindow();

    // Full screen (style bit 0x4000)
    bool isFullScreen() const { return (style_ & WindowStyle::fullScreen) != 0; }
    Q_INVOKABLE void toggleFullScreen(QObject* sender = nullptr);

    // Closing and miniaturising
    Q_INVOKABLE void performClose(QObject* sender = nullptr);
    Q_INVOKABLE void performMiniaturize(QObject* sender = nullptr);
    Q_INVOKABLE void performZoom(QObject* sender = nullptr);
    void miniaturize(QObject* sender = nullptr);
    void deminiaturize(QObject* sender = nullptr);
    bool isMiniaturized() const { return miniaturized_; }
    void close();

    // Child windows sit directly above or below their parent and move with it.
    void addChildWindow(Window* child, OrderingMode place);
    void removeChildWindow(Window* child);
    QList<Window*> childWindows() const;
    Window* parentWindow() const { return parent_.data(); }
    // Where this window stands next to its parent: above or below.
    OrderingMode orderingInParent() const { return placeInParent_; }

    // Ordering
    Q_INVOKABLE void orderFront(QObject* sender = nullptr);
    void orderFrontRegardless();
    Q_INVOKABLE void orderBack(QObject* sender = nullptr);
    Q_INVOKABLE void orderOut(QObject* sender = nullptr);
    // On screen: ordered in and not miniaturised.
    bool isVisible() const { return visible_ && !miniaturized_; }
    bool isOnActiveSpace() const { return true; }

    // Content
    View* contentView() const;
    // The window adopts the view; an earlier content view is destroyed unless a view controller holds it.
    void setContentView(View* view);
    ViewController* contentViewController() const;
    // The controller's view becomes the content view and the window takes that view's size.
    void setContentViewController(ViewController* controller);
    WindowController* windowController() const;
    WindowDelegate* delegate() const { return delegate_; }
    void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

    // Appearance
    Appearance appearance() const { return appearance_; }
    void setAppearance(const Appearance& appearance);
    Appearance effectiveAppearance() const;
    void effectiveAppearanceDidChange();

    // Conversions between the window's base coordinates (origin at its bottom left) and the screen.
    QPointF convertPointToScreen(const QPointF& point) const;
    QPointF convertPointFromScreen(const QPointF& point) const;
    QRectF convertRectToScreen(const QRectF& rect) const;
    QRectF convertRectFromScreen(const QRectF& rect) const;
    QPointF mouseLocationOutsideOfEventStream() const;

    // Responders
    Responder* firstResponder() const;
    bool makeFirstResponder(Responder* responder);
    // Routes an event with this window set: pointer presses to the view under the pointer (and its gesture
    // recognisers), drags and releases to the view that took the press, wheels to the view under the pointer,
    // keys to the first responder.
    void sendEvent(const Event& event);

    // Drawing
    void display();
    void displayIfNeeded();
    void layoutIfNeeded();
    // The window as the desktop shows it (background, title bar, content), at `scale` pixels per point, with
    // its alpha applied.
    QImage snapshot(double scale = 1.0);

signals:
    void frameChanged(const QRectF& frame);
    void orderingChanged();
    void titleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class WindowController;
    friend class Application;
    void build(const QRectF& contentRect);
    void updateQtGeometry();
    void layoutFrameViews();
    void rebuildTitlebar();
    void redrawTitlebar();
    void postNotification(const QString& name);
    View* viewUnder(const QPointF& windowPoint) const;
    void moveChildren(const QPointF& delta);

    int number_ = 0;
    quint64 orderStamp_ = 0;
    QRectF frame_;
    StyleMask style_ = WindowStyle::borderless;
    int level_ = WindowLevel::normal;
    bool opaque_ = true;
    Color background_;
    double alpha_ = 1.0;
    bool shadow_ = true;
    bool movable_ = true;
    bool movableByBackground_ = false;
    QString title_;
    bool transparentTitlebar_ = false;
    TitleVisibility titleVisibility_ = TitleVisibility::Visible;
    bool ignoresMouse_ = false;
    bool releasedWhenClosed_ = true;
    bool visible_ = false;
    bool miniaturized_ = false;
    QRectF frameBeforeFullScreen_;
    QPointer<View> content_;
    QPointer<View> titlebar_;
    QPointer<View> buttons_[3];
    QPointer<ViewController> contentController_;
    QPointer<WindowController> windowController_;
    WindowDelegate* delegate_ = nullptr;
    QPointer<Window> parent_;
    OrderingMode placeInParent_ = OrderingMode::Above;
    QList<QPointer<Window>> children_;
    Appearance appearance_;
    Responder* firstResponder_ = nullptr;
    QPointer<QObject> firstResponderObject_;
    QPointer<View> pressedView_;
    bool draggingWindow_ = false;
    bool ignoreRelease_ = false; // the press only made the window key
    QPointF dragStart_; // screen point of the press that drags the window
    QPointF dragOrigin_;
    QList<QPointer<QObject>> pressRecognizers_;
    RetiredObjects retiredViews_ { RetiredObjects::viewRule() };
};

} // namespace platform
