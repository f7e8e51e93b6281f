#pragma once

// The content of the update window: the release notes in a scrolling text view over a translucent material,
// and three buttons: skip this version (stores it), cancel, update (opens the store page). The views are
// made on first use; the buttons' actions are skip, cancel and update.

#include "Platform/AppKit/ViewController.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class Button;
class ScrollView;
class TextView;
class VisualEffectView;
} // namespace platform

namespace pz {

class PZUpdateViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit PZUpdateViewController(QObject* parent = nullptr);
    ~PZUpdateViewController() override;

    std::optional<QString> info() const { return info_; }
    void setInfo(const std::optional<QString>& notes) { info_ = notes; }
    std::optional<QString> newVersion() const { return newVersion_; }
    void setNewVersion(const std::optional<QString>& version) { newVersion_ = version; }
    bool showSkipButton() const { return showSkipButton_; }
    // The skip button is hidden exactly when this is false; it keeps its place.
    void setShowSkipButton(bool shows);

    // Shows the notes and sizes the window to them: 500 wide, as high as the notes need plus room for the
    // title bar and buttons, at most 600; then centres it.
    void reloadInfo();

    // Closes the window, then stores the version under "PZUpdateSkipVersion".
    Q_INVOKABLE void skip();
    Q_INVOKABLE void cancel();
    // Opens the store page, when there is one, and closes the window.
    Q_INVOKABLE void update();

    platform::VisualEffectView* effectView();
    platform::ScrollView* scrollView();
    platform::TextView* infoView();
    platform::Button* skipBtn();
    platform::Button* cancelBtn();
    platform::Button* updateBtn();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;

private:
    void closeWindow();

    std::optional<QString> info_;
    std::optional<QString> newVersion_;
    bool showSkipButton_ = true;
    QPointer<platform::VisualEffectView> effectView_;
    QPointer<platform::ScrollView> scrollView_;
    QPointer<platform::TextView> infoView_;
    QPointer<platform::Button> skipBtn_;
    QPointer<platform::Button> cancelBtn_;
    QPointer<platform::Button> updateBtn_;
};

} // namespace pz
