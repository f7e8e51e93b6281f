#include "Platform/AppKit/Window.h"

#include "Platform/AppKit/AnimationContext.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/GestureRecognizer.h"
#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/OnScreenWindow.h"
#include "Platform/AppKit/ScreenCoordinates.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/ViewController.h"
#include "Platform/AppKit/WindowButton.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/AppKit/WindowDelegate.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>

namespace platform {

namespace {
constexpr double kTitlebarHeight = 28.0;
constexpr double kButtonSize = 14.0;

// The title bar lies over the content (which reaches under it in a full-size content view): its material,
// unless it is transparent, and the title, unless that is hidden.
class TitlebarView : public View {
public:
    using View::View;

protected:
    void draw(const QRectF&) override
    {
        const Window* host = window();
        GraphicsContext* context = GraphicsContext::current();
        if (!host || !context || host->isFullScreen()) {
            return;
        }
        const bool dark = effectiveAppearance().isDark();
        context->drawUpright(bounds(), [&](QPainter& painter, const QRectF& bar) {
            if (!host->titlebarAppearsTransparent()) {
                painter.fillRect(bar, dark ? QColor(56, 56, 56) : QColor(232, 232, 232));
            }
            if (host->titleVisibility() == Window::TitleVisibility::Visible && !host->title().isEmpty()) {
                // The platform's window title: the bold system font of 13 points.
                painter.setFont(Font::boldSystemFont(Font::systemFontSize()).qFont());
                painter.setPen(dark ? QColor(230, 230, 230) : QColor(40, 40, 40));
                painter.drawText(bar, Qt::AlignCenter | Qt::TextSingleLine, host->title());
            }
        });
    }
};
} // namespace

Window::Window()
    : Window(
        QRectF(), WindowStyle::titled | WindowStyle::closable | WindowStyle::miniaturizable | WindowStyle::resizable)
{
}

Window::Window(const QRectF& contentRect, StyleMask style, BackingStoreType, bool)
    : QWidget(nullptr)
    , style_(style)
{
    static int nextNumber = 0;
    number_ = ++nextNumber;
    setWindowFlag(Qt::FramelessWindowHint, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setMouseTracking(true);
    build(contentRect);
    Application::shared().registerWindow(this);
}

Window::~Window()
{
    Application::shared().unregisterWindow(this);
    if (parent_) {
        parent_->children_.removeAll(this);
    }
    // Child windows leave the screen with their parent, as they do when it is ordered out or closed.
    for (const auto& child : children_) {
        if (child) {
            child->parent_ = nullptr;
            child->orderOut();
        }
    }
}

void Window::build(const QRectF& contentRect)
{
    frame_ = frameRectForContentRect(contentRect);
    auto* content = new View();
    content->setParent(this);
    content->setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
    content_ = content;
    content->QWidget::show();
    rebuildTitlebar();
    updateQtGeometry();
    layoutFrameViews();
}

Responder* Window::nextResponder() const
{
    if (Responder* explicitNext = Responder::nextResponder()) {
        return explicitNext;
    }
    if (windowController_) {
        return windowController_.data();
    }
    return &Application::shared();
}

// Geometry ---------------------------------------------------------------------------------------------------

double Window::titlebarHeight() const
{
    if (!(style_ & WindowStyle::titled) || (style_ & WindowStyle::fullSizeContentView) || isFullScreen()) {
        return 0.0;
    }
    return kTitlebarHeight;
}

QRectF Window::contentRectForFrameRect(const QRectF& frame) const
{
    return frame.adjusted(0, 0, 0, -titlebarHeight());
}

QRectF Window::frameRectForContentRect(const QRectF& content) const
{
    return content.adjusted(0, 0, 0, titlebarHeight());
}

void Window::updateQtGeometry()
{
    setGeometry(ScreenCoordinates::toQt(frame_));
}

void Window::layoutFrameViews()
{
    const QRectF content(0, 0, frame_.width(), frame_.height() - titlebarHeight());
    if (content_) {
        content_->setFrame(content);
    }
    if (titlebar_) {
        titlebar_->setFrame(QRectF(0, frame_.height() - kTitlebarHeight, frame_.width(), kTitlebarHeight));
        titlebar_->raise();
    }
}

void Window::rebuildTitlebar()
{
    const bool titled = (style_ & WindowStyle::titled) != 0;
    if (!titled) {
        delete titlebar_.data();
        return;
    }
    if (!titlebar_) {
        auto* bar = new TitlebarView(QRectF(0, frame_.height() - kTitlebarHeight, frame_.width(), kTitlebarHeight));
        bar->setParent(this);
        titlebar_ = bar;
        bar->QWidget::show();
    }
    // A titled window that can be neither closed, miniaturised nor resized has no standard buttons.
    const bool hasButtons
        = (style_ & (WindowStyle::closable | WindowStyle::miniaturizable | WindowStyle::resizable)) != 0;
    if (!hasButtons) {
        for (auto& button : buttons_) {
            delete button.data();
        }
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (buttons_[i]) {
            continue;
        }
        auto* button = new WindowButton(
            ButtonType(i), QRectF(7 + i * 20, (kTitlebarHeight - kButtonSize) / 2, kButtonSize, kButtonSize));
        titlebar_->addSubview(button);
        buttons_[i] = button;
    }
}

void Window::redrawTitlebar()
{
    if (titlebar_) {
        titlebar_->setNeedsDisplay(true);
    }
}

void Window::setFrame(const QRectF& frame, bool display)
{
    setFrame(frame, display, false);
}

void Window::setFrame(const QRectF& frame, bool display, bool animate)
{
    if (animate) {
        AnimationContext::runAnimationGroup([&](AnimationContext&) { animator().setFrame(frame, display); });
        return;
    }
    const QRectF old = frame_;
    frame_ = frame;
    updateQtGeometry();
    layoutFrameViews();
    if (old.topLeft() != frame.topLeft()) {
        moveChildren(frame.topLeft() - old.topLeft());
    }
    if (old != frame) {
        if (old.topLeft() != frame.topLeft()) {
            postNotification(WindowNotifications::didMove);
        }
        if (old.size() != frame.size()) {
            postNotification(WindowNotifications::didResize);
        }
        emit frameChanged(frame_);
        emit Application::shared().windowChanged(this);
    }
    if (display) {
        this->display();
    }
}

void Window::moveChildren(const QPointF& delta)
{
    for (const auto& child : children_) {
        if (child) {
            child->setFrameOrigin(child->frame().topLeft() + delta);
        }
    }
}

void Window::setFrameOrigin(const QPointF& origin)
{
    setFrame(QRectF(origin, frame_.size()), false);
}

void Window::setFrameTopLeftPoint(const QPointF& point)
{
    setFrameOrigin(QPointF(point.x(), point.y() - frame_.height()));
}

void Window::setContentSize(const QSizeF& size)
{
    const QRectF content = frameRectForContentRect(QRectF(frame_.topLeft(), size));
    setFrame(QRectF(frame_.topLeft(), content.size()), true);
}

void Window::center()
{
    auto target = screen();
    if (!target) {
        target = Screen::main();
    }
    if (!target) {
        return;
    }
    const QRectF visible = target->visibleFrame();
    const double x = visible.x() + (visible.width() - frame_.width()) / 2;
    // A little above the middle, as the platform places windows.
    const double y = visible.y() + (visible.height() - frame_.height()) * 2 / 3;
    setFrameOrigin(QPointF(std::round(x), std::round(y)));
}

std::optional<Screen> Window::screen() const
{
    return Screen::forRect(frame_);
}

double Window::backingScaleFactor() const
{
    auto onScreen = screen();
    if (!onScreen) {
        onScreen = Screen::main();
    }
    return onScreen ? onScreen->backingScaleFactor() : 1.0;
}

// Style ------------------------------------------------------------------------------------------------------

void Window::setStyleMask(StyleMask style)
{
    const QRectF content = contentRectForFrameRect(frame_);
    Q_UNUSED(content);
    style_ = style;
    rebuildTitlebar();
    layoutFrameViews();
    update();
}

void Window::setLevel(int level)
{
    level_ = level;
    emit Application::shared().windowChanged(this);
    emit orderingChanged();
    Application::shared().windowOrderDidChange();
}

void Window::setOpaque(bool opaque)
{
    opaque_ = opaque;
    update();
}

void Window::setBackgroundColor(const Color& color)
{
    background_ = color;
    update();
}

void Window::setAlphaValue(double alpha)
{
    alpha_ = qBound(0.0, alpha, 1.0);
    // A display's compositor fades the native window; the offscreen platform has none (it says so on every
    // call), and the simulated window server applies the alpha when it draws the window.
    static const bool platformFades = QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
    if (platformFades)
        setWindowOpacity(alpha_);
    update();
    emit Application::shared().windowChanged(this);
}

void Window::setTitle(const QString& title)
{
    title_ = title;
    setWindowTitle(title);
    update();
    redrawTitlebar();
    emit titleChanged(title);
    emit Application::shared().windowChanged(this);
}

void Window::setTitlebarAppearsTransparent(bool on)
{
    transparentTitlebar_ = on;
    update();
    redrawTitlebar();
}

void Window::setTitleVisibility(TitleVisibility visibility)
{
    titleVisibility_ = visibility;
    update();
    redrawTitlebar();
}

View* Window::standardWindowButton(ButtonType type) const
{
    const int index = int(type);
    if (index < 0 || index > 2 || !(style_ & WindowStyle::titled)) {
        return nullptr;
    }
    return buttons_[index].data();
}

// Key and main -----------------------------------------------------------------------------------------------

bool Window::canBecomeKeyWindow() const
{
    return (style_ & (WindowStyle::titled | WindowStyle::resizable)) != 0;
}

bool Window::canBecomeMainWindow() const
{
    return canBecomeKeyWindow();
}

bool Window::isKeyWindow() const
{
    return Application::shared().keyWindow() == this;
}

bool Window::isMainWindow() const
{
    return Application::shared().mainWindow() == this;
}

void Window::makeKeyWindow()
{
    if (canBecomeKeyWindow()) {
        Application::shared().setKeyWindow(this);
    }
}

void Window::makeMainWindow()
{
    if (canBecomeMainWindow()) {
        Application::shared().setMainWindow(this);
    }
}

void Window::makeKeyAndOrderFront(QObject* sender)
{
    orderFront(sender);
    makeKeyWindow();
    makeMainWindow();
}

void Window::becomeKeyWindow()
{
    postNotification(WindowNotifications::didBecomeKey);
}

void Window::resignKeyWindow()
{
    postNotification(WindowNotifications::didResignKey);
}

void Window::postNotification(const QString& name)
{
    Notification notification { name, this, {} };
    QPointer<Window> self(this);
    if (delegate_) {
        if (name == WindowNotifications::willClose)
            delegate_->windowWillClose(notification);
        else if (name == WindowNotifications::didBecomeKey)
            delegate_->windowDidBecomeKey(notification);
        else if (name == WindowNotifications::didResignKey)
            delegate_->windowDidResignKey(notification);
        else if (name == WindowNotifications::didResize)
            delegate_->windowDidResize(notification);
        else if (name == WindowNotifications::didMove)
            delegate_->windowDidMove(notification);
    }
    if (self) {
        NotificationCenter::defaultCenter().post(notification);
    }
}

// Full screen, close, miniaturise ----------------------------------------------------------------------------

void Window::toggleFullScreen(QObject*)
{
    if (!isFullScreen()) {
        postNotification(WindowNotifications::willEnterFullScreen);
        frameBeforeFullScreen_ = frame_;
        const auto target = screen() ? screen() : Screen::main();
        style_ |= WindowStyle::fullScreen;
        setFrame(target ? target->frame() : frame_, true);
        postNotification(WindowNotifications::didEnterFullScreen);
    } else {
        postNotification(WindowNotifications::willExitFullScreen);
        style_ &= ~WindowStyle::fullScreen;
        setFrame(frameBeforeFullScreen_, true);
        postNotification(WindowNotifications::didExitFullScreen);
    }
}

void Window::performClose(QObject*)
{
    if (!(style_ & WindowStyle::closable)) {
        return;
    }
    if (delegate_ && !delegate_->windowShouldClose(this)) {
        return;
    }
    close();
}

void Window::performMiniaturize(QObject* sender)
{
    if (style_ & WindowStyle::miniaturizable) {
        miniaturize(sender);
    }
}

void Window::performZoom(QObject*)
{
    if (!(style_ & WindowStyle::resizable)) {
        return;
    }
    const auto target = screen() ? screen() : Screen::main();
    if (!target) {
        return;
    }
    if (frame_ == target->visibleFrame() && !frameBeforeFullScreen_.isEmpty()) {
        setFrame(frameBeforeFullScreen_, true);
    } else {
        frameBeforeFullScreen_ = frame_;
        setFrame(target->visibleFrame(), true);
    }
}

void Window::miniaturize(QObject*)
{
    if (miniaturized_) {
        return;
    }
    postNotification(WindowNotifications::willMiniaturize);
    miniaturized_ = true;
    QWidget::hide();
    if (isKeyWindow()) {
        Application::shared().setKeyWindow(nullptr);
    }
    emit orderingChanged();
    Application::shared().windowOrderDidChange();
    postNotification(WindowNotifications::didMiniaturize);
}

void Window::deminiaturize(QObject*)
{
    if (!miniaturized_) {
        return;
    }
    miniaturized_ = false;
    orderFront();
    postNotification(WindowNotifications::didDeminiaturize);
}

void Window::close()
{
    QPointer<Window> self(this);
    postNotification(WindowNotifications::willClose);
    if (!self) {
        return;
    }
    orderOut();
    if (parent_) {
        parent_->removeChildWindow(this);
    }
    if (releasedWhenClosed_ && !windowController_) {
        // Released by its close, but never inside it: callers may still be in this window's calls.
        RetiredObjects::withApplication().retire(this);
    }
}

void Window::closeEvent(QCloseEvent* event)
{
    // Closing from the desktop goes the platform's way.
    event->ignore();
    performClose();
}

// Child windows ----------------------------------------------------------------------------------------------

void Window::addChildWindow(Window* child, OrderingMode place)
{
    if (!child || child == this) {
        return;
    }
    if (child->parent_ && child->parent_ != this) {
        child->parent_->removeChildWindow(child);
    }
    child->parent_ = this;
    child->placeInParent_ = place == OrderingMode::Below ? OrderingMode::Below : OrderingMode::Above;
    if (!children_.contains(child)) {
        children_.append(child);
    }
    if (visible_) {
        child->orderFront();
    }
}

void Window::removeChildWindow(Window* child)
{
    if (!child) {
        return;
    }
    children_.removeAll(child);
    if (child->parent_ == this) {
        child->parent_ = nullptr;
    }
    Application::shared().windowOrderDidChange();
}

QList<Window*> Window::childWindows() const
{
    QList<Window*> result;
    for (const auto& child : children_) {
        if (child) {
            result.append(child.data());
        }
    }
    return result;
}

// Ordering ---------------------------------------------------------------------------------------------------

void Window::orderFront(QObject*)
{
    visible_ = true;
    miniaturized_ = false;
    orderStamp_ = Application::shared().nextOrderStamp();
    layoutIfNeeded();
    if (!QWidget::isVisible()) {
        // On a real display: raised levels stay above, and windows that cannot be key take no focus.
        const bool onTop = level_ > WindowLevel::normal;
        const bool noFocus = !canBecomeKeyWindow();
        if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop
            || windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) != noFocus) {
            setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
            setWindowFlag(Qt::WindowDoesNotAcceptFocus, noFocus);
            updateQtGeometry();
        }
        setAttribute(Qt::WA_ShowWithoutActivating, noFocus);
    }
    QWidget::show();
    for (const auto& child : children_) {
        if (child && child->visible_) {
            child->orderFront();
        }
    }
    emit orderingChanged();
    Application::shared().windowOrderDidChange();
}

void Window::orderFrontRegardless()
{
    orderFront();
}

void Window::orderBack(QObject*)
{
    visible_ = true;
    orderStamp_ = 0;
    QWidget::show();
    emit orderingChanged();
    Application::shared().windowOrderDidChange();
}

void Window::orderOut(QObject*)
{
    const bool wasKey = isKeyWindow();
    visible_ = false;
    QWidget::hide();
    for (const auto& child : children_) {
        if (child) {
            child->orderOut();
        }
    }
    if (wasKey) {
        Application::shared().setKeyWindow(nullptr);
    }
    if (isMainWindow()) {
        Application::shared().setMainWindow(nullptr);
    }
    emit orderingChanged();
    Application::shared().windowOrderDidChange();
}

// Content ----------------------------------------------------------------------------------------------------

View* Window::contentView() const
{
    return content_.data();
}
ViewController* Window::contentViewController() const
{
    return contentController_.data();
}
WindowController* Window::windowController() const
{
    return windowController_.data();
}

void Window::setContentView(View* view)
{
    if (view == content_) {
        return;
    }
    if (content_) {
        View* old = content_.data();
        old->QWidget::hide();
        old->setParent(nullptr);
        // A view controller keeps its own view; another view goes unless something takes it in.
        retiredViews_.retire(old);
    }
    content_ = view;
    if (view) {
        view->removeFromSuperview();
        view->setParent(this);
        view->QWidget::setVisible(!view->isHidden());
        if (titlebar_) {
            titlebar_->raise();
        }
        layoutFrameViews();
        view->windowDidChange();
        view->setNeedsLayout(true);
        view->effectiveAppearanceDidChange();
    }
}

void Window::setContentViewController(ViewController* controller)
{
    contentController_ = controller;
    if (!controller) {
        return;
    }
    View* view = controller->view();
    // Read before the window lays the view out: as on the platform, the window takes the view's size.
    const QSizeF size = view ? view->frame().size() : QSizeF();
    setContentView(view);
    setContentSize(size);
}

// Appearance -------------------------------------------------------------------------------------------------

void Window::setAppearance(const Appearance& appearance)
{
    const Appearance before = effectiveAppearance();
    appearance_ = appearance;
    if (effectiveAppearance() != before) {
        effectiveAppearanceDidChange();
    }
}

Appearance Window::effectiveAppearance() const
{
    return appearance_.isNull() ? Application::shared().effectiveAppearance() : appearance_;
}

void Window::effectiveAppearanceDidChange()
{
    update();
    if (content_) {
        content_->effectiveAppearanceDidChange();
    }
    if (titlebar_) {
        titlebar_->effectiveAppearanceDidChange();
    }
}

// Conversions ------------------------------------------------------------------------------------------------

QPointF Window::convertPointToScreen(const QPointF& point) const
{
    return point + frame_.topLeft();
}
QPointF Window::convertPointFromScreen(const QPointF& point) const
{
    return point - frame_.topLeft();
}
QRectF Window::convertRectToScreen(const QRectF& rect) const
{
    return rect.translated(frame_.topLeft());
}
QRectF Window::convertRectFromScreen(const QRectF& rect) const
{
    return rect.translated(-frame_.topLeft());
}

QPointF Window::mouseLocationOutsideOfEventStream() const
{
    return convertPointFromScreen(DesktopEnvironment::current().mouseLocation());
}

// Responders and events --------------------------------------------------------------------------------------

Responder* Window::firstResponder() const
{
    return firstResponderObject_ ? firstResponder_ : const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder)
{
    Responder* current = firstResponder();
    if (current == responder) {
        return true;
    }
    if (current && current != this && !current->resignFirstResponder()) {
        return false;
    }
    if (responder && responder != this) {
        if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder()) {
            firstResponder_ = nullptr;
            firstResponderObject_ = nullptr;
            return false;
        }
    }
    firstResponder_ = responder == this ? nullptr : responder;
    firstResponderObject_ = firstResponder_ ? firstResponder_->responderObject() : nullptr;
    return true;
}

View* Window::viewUnder(const QPointF& point) const
{
    if (titlebar_ && !titlebar_->isHidden()) {
        if (View* hit = titlebar_->hitTest(point); hit && hit != titlebar_) {
            return hit;
        }
    }
    return content_ ? content_->hitTest(point) : nullptr;
}

void Window::sendEvent(const Event& incoming)
{
    Event event = incoming;
    event.window = this;
    QPointer<Window> self(this);
    auto feedRecognizers = [&](const Event& e) {
        for (const auto& object : QList<QPointer<QObject>>(pressRecognizers_)) {
            if (auto* recognizer = qobject_cast<GestureRecognizer*>(object.data())) {
                recognizer->handleEvent(e);
            }
        }
    };
    switch (event.type) {
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown:
    case EventType::OtherMouseDown: {
        const bool activating = !isKeyWindow() && canBecomeKeyWindow();
        if (activating) {
            makeKeyWindow();
        }
        View* hit = viewUnder(event.locationInWindow);
        if (hit && activating && !hit->acceptsFirstMouse(event)) {
            // The click only brought the window forward.
            pressedView_ = nullptr;
            pressRecognizers_.clear();
            ignoreRelease_ = event.type == EventType::LeftMouseDown;
            return;
        }
        pressedView_ = hit;
        pressRecognizers_.clear();
        if (!hit) {
            dispatchEvent(event);
            return;
        }
        if (hit->acceptsFirstResponder()) {
            makeFirstResponder(hit);
        }
        // The title bar, and the bare background when asked, drag the window.
        draggingWindow_ = event.type == EventType::LeftMouseDown && movable_
            && (hit == titlebar_ || (movableByBackground_ && hit == content_));
        dragStart_ = convertPointToScreen(event.locationInWindow);
        dragOrigin_ = frame_.topLeft();
        if (event.type == EventType::LeftMouseDown) {
            for (View* view = hit; view; view = view->superview()) {
                for (GestureRecognizer* recognizer : view->gestureRecognizers()) {
                    pressRecognizers_.append(recognizer);
                }
            }
            feedRecognizers(event);
        }
        if (pressedView_) {
            pressedView_->dispatchEvent(event);
        }
        return;
    }
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged:
        if (event.type == EventType::LeftMouseDragged) {
            feedRecognizers(event);
            if (draggingWindow_) {
                // The event's location is relative to where the window was when the drag began.
                const QPointF screenPoint = event.locationInWindow + frame_.topLeft();
                setFrameOrigin(dragOrigin_ + (screenPoint - dragStart_));
                return;
            }
        }
        if (pressedView_) {
            pressedView_->dispatchEvent(event);
        }
        return;
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
    case EventType::OtherMouseUp: {
        if (event.type == EventType::LeftMouseUp) {
            draggingWindow_ = false;
            if (std::exchange(ignoreRelease_, false)) {
                return;
            }
            feedRecognizers(event);
            if (!self) {
                return;
            }
            pressRecognizers_.clear();
        }
        // A release without a press we saw (a monitor took it) goes to the view under the pointer.
        QPointer<View> target = pressedView_ ? pressedView_.data() : viewUnder(event.locationInWindow);
        pressedView_ = nullptr;
        if (target) {
            target->dispatchEvent(event);
        }
        return;
    }
    case EventType::ScrollWheel:
        if (View* hit = viewUnder(event.locationInWindow)) {
            hit->scrollWheel(event);
        }
        return;
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::FlagsChanged:
        firstResponder()->dispatchEvent(event);
        return;
    case EventType::MouseMoved:
    case EventType::MouseEntered:
    case EventType::MouseExited:
        return;
    }
}

// Drawing ----------------------------------------------------------------------------------------------------

void Window::layoutIfNeeded()
{
    if (content_) {
        content_->layoutSubtreeIfNeeded();
    }
}

void Window::displayIfNeeded()
{
    layoutIfNeeded();
    if (content_) {
        content_->prepareForDrawing();
    }
}

void Window::display()
{
    displayIfNeeded();
    if (QWidget::isVisible()) {
        repaint();
    }
}

void Window::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    QColor fill = background_.isNull()
        ? (opaque_ ? Color::windowBackgroundColor().resolved(effectiveAppearance()) : QColor(Qt::transparent))
        : background_.resolved(effectiveAppearance());
    // Only the default background of an opaque window is forced opaque; a colour set by the caller keeps its
    // own opacity, so a clear or nearly clear background shows what lies behind.
    if (opaque_ && background_.isNull()) {
        fill.setAlpha(255);
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(all, fill);
}

QImage Window::snapshot(double scale)
{
    displayIfNeeded();
    return OnScreenWindow::render(*this, frame_.size(), scale, alpha_);
}

} // namespace platform
