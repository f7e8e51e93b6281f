/*
 * Builds one preview item and keeps it in step with its window model. The subview getters make
 * each view on first call; viewDidLoad adds them all once, and viewDidLayout places them from the
 * item's size. reloadContent fills title and icon, clears the screenshot and sets
 * screenshotWanted_, so the next layout with a non-empty screenshot frame makes exactly one
 * capture request. A request counter and a weak pointer to the asked model drop answers that
 * arrive late after the item is reused. The buttons stay hidden until mouseEntered, which shows
 * those the window supports and posts the title notification; mouseExited hides them and posts the
 * hide.
 */
#include "Main/Preview/DisplayItem.h"

#include "App/AppManager.h"
#include "App/NotificationNames.h"
#include "Main/DisplayManager/ApplicationModel.h"

#include "PZKit/Foundation/Colors.h"
#include "PZKit/Foundation/ControlClick.h"
#include "PZKit/Foundation/NotificationClosures.h"
#include "PZKit/Foundation/SmoothCorners.h"
#include "PZKit/Foundation/Theme.h"
#include "PZKit/Foundation/ViewFrame.h"
#include "PZKit/Foundation/ViewStyle.h"
#include "PZKit/Foundation/ViewTracking.h"
#include "PZKit/Views/PZFlipView.h"
#include "PZKit/Views/PZTextField.h"
#include "Platform/AppKit/CollectionView.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/AXNames.h"
#include "Platform/Desktop/Accessibility.h"

namespace {

constexpr double logoSide = 30;
constexpr double inset = 5;
constexpr double buttonSide = 15;
constexpr double firstButtonX = 10;
constexpr double buttonGap = 5;

// Fill and stretch both use centred alignment. A raw value outside 0 to 4 (say 7) counts as
// fitTopLeft through windowDisplayModeOrDefault and gives TopLeft. The return after the switch is
// reached only if no case matched, which none of the five cases allows.
platform::ImageAlignment alignmentFor(qint64 rawMode)
{
    switch (windowDisplayModeOrDefault(rawMode)) {
    case WindowDisplayMode::fitTopLeft:
        return platform::ImageAlignment::TopLeft;
    case WindowDisplayMode::fitTopRight:
        return platform::ImageAlignment::TopRight;
    case WindowDisplayMode::fitCenter:
    case WindowDisplayMode::fill:
    case WindowDisplayMode::stretch:
        return platform::ImageAlignment::Center;
    }
    return platform::ImageAlignment::TopLeft;
}

} // namespace

DisplayItem::DisplayItem(QObject* parent)
    : CollectionViewItem(parent)
{
}

DisplayItem::~DisplayItem() = default;

void DisplayItem::loadView()
{
    // Radius 10, with a 10% white or black fill chosen from the appearance at the moment the view
    // is made.
    auto* view = new pz::PZFlipView();
    pz::SmoothCorners::setSmoothCorners(*view, 10);
    pz::ViewStyle::setBackgroundColor(*view, pz::Theme::isDarkMode() ? pz::Colors::white(0.1) : pz::Colors::black(0.1));
    setView(view);
}

void DisplayItem::viewDidLoad()
{
    CollectionViewItem::viewDidLoad();
    auto* root = view();
    // Each getter makes its view on its first call, so this both creates and adds all seven; the
    // buttons come last, so they are drawn above the screenshot view.
    for (platform::View* subview : std::initializer_list<platform::View*> {
             logoView(), titleLabel(), shotView(), quitBtn(), closeBtn(), miniBtn(), fullscreenBtn() })
        root->addSubview(subview);
}

platform::ImageView* DisplayItem::logoView()
{
    if (!logoView_)
        logoView_ = new platform::ImageView();
    return logoView_;
}

pz::PZTextField* DisplayItem::titleLabel()
{
    if (!titleLabel_) {
        titleLabel_ = new pz::PZTextField();
        titleLabel_->setEditable(false);
    }
    return titleLabel_;
}

platform::ImageView* DisplayItem::shotView()
{
    if (!shotView_) {
        shotView_ = new platform::ImageView();
        shotView_->setImageAlignment(platform::ImageAlignment::TopLeft);
        shotView_->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
    }
    return shotView_;
}

OperateButton* DisplayItem::makeButton(OperateButtonType type, QPointer<OperateButton>& slot)
{
    if (!slot) {
        // The slot is a QPointer, so if the button has been destroyed the next call makes a fresh
        // one.
        slot = new OperateButton(type);
        // Shown only while the pointer is over an item with a window.
        slot->setHidden(true);
        // The click handler holds the item through QPointer, so a click that arrives after the
        // item is gone does nothing.
        QPointer<DisplayItem> self(this);
        pz::ControlClick::setClickHandler(*slot, [self, type](platform::Control&) {
            if (self)
                self->act(type);
        });
    }
    return slot;
}

OperateButton* DisplayItem::quitBtn()
{
    return makeButton(OperateButtonType::quit, quitBtn_);
}
OperateButton* DisplayItem::closeBtn()
{
    return makeButton(OperateButtonType::close, closeBtn_);
}
OperateButton* DisplayItem::miniBtn()
{
    return makeButton(OperateButtonType::minimize, miniBtn_);
}
OperateButton* DisplayItem::fullscreenBtn()
{
    return makeButton(OperateButtonType::fullScreen, fullscreenBtn_);
}

void DisplayItem::act(OperateButtonType type)
{
    // With no model a click does nothing; activate also does nothing here.
    if (!windowModel_)
        return;
    switch (type) {
    case OperateButtonType::quit:
        windowModel_->terminateApp();
        break;
    case OperateButtonType::close:
        windowModel_->closeWindow();
        break;
    case OperateButtonType::minimize:
        toggle(QString::fromLatin1(platform::ax::Minimized));
        break;
    case OperateButtonType::fullScreen:
        toggle(QString::fromLatin1(platform::ax::FullScreen));
        break;
    case OperateButtonType::activate:
        break;
    }
}

void DisplayItem::toggle(const QString& attribute)
{
    // Flips a boolean accessibility attribute of the window: a current false is written back as
    // true. A null element returns before anything is read or written.
    const platform::AXUIElement& element = windowModel_->element();
    if (element.isNull())
        return;
    const bool current = windowModel_->elementWrapper().boolValue(attribute, element);
    platform::Accessibility::shared().setAttributeValue(element, attribute, QVariant(!current));
}

void DisplayItem::viewDidLayout()
{
    CollectionViewItem::viewDidLayout();
    auto* root = view();
    const QSizeF size = root->frame().size();
    // For a 200 by 150 item: the logo sits at (5, 5, 30, 30); the title at x 40, y 5, width 155
    // (200 − 35 − 5 − 5); the screenshot at (5, 40, 190, 105); the buttons at y 45.
    logoView()->setFrame(QRectF(inset, inset, logoSide, logoSide));
    const double titleX = logoView()->frame().right() + inset;
    titleLabel()->setFrame(QRectF(titleX, logoView()->frame().center().y() - logoSide / 2,
        size.width() - logoView()->frame().right() - inset - inset, logoSide));
    shotView()->setFrame(QRectF(inset, logoView()->frame().bottom() + inset, size.width() - 2 * inset,
        size.height() - logoView()->frame().bottom() - 2 * inset));
    const double buttonY = shotView()->frame().y() + inset;
    // The buttons keep their own x here and take only y and size; layoutButtons then sets the x
    // values.
    for (OperateButton* button : { quitBtn(), closeBtn(), miniBtn(), fullscreenBtn() })
        button->setFrame(QRectF(button->frame().x(), buttonY, buttonSide, buttonSide));
    layoutButtons();
    // One capture per show, of the final size.
    if (screenshotWanted_ && !shotView()->frame().size().isEmpty())
        loadScreenshot();
    // Tracking areas are rebuilt from the new bounds on every layout, so entering and leaving
    // follow the item's current size. An empty screenshot frame leaves screenshotWanted_ set, so a
    // later layout that gives it a size still captures.
    pz::ViewTracking::removeAllTrackingAreas(*root);
    pz::ViewTracking::addBoundsTrackingArea(*root);
}

void DisplayItem::reloadContent()
{
    // Touching view() loads it first, so viewDidLoad has added the subviews before they are
    // filled.
    view();
    const auto config = AppManager::shared().config();
    // Without a config the raw mode is 0, which is fitTopLeft.
    shotView()->setImageAlignment(alignmentFor(config ? config->windowDisplayMode() : 0));

    QString title;
    if (windowModel_) {
        title = windowModel_->title();
        // An untitled window falls back to its application's localized name; with no model the
        // title is empty and the icon a null image.
        if (title.isEmpty()) {
            const auto app = windowModel_->app();
            if (app && app->runningApp())
                title = app->runningApp()->localizedName();
        }
    }
    titleLabel()->setStringValue(title);
    logoView()->setImage(windowModel_ ? windowModel_->icon() : platform::Image());

    // The capture waits for the layout that gives the item its size.
    ++screenshotRequest_;
    // The counter bump just above invalidates any capture still in flight, and clearing the image
    // keeps a reused item from showing the previous window's screenshot.
    shotView()->setImage(platform::Image());
    screenshotWanted_ = windowModel_ != nullptr;
    view()->setNeedsLayout(true);

    // Hidden with or without a model: an item without one has nothing to act on.
    hideButtons();
}

void DisplayItem::loadScreenshot()
{
    // Clearing the flag limits this to one capture until the next reloadContent sets it again.
    const quint64 request = ++screenshotRequest_;
    screenshotWanted_ = false;
    shotView()->setImage(platform::Image());
    if (!windowModel_)
        return;
    QPointer<DisplayItem> self(this);
    // The weak pointer keeps the pending callback from holding the model alive, and lets it
    // compare the model it asked with the item's current one.
    std::weak_ptr<ApplicationWindowModel> asked = windowModel_;
    // The pixels of the screen the preview is shown on: the panel's window, else the main screen.
    platform::Window* window = view()->window();
    const auto main = platform::Screen::main();
    // The panel window's backing scale, else the main screen's, else 1.0.
    const double scale = window ? window->backingScaleFactor() : main ? main->backingScaleFactor() : 1.0;
    windowModel_->screenshot(
        shotView()->frame().size(), scale, [self, request, asked](const std::optional<platform::Image>& image) {
            // A reused item drops what arrives for its previous window or an earlier request.
            if (!self || self->screenshotRequest_ != request || asked.lock() != self->windowModel_)
                return;
            self->shotView()->setImage(image.value_or(platform::Image()));
        });
}

void DisplayItem::showButtons(bool show)
{
    if (!windowModel_)
        return;
    if (!show) {
        hideButtons();
        return;
    }
    // Quit shows only when the application has a Q menu item with no modifiers.
    const bool canQuit = windowModel_->menuItem(platform::ax::MenuItemModifierNone, QStringLiteral("Q")).has_value();
    quitBtn()->setHidden(!canQuit);
    // Minimise shows when the window element has a minimise button attribute.
    miniBtn()->setHidden(!windowModel_->elementWrapper().hasValue(QString::fromLatin1(platform::ax::MinimizeButton)));
    fullscreenBtn()->setHidden(!windowModel_->canFullScreen());
    closeBtn()->setHidden(!windowModel_->canClose());
    layoutButtons();
}

void DisplayItem::hideButtons()
{
    for (OperateButton* button : { quitBtn(), closeBtn(), miniBtn(), fullscreenBtn() })
        button->setHidden(true);
    layoutButtons();
}

void DisplayItem::layoutButtons()
{
    // Quit starts at x 10. Each later button goes 5 points right of the one before if that one is
    // visible, else takes its x. With quit hidden and close shown, close sits at 10 and minimise
    // at 30 (10 + 15 + 5). With all four hidden, every button sits at 10.
    OperateButton* previous = quitBtn();
    pz::frame(*previous).x(firstButtonX);
    for (OperateButton* button : { closeBtn(), miniBtn(), fullscreenBtn() }) {
        const double x = previous->isHidden() ? previous->frame().x() : previous->frame().right() + buttonGap;
        pz::frame(*button).x(x);
        previous = button;
    }
}

void DisplayItem::mouseEntered(const platform::Event& event)
{
    CollectionViewItem::mouseEntered(event);
    showButtons(true);
    auto* collection = collectionView();
    auto* window = view()->window();
    if (!collection || !window)
        return;
    // Converts the item's frame from the collection view to window coordinates, then to the
    // screen. Without a collection view or window the buttons are still shown but no notification
    // is posted. The title is empty when there is no model.
    const QRectF inWindow = collection->convertTo(view()->frame(), nullptr);
    const QRectF onScreen = window->convertRectToScreen(inWindow);
    pz::postNotification(this, NotificationNames::showWindowTitle,
        QVariantMap { { QStringLiteral("title"), windowModel_ ? windowModel_->title() : QString() },
            { QStringLiteral("rect"), onScreen } });
}

void DisplayItem::mouseExited(const platform::Event& event)
{
    CollectionViewItem::mouseExited(event);
    hideButtons();
    // Hidden again on every exit, whatever showButtons made visible.
    pz::postNotification(this, NotificationNames::hideWindowTitle);
}
