#pragma once

// The preview panel's content: finds the application of a Dock item, asks the coordinator for its windows,
// places the panel against the Dock, fills the collection of previews, follows whether the pointer is inside
// the panel, and shows the title window of the hovered preview. Owned by its DockWindowController.
// Main thread only.

#include "App/DockElementWrapper.h"
#include "App/DockPosition.h"
#include "Base/BaseViewController.h"
#include "Main/DisplayManager/ApplicationModel.h"

#include "Platform/AppKit/Event.h"
#include "Platform/AppKit/Screen.h"
#include "Platform/Desktop/RunningApplication.h"

#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

namespace platform {
class VisualEffectView;
}
namespace pz {
class PZCollectionView;
}
class DockTitleWindow;

class DockViewController : public BaseViewController {
    Q_OBJECT
public:
    explicit DockViewController(QObject* parent = nullptr);
    ~DockViewController() override;

    const ApplicationModel::WindowList& dataArr() const { return dataArr_; }
    const platform::RunningApplicationRef& runningApp() const { return runningApp_; }
    const std::shared_ptr<DockElementWrapper>& dockElement() const { return dockElement_; }
    DockTitleWindow* titleWindow() const { return titleWindow_.get(); }
    // Whether the pointer is inside the visible panel window.
    bool isMouseEnter() const { return isMouseEnter_; }
    platform::VisualEffectView* effectView();
    pz::PZCollectionView* collectionView();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;

    // Shows the windows of the item's application, or hides when it is not running or has none.
    virtual void show(const std::shared_ptr<DockElementWrapper>& dockElement);
    virtual void hidePanel();
    virtual void layoutPanel(DockPosition dockPosition);
    // Where the panel goes for the stored item and the windows listed now; the zero rectangle without an
    // item or for an unknown position.
    virtual QRectF panelFrame(DockPosition dockPosition) const;
    virtual void addTitleObservers();
    // Shows the title window above a preview whose frame in screen coordinates is `rect`.
    virtual void showTitle(const QString& title, const QRectF& rect);

    // The panel's frame for `count` previews of side 250 x `scale` beside an item; `dockThickness` is asked
    // only for a left or right Dock.
    static QRectF panelFrame(DockPosition dockPosition, const DockElementWrapper* dockElement, qsizetype count,
        double scale, const std::function<double()>& dockThickness);

    // The mouse-moved monitor's handler.
    void trackPanelHover(const platform::Event& event);

private:
    // After a refresh under a still pointer: the title follows the preview now under it, or goes.
    void followPointer();
    void receivedShowWindowTitle(const QVariantMap& userInfo);
    void receivedHideWindowTitle();
    static double previewSide();

    ApplicationModel::WindowList dataArr_;
    platform::RunningApplicationRef runningApp_;
    std::shared_ptr<DockElementWrapper> dockElement_;
    std::unique_ptr<DockTitleWindow> titleWindow_;
    bool isMouseEnter_ = false;
    QPointer<platform::VisualEffectView> effectView_;
    QPointer<pz::PZCollectionView> collectionView_;
};
