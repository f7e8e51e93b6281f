#include "PZKit/Services/PZUpdateViewController.h"

#include "PZKit/Foundation/PZUserDefaults.h"
#include "PZKit/Foundation/StringFunctions.h"
#include "PZKit/Services/PZUpdateManager.h"
#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/Color.h"
#include "Platform/AppKit/EdgeInsets.h"
#include "Platform/AppKit/Font.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/AppKit/TextView.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/VisualEffectView.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <QUrl>

#include <algorithm>

namespace pz {

namespace {

constexpr double windowWidth = 500;
constexpr double notesWidth = 460;
constexpr double highestWindow = 600;

// Room for the title bar and the buttons beside the notes; the taller title bar of macOS 26 needs less.
double extraHeight()
{
    return platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 26, 0, 0 }) ? 85 : 100;
}

QString text(const char* key)
{
    return PZUpdateManager::updateLocalizedString(QString::fromLatin1(key));
}

} // namespace

PZUpdateViewController::PZUpdateViewController(QObject* parent)
    : ViewController(parent)
{
}

PZUpdateViewController::~PZUpdateViewController()
{
    // Views made but never placed in the root view belong to nobody else.
    for (platform::View* view : std::initializer_list<platform::View*> {
             effectView_, scrollView_, infoView_, skipBtn_, cancelBtn_, updateBtn_ }) {
        if (view && !view->superview()) {
            delete view;
        }
    }
}

void PZUpdateViewController::setShowSkipButton(bool shows)
{
    showSkipButton_ = shows;
    skipBtn()->setHidden(!shows);
}

platform::VisualEffectView* PZUpdateViewController::effectView()
{
    if (!effectView_) {
        effectView_ = new platform::VisualEffectView();
        effectView_->setBlendingMode(platform::VisualEffectBlendingMode::BehindWindow);
    }
    return effectView_;
}

platform::ScrollView* PZUpdateViewController::scrollView()
{
    if (!scrollView_) {
        scrollView_ = new platform::ScrollView();
        scrollView_->setHasHorizontalScroller(false);
        scrollView_->setHasVerticalScroller(false);
        scrollView_->setDrawsBackground(false);
        scrollView_->setContentInsets(platform::EdgeInsets {});
        scrollView_->setDocumentView(infoView());
    }
    return scrollView_;
}

platform::TextView* PZUpdateViewController::infoView()
{
    if (!infoView_) {
        infoView_ = new platform::TextView();
        infoView_->setFont(platform::Font::systemFont(13));
        infoView_->setEditable(false);
        infoView_->setDrawsBackground(false);
    }
    return infoView_;
}

platform::Button* PZUpdateViewController::skipBtn()
{
    if (!skipBtn_) {
        skipBtn_ = platform::Button::withTitle(text("Skip This Version"), this, "skip");
    }
    return skipBtn_;
}

platform::Button* PZUpdateViewController::cancelBtn()
{
    if (!cancelBtn_) {
        cancelBtn_ = platform::Button::withTitle(text("Cancel"), this, "cancel");
    }
    return cancelBtn_;
}

platform::Button* PZUpdateViewController::updateBtn()
{
    if (!updateBtn_) {
        updateBtn_ = platform::Button::withTitle(text("Update"), this, "update");
        updateBtn_->setBezelColor(platform::Color::controlAccentColor());
    }
    return updateBtn_;
}

void PZUpdateViewController::loadView()
{
    setView(new platform::View());
}

void PZUpdateViewController::viewDidLoad()
{
    for (platform::View* subview :
        std::initializer_list<platform::View*> { effectView(), scrollView(), skipBtn(), cancelBtn(), updateBtn() }) {
        view()->addSubview(subview);
    }
}

void PZUpdateViewController::viewDidLayout()
{
    const QSizeF size = view()->bounds().size();
    effectView()->setFrame(view()->bounds());
    for (platform::Button* button : { updateBtn(), cancelBtn(), skipBtn() }) {
        button->sizeToFit();
    }
    const QSizeF update = updateBtn()->frame().size();
    updateBtn()->setFrameOrigin(QPointF(size.width() - 20 - update.width(), 10));
    const QSizeF cancel = cancelBtn()->frame().size();
    cancelBtn()->setFrameOrigin(QPointF(updateBtn()->frame().x() - 5 - cancel.width(), 10));
    skipBtn()->setFrameOrigin(QPointF(20, 10));
    // 40 points stay free under the transparent title bar.
    const double bottom = updateBtn()->frame().y() + update.height() + 10;
    scrollView()->setFrame(QRectF(20, bottom, size.width() - 40, size.height() - bottom - 40));
}

void PZUpdateViewController::reloadInfo()
{
    platform::TextView* notes = infoView();
    notes->setString(info_.value_or(QString()));
    const double height = textSize(notes->string(), notes->font(), notesWidth).height();
    if (platform::Window* window = this->window()) {
        window->setFrame(QRectF(0, 0, windowWidth, std::min(height + extraHeight(), highestWindow)), true);
        window->center();
    }
}

void PZUpdateViewController::closeWindow()
{
    if (platform::Window* window = this->window()) {
        window->close();
    }
}

void PZUpdateViewController::skip()
{
    closeWindow();
    PZUserDefaults::shared().set(
        newVersion_ ? QVariant(*newVersion_) : QVariant(), QStringLiteral("PZUpdateSkipVersion"));
    PZUserDefaults::shared().standardDefaults().synchronize();
}

void PZUpdateViewController::cancel()
{
    closeWindow();
}

void PZUpdateViewController::update()
{
    if (const std::optional<QString> address = PZUpdateManager::shared().appStoreUrl()) {
        const QUrl page(*address, QUrl::StrictMode);
        if (page.isValid() && !page.scheme().isEmpty()) {
            platform::Workspace::shared().openURL(page);
        }
    }
    closeWindow();
}

} // namespace pz
