#pragma once

// One row of the permission window: the permission's icon, a checkbox that shows whether it is granted and
// names it, its explanation, and an "Authorize" button that opens its System Settings page. Flipped. The
// four views are made with the row; the row tests its permission through the shared manager.

#include "PZKit/Views/PZPermissionModel.h"

#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/AppKit/View.h"

#include <memory>

namespace pz {

class PZPermissionItem : public platform::View {
    Q_OBJECT
public:
    explicit PZPermissionItem(const QRectF& frame = {});

    bool isFlipped() const override { return true; }

    platform::ImageView* iconView();
    platform::Button* checkBtn();
    platform::TextField* infoLabel();
    platform::Button* authBtn();
    const std::shared_ptr<PZPermissionModel>& model() const { return model_; }
    void setModel(std::shared_ptr<PZPermissionModel> model) { model_ = std::move(model); }

    // Fills the row from its model, then tests it.
    virtual void updateContent();
    // Tests the permission (unspecified counts as missing): the checkbox on and the button hidden when granted.
    virtual void updateState();
    // Whether the last test found the permission granted.
    bool isGranted() const;

    void layout() override;

    Q_INVOKABLE void checkBtnClick(QObject* sender = nullptr);
    Q_INVOKABLE void authBtnClick(QObject* sender = nullptr);

private:
    platform::ImageView* iconView_ = nullptr;
    platform::Button* checkBtn_ = nullptr;
    platform::TextField* infoLabel_ = nullptr;
    platform::Button* authBtn_ = nullptr;
    std::shared_ptr<PZPermissionModel> model_;
};

} // namespace pz
