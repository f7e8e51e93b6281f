#pragma once

// The permission window's content: a title line, one row per requested permission on a rounded panel, and
// the buttons to reveal the application in Finder, open the tutorial, quit or skip. Views are made on first
// use; rows are rebuilt by reloadItems and re-tested by refreshItems. Texts come from the manager's table,
// shown as plain text.

#include "PZKit/Views/PZPermissionModel.h"

#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/AppKit/ViewController.h"
#include "Platform/AppKit/VisualEffectView.h"

#include <functional>

namespace pz {

class PZPermissionBoxView;
class PZPermissionItem;

class PZPermissionViewController : public platform::ViewController {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit PZPermissionViewController(QObject* parent = nullptr);

    const PZPermissionModels& authTypes() const { return authTypes_; }
    void setAuthTypes(const PZPermissionModels& models) { authTypes_ = models; }
    // Called by refreshItems when every row is granted (also when there are none).
    void setAllAuthPassedHandler(Handler handler) { allAuthPassedHandler_ = std::move(handler); }
    void setSkipHandler(Handler handler) { skipHandler_ = std::move(handler); }
    // Called by the quit button before the application terminates.
    void setQuitHandler(Handler handler) { quitHandler_ = std::move(handler); }

    double itemHeight() const { return itemHeight_; }
    double itemSpace() const { return itemSpace_; }

    platform::VisualEffectView* effectView();
    platform::TextField* titleLabel();
    platform::Button* openBtn();
    PZPermissionBoxView* box();
    platform::Button* lookBtn();
    platform::Button* quitBtn();
    platform::Button* skipBtn();
    // The rows, in the box's subview order.
    QList<PZPermissionItem*> items() const;

    void loadView() override;
    void viewDidLayout() override;

    // Rebuilds the rows from authTypes and gives the window the height they need.
    void reloadItems();
    // Tests every row again; reports all granted through the handler.
    virtual void refreshItems();

    Q_INVOKABLE void displayInFinder(QObject* sender = nullptr);
    Q_INVOKABLE void lookTutorialVideo(QObject* sender = nullptr);
    Q_INVOKABLE void quitApp(QObject* sender = nullptr);
    Q_INVOKABLE void skip(QObject* sender = nullptr);

private:
    double boxHeight(qsizetype rows) const { return itemSpace_ * double(rows + 1) + itemHeight_ * double(rows); }

    PZPermissionModels authTypes_;
    Handler allAuthPassedHandler_;
    Handler skipHandler_;
    Handler quitHandler_;
    double itemHeight_ = 50.0;
    double itemSpace_ = 25.0;
    platform::VisualEffectView* effectView_ = nullptr;
    platform::TextField* titleLabel_ = nullptr;
    platform::Button* openBtn_ = nullptr;
    PZPermissionBoxView* box_ = nullptr;
    platform::Button* lookBtn_ = nullptr;
    platform::Button* quitBtn_ = nullptr;
    platform::Button* skipBtn_ = nullptr;
};

} // namespace pz
