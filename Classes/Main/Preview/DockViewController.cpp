/*
 * Builds and drives the preview panel. show finds the running application of a Dock item and takes
 * its windows from DisplayManager into dataArr_. layoutPanel then sizes the window with
 * panelFrame, reloads the collection view and brings the panel forward. The collection view and
 * effect view are made lazily and the title window once, and all are reused across shows. Every
 * collection handler reads dataArr_ through a QPointer, so a destroyed controller yields no items.
 * A mouse-moved monitor keeps isMouseEnter_ current, and two notifications show or close the title
 * window.
 */
#include "Main/Preview/DockViewController.h"

#include "App/AppManager.h"
#include "App/NotificationNames.h"
#include "App/PZTool.h"
#include "Main/DisplayManager/ApplicationWindowModel.h"
#include "Main/DisplayManager/DisplayManager.h"
#include "Main/Preview/DisplayItem.h"
#include "Main/Preview/DockTitleWindow.h"

#include "PZKit/Foundation/EventMonitors.h"
#include "PZKit/Foundation/NotificationClosures.h"
#include "PZKit/Foundation/SmoothCorners.h"
#include "PZKit/Views/PZCollectionView.h"
#include "Platform/AppKit/AnimationContext.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/CollectionViewFlowLayout.h"
#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/MediaTimingFunction.h"
#include "Platform/AppKit/VisualEffectView.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/Workspace.h"

#include <algorithm>

namespace {

// gap is both the spacing between previews and the inset at the panel's edges, so a panel of n
// previews is n*(side+gap)+gap long; the flow layout below uses the same spacing and insets.
constexpr double previewBase = 250;
constexpr double gap = 10;
// The distance the panel and the title window keep from the screen's edges; titleGap is how far
// the title sits above its preview.
constexpr double screenMargin = 10;
constexpr double titleGap = 15;
// Registered and dequeued under this one identifier in collectionView().
const QString itemIdentifier = QStringLiteral("DisplayItem");

} // namespace

DockViewController::DockViewController(QObject* parent)
    : BaseViewController(staticMetaObject, parent)
    , titleWindow_(std::make_unique<DockTitleWindow>())
{
}

DockViewController::~DockViewController()
{
    // The monitor and observers reach the controller only through a QPointer, and they are removed
    // here so that none is left registered once the controller is gone.
    pz::removeAllEventMonitors(this);
    pz::removeAllNotificationObservers(this);
}

// The side of one preview cell, 250 times the configured scale (250 with no config); it gives
// every item its size.
double DockViewController::previewSide()
{
    const auto config = AppManager::shared().config();
    return previewBase * (config ? config->windowSizeScale() : 1.0);
}

platform::VisualEffectView* DockViewController::effectView()
{
    if (!effectView_) {
        effectView_ = new platform::VisualEffectView();
        effectView_->setBlendingMode(platform::VisualEffectBlendingMode::WithinWindow);
        effectView_->setMaterial(platform::VisualEffectMaterial::Popover);
    }
    return effectView_;
}

// Uses the screen that contains the item's position, else the main screen, else a zero rectangle.
// For three previews at scale 1: side 250, length 3*260+10 = 790. On a bottom Dock the panel is
// then 790 wide (at most the screen width less 20) and 270 high, centred on the item and clamped
// 10 points inside the screen's sides.
QRectF DockViewController::panelFrame(DockPosition dockPosition, const DockElementWrapper* dockElement, qsizetype count,
    double scale, const std::function<double()>& dockThickness)
{
    if (!dockElement)
        return {};
    const double side = previewBase * scale;
    // A count of zero gives a zero length, and so a panel of zero extent along the Dock.
    const double length = count > 0 ? double(count) * (side + gap) + gap : 0;
    const QPointF position = dockElement->position();
    const QSizeF size = dockElement->size();

    QRectF screen;
    const auto screens = platform::Screen::screens();
    const auto containing = std::find_if(
        screens.begin(), screens.end(), [&](const platform::Screen& s) { return s.frame().contains(position); });
    if (containing != screens.end())
        screen = containing->frame();
    else if (const auto main = platform::Screen::main())
        screen = main->frame();

    switch (dockPosition) {
    case DockPosition::bottom: {
        const double width = std::min(screen.width() - 2 * screenMargin, length);
        const double height = side + 2 * gap;
        double x = position.x() + size.width() / 2 - width / 2;
        // The height is fixed from the screen's bottom edge (the item's height plus 50) and does
        // not depend on where the item is across the screen.
        const double y = screen.y() + size.height() + 50;
        // Width was already cut to the screen less both margins, so at most one side can overflow
        // and one clamp is enough.
        if (x < screen.left() + screenMargin)
            x = screen.left() + screenMargin;
        else if (x + width > screen.right() - screenMargin)
            x = screen.right() - screenMargin - width;
        return QRectF(x, y, width, height);
    }
    case DockPosition::left:
    case DockPosition::right: {
        const double width = side + 2 * gap;
        const double height = std::min(screen.height() - 2 * screenMargin, length);
        // The thickness callback is asked only on this path, so a bottom Dock never queries it.
        const double thickness = dockThickness ? dockThickness() : 0;
        // On the left the panel starts one gap beyond the Dock's thickness from the screen edge;
        // on the right it ends the same distance from the right edge.
        const double x = dockPosition == DockPosition::left ? screen.left() + thickness + gap
                                                            : screen.right() - thickness - gap - width;
        // Centred on position.y less half the item's height, then clamped to the screen's top and
        // bottom margins, as x is for a bottom Dock.
        double y = position.y() - size.height() / 2 - height / 2;
        if (y < screen.top() + screenMargin)
            y = screen.top() + screenMargin;
        else if (y + height > screen.bottom() - screenMargin)
            y = screen.bottom() - screenMargin - height;
        return QRectF(x, y, width, height);
    }
    // An unknown position falls through to the zero rectangle.
    case DockPosition::unknown:
        break;
    }
    return {};
}

QRectF DockViewController::panelFrame(DockPosition dockPosition) const
{
    const auto config = AppManager::shared().config();
    // The scale falls back to 1 without a config; the thickness lambda is called only for a left
    // or right Dock.
    return panelFrame(dockPosition, dockElement_.get(), dataArr_.size(), config ? config->windowSizeScale() : 1.0,
        [] { return PZTool::dockThickness(false); });
}

void DockViewController::show(const std::shared_ptr<DockElementWrapper>& dockElement)
{
    // Stored before the check, but hidePanel resets it again when no running application is found.
    dockElement_ = dockElement;
    const QString identifier = dockElement ? dockElement->bundleIdentifier() : QString();
    // A null item or an empty identifier yields no applications, so the dockElement dereference
    // further down is reached only with an item.
    const auto apps = identifier.isEmpty()
        ? QList<platform::RunningApplicationRef>()
        : platform::Workspace::shared().runningApplicationsWithBundleIdentifier(identifier);
    if (apps.isEmpty()) {
        hidePanel();
        return;
    }
    // With several running instances, the last one listed is the one shown.
    runningApp_ = apps.last();
    dataArr_ = DisplayManager::shared().windows(runningApp_);
    // An empty window list is handled inside layoutPanel, which hides the panel.
    layoutPanel(dockElement->dockPosition());
}

void DockViewController::hidePanel()
{
    isMouseEnter_ = false;
    runningApp_.reset();
    dockElement_.reset();
    dataArr_.clear();
    // Reloading after the clear leaves the collection with zero items, so no cell keeps a window
    // model once the panel is closed.
    if (collectionView_)
        collectionView_->reloadData();
    titleWindow_->close();
    if (auto* window = this->window())
        window->close();
}

void DockViewController::layoutPanel(DockPosition dockPosition)
{
    // With no windows the panel is hidden rather than shown empty.
    if (dataArr_.isEmpty()) {
        hidePanel();
        return;
    }
    // Forces the view to load, so the collection view and the window's content exist before they
    // are configured and sized.
    view();
    if (auto* layout = dynamic_cast<platform::CollectionViewFlowLayout*>(
            collectionView()->collectionView()->collectionViewLayout())) {
        // A bottom Dock scrolls across and a side Dock scrolls down, matching the long axis that
        // panelFrame gives the panel.
        layout->setScrollDirection(dockPosition == DockPosition::bottom
                ? platform::CollectionViewScrollDirection::Horizontal
                : platform::CollectionViewScrollDirection::Vertical);
    }
    auto* window = this->window();
    // Read before the frame changes: only a panel that was already visible counts as a refresh
    // that needs followPointer.
    const bool refresh = window && window->isVisible();
    if (window)
        window->setFrame(panelFrame(dockPosition), true);
    collectionView()->reloadData();
    if (window)
        window->orderFrontRegardless();
    if (refresh)
        followPointer();
}

void DockViewController::followPointer()
{
    // The previews were made anew under a pointer that did not move: the title named the preview that was
    // there. It goes, and the preview now under the pointer (if any) is told the pointer is inside it, once
    // its tracking area is in place.
    titleWindow_->close();
    // Layout comes first, so the new items' tracking areas exist before the platform rechecks them
    // at the pointer's location.
    view()->layoutSubtreeIfNeeded();
    platform::Application::shared().updateTrackingAreas(platform::EventMonitor::mouseLocation());
}

void DockViewController::trackPanelHover(const platform::Event&)
{
    auto* window = this->window();
    // Stays false for a hidden or absent panel even when the pointer is inside its last frame.
    isMouseEnter_ = window && window->isVisible() && window->frame().contains(platform::EventMonitor::mouseLocation());
}

void DockViewController::addTitleObservers()
{
    QPointer<DockViewController> self(this);
    // Both closures hold a QPointer and do nothing once the controller is gone.
    pz::observeNotification(this, NotificationNames::showWindowTitle, [self](const platform::Notification& note) {
        if (self)
            self->receivedShowWindowTitle(note.userInfo);
    });
    pz::observeNotification(this, NotificationNames::hideWindowTitle, [self](const platform::Notification&) {
        if (self)
            self->receivedHideWindowTitle();
    });
}

void DockViewController::receivedShowWindowTitle(const QVariantMap& userInfo)
{
    const QVariant title = userInfo.value(QStringLiteral("title"));
    const QVariant rect = userInfo.value(QStringLiteral("rect"));
    // A missing key or a value of another type drops the notification silently.
    if (title.typeId() != QMetaType::QString || rect.typeId() != QMetaType::QRectF)
        return;
    showTitle(title.toString(), rect.toRectF());
}

void DockViewController::receivedHideWindowTitle()
{
    titleWindow_->close();
}

void DockViewController::showTitle(const QString& title, const QRectF& rect)
{
    auto* panel = this->window();
    DockTitleWindow* titleWindow = titleWindow_.get();
    // Attached once as a child ordered above the panel; the contains check keeps repeated shows
    // from adding it again.
    if (panel && !panel->childWindows().contains(titleWindow))
        panel->addChildWindow(titleWindow, platform::Window::OrderingMode::Above);
    titleWindow->setWindowTitle(title);
    // applyTitle resizes the window to the text, so the width read next is already the new one.
    titleWindow->applyTitle();

    QRectF frame = titleWindow->frame();
    // Centred on the preview: for a rect at x 100 and 250 wide and a title 120 wide, the left edge
    // is 225 - 60 = 165.
    frame.moveLeft(rect.center().x() - frame.width() / 2);
    const auto screen = panel ? panel->screen() : std::nullopt;
    // Without the panel's screen only the horizontal centring applies, with no clamping, and the
    // vertical origin is left as it was.
    if (!screen) {
        titleWindow->setFrame(frame, true);
        return;
    }
    const QRectF screenFrame = screen->frame();
    if (frame.left() < screenFrame.left() + screenMargin)
        frame.moveLeft(screenFrame.left() + screenMargin);
    else if (frame.right() > screenFrame.right() - screenMargin)
        frame.moveRight(screenFrame.right() - screenMargin);
    // With a bottom-left origin, rect.y()+height is the preview's upper edge: for y 200 and height
    // 250 the title's lower edge is at 465.
    frame.moveTop(rect.y() + rect.height() + titleGap);
    // Above a preview at the top of a side Dock's panel it would leave the screen: kept inside, as across.
    // (Bottom-left origin: top() is the lower edge.)
    if (frame.bottom() > screenFrame.bottom() - screenMargin)
        frame.moveBottom(screenFrame.bottom() - screenMargin);
    // Applied after the upper clamp, so on a screen too short for both margins the lower margin
    // wins.
    if (frame.top() < screenFrame.top() + screenMargin)
        frame.moveTop(screenFrame.top() + screenMargin);
    titleWindow->setFrame(frame, true);

    titleWindow->orderFrontRegardless();
    // Set to zero after ordering front, so every show fades in from nothing over half a second,
    // even when the title was already visible.
    titleWindow->setAlphaValue(0);
    platform::AnimationContext::runAnimationGroup(
        [titleWindow](platform::AnimationContext& context) {
            context.setDuration(0.5);
            context.setTimingFunction(
                platform::MediaTimingFunction(platform::MediaTimingFunction::Name::EaseInEaseOut));
            titleWindow->animator().setAlphaValue(1);
        },
        nullptr);
}

void DockViewController::loadView()
{
    // 270 is one preview of 250 plus its two 10-point insets; the panel's real size comes from
    // panelFrame. The effect view is added first so it lies beneath the collection.
    auto* root = new platform::View(QRectF(0, 0, 270, 270));
    pz::SmoothCorners::setSmoothCorners(*root, 24);
    root->addSubview(effectView());
    root->addSubview(collectionView());
    setView(root);
}

void DockViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QPointer<DockViewController> self(this);
    pz::addEventMonitor(this, platform::EventMasks::mouseMoved, [self](const platform::Event& event) {
        if (self)
            self->trackPanelHover(event);
        // Returning the event passes it on unchanged; the monitor only observes.
        return std::optional<platform::Event>(event);
    });
    // The title observers are registered only once the view has loaded, so no title can be shown
    // before that.
    addTitleObservers();
}

void DockViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    // Both subviews fill the root's bounds on every layout, so they follow each resize of the
    // panel.
    const QRectF bounds = view()->bounds();
    effectView()->setFrame(bounds);
    collectionView()->setFrame(bounds);
}

pz::PZCollectionView* DockViewController::collectionView()
{
    // Built once. Every handler captures a QPointer to the controller rather than the controller
    // itself.
    if (collectionView_)
        return collectionView_;
    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    // Vertical is only the starting direction; layoutPanel sets it again on each show.
    layout->setScrollDirection(platform::CollectionViewScrollDirection::Vertical);
    // Base size only; the item size handler below returns the scaled side for every item.
    layout->setItemSize(QSizeF(previewBase, previewBase));
    layout->setMinimumLineSpacing(gap);
    layout->setSectionInset(platform::EdgeInsets { gap, gap, gap, gap });
    collectionView_ = new pz::PZCollectionView(layout);
    collectionView_->registerItemClass<DisplayItem>(itemIdentifier);

    QPointer<DockViewController> self(this);
    collectionView_->setNumberOfItemsHandler(
        [self](platform::CollectionView&, int) { return self ? int(self->dataArr_.size()) : 0; });
    collectionView_->setItemHandler([self](platform::CollectionView& collection, const platform::IndexPath& indexPath) {
        auto* item = qobject_cast<DisplayItem*>(collection.makeItem(itemIdentifier, indexPath));
        // A dequeued item that is not a DisplayItem yields a null item.
        if (!item)
            return static_cast<platform::CollectionViewItem*>(nullptr);
        // An index beyond dataArr_, or a controller that is gone, gives the item no model before
        // reloadContent.
        item->setWindowModel(
            self && indexPath.item < self->dataArr_.size() ? self->dataArr_.at(indexPath.item) : nullptr);
        item->reloadContent();
        return static_cast<platform::CollectionViewItem*>(item);
    });
    collectionView_->setItemSizeHandler([](platform::CollectionView&, const platform::IndexPath&) {
        const double side = previewSide();
        return QSizeF(side, side);
    });
    collectionView_->setSelectHandler([self](platform::CollectionView&, const platform::IndexPathSet& indexPaths) {
        if (!self || indexPaths.empty())
            return;
        // Only the first index path in the set's order is used.
        const int index = indexPaths.begin()->item;
        if (index >= 0 && index < self->dataArr_.size())
            self->dataArr_.at(index)->activate();
        // The panel hides after any selection, including one whose index matched no window.
        self->hidePanel();
    });
    return collectionView_;
}
