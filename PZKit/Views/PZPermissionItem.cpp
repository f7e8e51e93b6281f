#include "PZKit/Views/PZPermissionItem.h"

#include "PZKit/Views/PZPermissionManager.h"

namespace pz {

PZPermissionItem::PZPermissionItem(const QRectF& frame)
    : View(frame)
{
    addSubview(iconView());
    addSubview(checkBtn());
    addSubview(infoLabel());
    addSubview(authBtn());
}

platform::ImageView* PZPermissionItem::iconView()
{
    if (!iconView_) {
        iconView_ = new platform::ImageView();
        iconView_->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
    }
    return iconView_;
}

platform::Button* PZPermissionItem::checkBtn()
{
    if (!checkBtn_)
        checkBtn_ = platform::Button::checkbox(QString(), this, "checkBtnClick");
    return checkBtn_;
}

platform::TextField* PZPermissionItem::infoLabel()
{
    if (!infoLabel_) {
        infoLabel_ = platform::TextField::labelWithString(QString());
        infoLabel_->setFont(platform::Font::systemFont(10));
        infoLabel_->setTextColor(platform::Color::lightGrayColor());
    }
    return infoLabel_;
}

platform::Button* PZPermissionItem::authBtn()
{
    if (!authBtn_) {
        const QString title = PZPermissionManager::shared().localizedText(QStringLiteral("Authorize"));
        authBtn_ = platform::Button::withTitle(title, this, "authBtnClick");
        authBtn_->setBezelColor(platform::Color::controlAccentColor());
    }
    return authBtn_;
}

void PZPermissionItem::updateContent()
{
    auto& manager = PZPermissionManager::shared();
    const char* image = nullptr;
    const char* title = nullptr;
    switch (model_ ? model_->authType : PZPermissionAuthType::unspecified) {
    case PZPermissionAuthType::screenCapture:
        image = "ScreenRecording@2x.png";
        title = "Screen recording permission authorization";
        break;
    case PZPermissionAuthType::fullDiskAccess:
        image = "Folder@2x.png";
        title = "Full disk access authorization";
        break;
    case PZPermissionAuthType::accessibility:
        image = "Accessbility@2x.png";
        title = "Accessibility permission authorization";
        break;
    case PZPermissionAuthType::unspecified:
        break;
    }
    if (image) {
        iconView()->setImage(PZPermissionManager::loadPermissionImage(QString::fromLatin1(image)));
        checkBtn()->setTitle(manager.localizedText(QString::fromLatin1(title)));
    }
    if (model_ && !model_->desc.isEmpty())
        infoLabel()->setStringValue(u'*' + model_->desc);
    updateState();
}

void PZPermissionItem::updateState()
{
    const PZPermissionAuthType type = model_ ? model_->authType : PZPermissionAuthType::unspecified;
    const bool granted = type != PZPermissionAuthType::unspecified && PZPermissionManager::shared().isAuthorized(type);
    checkBtn()->setState(granted ? platform::ControlState::on : platform::ControlState::off);
    authBtn()->setHidden(granted);
}

bool PZPermissionItem::isGranted() const
{
    return checkBtn_ && checkBtn_->state() == platform::ControlState::on;
}

void PZPermissionItem::layout()
{
    View::layout();
    const double h = frame().height();
    checkBtn()->sizeToFit();
    infoLabel()->sizeToFit();
    authBtn()->sizeToFit();
    const QSizeF check = checkBtn()->frame().size();
    if (!infoLabel()->stringValue().isEmpty()) {
        iconView()->setFrame(QRectF(0, h / 2 - 25, 20, 20));
        checkBtn()->setFrameOrigin(QPointF(30, h / 2 - 15 - check.height() / 2));
    } else {
        iconView()->setFrame(QRectF(0, h / 2 - 10, 20, 20));
        checkBtn()->setFrameOrigin(QPointF(30, h / 2 - 10));
    }
    infoLabel()->setFrameOrigin(QPointF(30, h / 2 + 5));
    const QSizeF button = authBtn()->frame().size();
    authBtn()->setFrameOrigin(QPointF(frame().width() - button.width(), h / 2 - button.height() / 2));
}

void PZPermissionItem::checkBtnClick(QObject*)
{
    // Only the tests change the checkbox; the click just opens the page.
    platform::Button* box = checkBtn();
    box->setState(
        box->state() == platform::ControlState::on ? platform::ControlState::off : platform::ControlState::on);
    authBtnClick(nullptr);
}

void PZPermissionItem::authBtnClick(QObject*)
{
    auto& manager = PZPermissionManager::shared();
    switch (model_ ? model_->authType : PZPermissionAuthType::unspecified) {
    case PZPermissionAuthType::screenCapture:
        manager.openScreenCaptureSetting();
        break;
    case PZPermissionAuthType::fullDiskAccess:
        manager.openFullDiskAccessSetting();
        break;
    case PZPermissionAuthType::accessibility:
        manager.openPrivacyAccessibilitySetting();
        break;
    case PZPermissionAuthType::unspecified:
        break;
    }
}

} // namespace pz
