#pragma once

// One preview of the panel: the application's icon and the window's title on top, the window's screenshot
// below, and the quit, close, minimise and full-screen buttons over the screenshot's corner while the pointer
// is inside. Announces its title and screen rectangle for the panel's title window. Made and reused by the
// panel's collection view, which owns it.

#include "Main/DisplayManager/ApplicationWindowModel.h"
#include "Main/Preview/OperateButton.h"

#include "Platform/AppKit/CollectionViewItem.h"

#include <QPointer>

#include <memory>

namespace platform {
class ImageView;
}
namespace pz {
class PZTextField;
}

class DisplayItem : public platform::CollectionViewItem {
    Q_OBJECT
public:
    explicit DisplayItem(QObject* parent = nullptr);
    ~DisplayItem() override;

    const std::shared_ptr<ApplicationWindowModel>& windowModel() const { return windowModel_; }
    void setWindowModel(std::shared_ptr<ApplicationWindowModel> model) { windowModel_ = std::move(model); }

    virtual void showButtons(bool show);
    virtual void layoutButtons();
    // Asks the model for a screenshot of the screenshot view's size; only the newest request may fill it.
    virtual void loadScreenshot();

    platform::ImageView* logoView();
    pz::PZTextField* titleLabel();
    platform::ImageView* shotView();
    OperateButton* quitBtn();
    OperateButton* closeBtn();
    OperateButton* miniBtn();
    OperateButton* fullscreenBtn();

    // Shows the model: title, icon, alignment, buttons hidden; the screenshot follows the next layout.
    void reloadContent();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;

private:
    OperateButton* makeButton(OperateButtonType type, QPointer<OperateButton>& slot);
    void act(OperateButtonType type);
    void toggle(const QString& attribute);
    void hideButtons();

    std::shared_ptr<ApplicationWindowModel> windowModel_;
    QPointer<platform::ImageView> logoView_;
    QPointer<pz::PZTextField> titleLabel_;
    QPointer<platform::ImageView> shotView_;
    QPointer<OperateButton> quitBtn_;
    QPointer<OperateButton> closeBtn_;
    QPointer<OperateButton> miniBtn_;
    QPointer<OperateButton> fullscreenBtn_;
    // The newest screenshot request; answers to older ones are dropped.
    quint64 screenshotRequest_ = 0;
    bool screenshotWanted_ = false;
};
