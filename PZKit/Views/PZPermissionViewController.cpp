#include "PZKit/Views/PZPermissionViewController.h"

#include "PZKit/Foundation/StoredClosure.h"
#include "PZKit/Views/PZPermissionBoxView.h"
#include "PZKit/Views/PZPermissionItem.h"
#include "PZKit/Views/PZPermissionManager.h"
#include "PZKit/Views/PZPermissionView.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DistributedCenter.h"

#include <limits>

namespace pz {

namespace {

platform::Button* pushButton(const QString& key, QObject* target, const char* action)
{
    return platform::Button::withTitle(PZPermissionManager::shared().localizedText(key), target, action);
}

} // namespace

PZPermissionViewController::PZPermissionViewController(QObject* parent)
    : ViewController(parent)
{
}

platform::VisualEffectView* PZPermissionViewController::effectView()
{
    if (!effectView_) {
        effectView_ = new platform::VisualEffectView();
        effectView_->setBlendingMode(platform::VisualEffectBlendingMode::BehindWindow);
    }
    return effectView_;
}

platform::TextField* PZPermissionViewController::titleLabel()
{
    if (!titleLabel_) {
        const QString text
            = PZPermissionManager::shared().localizedFormatWithAppName(QStringLiteral("Permission sub Title"));
        titleLabel_ = platform::TextField::wrappingLabelWithString(text);
        titleLabel_->setFont(platform::Font::systemFont(15));
        titleLabel_->setAlignment(platform::TextAlignment::Center);
    }
    return titleLabel_;
}

platform::Button* PZPermissionViewController::openBtn()
{
    if (!openBtn_) {
        platform::Image image = PZPermissionManager::loadPermissionImage(QStringLiteral("search_finder@2x.png"));
        image.setTemplate(true);
        openBtn_ = platform::Button::withImage(image, this, "displayInFinder");
        openBtn_->setBordered(false);
        openBtn_->setToolTipText(PZPermissionManager::shared().localizedText(QStringLiteral("Display in Finder")));
    }
    return openBtn_;
}

PZPermissionBoxView* PZPermissionViewController::box()
{
    if (!box_)
        box_ = new PZPermissionBoxView();
    return box_;
}

platform::Button* PZPermissionViewController::lookBtn()
{
    if (!lookBtn_) {
        lookBtn_ = pushButton(QStringLiteral("View permission setting tutorail"), this, "lookTutorialVideo");
        lookBtn_->setBezelColor(platform::Color::controlAccentColor());
        // Decided once: a link set later does not show the button.
        const auto& link = PZPermissionManager::shared().tutorialLink();
        lookBtn_->setHidden(!link || link->isEmpty());
    }
    return lookBtn_;
}

// The two buttons target their controller: sent up the responder chain, their actions would not reach it
// while the window is not key.
platform::Button* PZPermissionViewController::quitBtn()
{
    if (!quitBtn_)
        quitBtn_ = pushButton(QStringLiteral("Quit App"), this, "quitApp");
    return quitBtn_;
}

platform::Button* PZPermissionViewController::skipBtn()
{
    if (!skipBtn_)
        skipBtn_ = pushButton(QStringLiteral("Skip"), this, "skip");
    return skipBtn_;
}

QList<PZPermissionItem*> PZPermissionViewController::items() const
{
    QList<PZPermissionItem*> rows;
    if (!box_ || !box_->contentView())
        return rows;
    for (platform::View* subview : box_->contentView()->subviews()) {
        if (auto* row = qobject_cast<PZPermissionItem*>(subview))
            rows.append(row);
    }
    return rows;
}

void PZPermissionViewController::loadView()
{
    auto* root = new PZPermissionView(QRectF(0, 0, 600, 300));
    for (platform::View* subview :
        QList<platform::View*> { effectView(), titleLabel(), openBtn(), box(), lookBtn(), quitBtn(), skipBtn() })
        root->addSubview(subview);
    setView(root);
}

void PZPermissionViewController::viewDidLayout()
{
    ViewController::viewDidLayout();
    platform::View* root = view();
    const double w = root->frame().width();
    effectView()->setFrame(root->bounds());
    openBtn()->setFrame(QRectF(w - 26, 8, 18, 18));
    const QSizeF title = titleLabel()->sizeThatFits(QSizeF(w - 80, std::numeric_limits<double>::max()));
    titleLabel()->setFrame(QRectF(w / 2 - title.width() / 2, 60, title.width(), title.height()));
    const qsizetype n = authTypes_.size();
    const QRectF titleFrame = titleLabel()->frame();
    box()->setFrame(QRectF(40, titleFrame.y() + titleFrame.height() + 20, w - 80, boxHeight(n)));
    // The box places its content view in its own layout; the rows need that view's size now.
    box()->layoutSubtreeIfNeeded();
    if (platform::View* content = box()->contentView()) {
        const double rowWidth = content->frame().width() - 60;
        // The content view is not flipped: the last row sits lowest, so the rows read in model order.
        double y = itemSpace_;
        const QList<platform::View*> rows = content->subviews();
        for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
            (*it)->setFrame(QRectF(30, y, rowWidth, itemHeight_));
            y += itemHeight_ + itemSpace_;
        }
    }
    const QRectF boxFrame = box()->frame();
    const double buttonsY = boxFrame.y() + boxFrame.height() + 10;
    lookBtn()->sizeToFit();
    lookBtn()->setFrameOrigin(QPointF(boxFrame.x(), buttonsY));
    skipBtn()->sizeToFit();
    skipBtn()->setFrameOrigin(QPointF(boxFrame.x() + boxFrame.width() - skipBtn()->frame().width(), buttonsY));
    quitBtn()->sizeToFit();
    quitBtn()->setFrameOrigin(QPointF(skipBtn()->frame().x() - quitBtn()->frame().width() - 5, buttonsY));
}

void PZPermissionViewController::reloadItems()
{
    platform::View* root = view();
    platform::View* content = box()->contentView();
    for (PZPermissionItem* row : items()) {
        row->removeFromSuperview();
        delete row;
    }
    for (const auto& model : authTypes_) {
        auto* row = new PZPermissionItem();
        row->setModel(model);
        row->updateContent();
        content->addSubview(row);
    }
    if (platform::Window* window = root->window()) {
        QRectF frame = window->frame();
        frame.setHeight(boxHeight(authTypes_.size()) + 180);
        window->setFrame(frame, true);
    }
    root->setNeedsLayout(true);
}

void PZPermissionViewController::refreshItems()
{
    bool allGranted = true;
    for (PZPermissionItem* row : items()) {
        row->updateState();
        allGranted = allGranted && row->isGranted();
    }
    if (allGranted && allAuthPassedHandler_)
        callStored(allAuthPassedHandler_);
}

void PZPermissionViewController::displayInFinder(QObject*)
{
    if (const auto main = platform::Bundle::main())
        platform::Workspace::shared().activateFileViewerSelectingURLs({ QUrl::fromLocalFile(main->bundlePath()) });
}

void PZPermissionViewController::lookTutorialVideo(QObject*)
{
    const auto& link = PZPermissionManager::shared().tutorialLink();
    if (!link)
        return;
    const QUrl url(*link, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        platform::Workspace::shared().openURL(url);
}

void PZPermissionViewController::quitApp(QObject*)
{
    if (quitHandler_)
        callStored(quitHandler_);
    // What the handler posted to other processes leaves before the process ends.
    platform::DistributedCenter::shared().flush();
    platform::Application::shared().terminate(nullptr);
}

void PZPermissionViewController::skip(QObject*)
{
    if (skipHandler_)
        callStored(skipHandler_);
}

} // namespace pz
