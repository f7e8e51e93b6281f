#pragma once

// A row of self-drawn window buttons built from a list of kinds: the whole row shows the buttons' symbols
// while the pointer is over it, and a click closes, miniaturises or toggles full screen on the row's window and
// reports the kind clicked. A full-screen button turns into an exit button (and back) 0.2 s after a click, and
// 0.5 s after the row moves into a window that is already in full screen. Flipped. Owned by its superview.

#include "PZKit/Views/PZWindowButtonType.h"

#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/View.h"

#include <QList>

#include <functional>
#include <optional>

namespace pz {

class PZWindowButton;

class PZWindowOperateView : public platform::View {
    Q_OBJECT
public:
    using OperateHandler = std::function<void(PZWindowButtonType)>;

    explicit PZWindowOperateView(const QRectF& frame = {});
    // The buttons for the kinds, built at once.
    explicit PZWindowOperateView(const QList<PZWindowButtonType>& types);

    const OperateHandler& operateHandler() const { return operateHandler_; }
    void setOperateHandler(OperateHandler handler) { operateHandler_ = std::move(handler); }
    const std::optional<QList<PZWindowButtonType>>& buttonTypes() const { return buttonTypes_; }
    // Rebuilds the buttons.
    void setButtonTypes(const std::optional<QList<PZWindowButtonType>>& types);
    // 14.5 and 9 on macOS 26 and later, else 13 and 7.5.
    double buttonWH() const { return buttonWH_; }
    double buttonMargin() const { return buttonMargin_; }

    // The first button of that kind; null when there is none.
    PZWindowButton* buttonForType(PZWindowButtonType type) const;
    // One button per kind (exit-full-screen entries skipped, yet counted in the row's width).
    void reloadButtons();
    void handleButtonClick(PZWindowButton* button);

    bool isFlipped() const override { return true; }
    void viewDidMoveToWindow() override;
    void layout() override;
    void updateTrackingAreas() override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;

    // The buttons' action.
    Q_INVOKABLE void opreateButtonClicked(QObject* sender);

private:
    QList<PZWindowButton*> buttons() const;
    void setAllHover(bool hover);

    OperateHandler operateHandler_;
    std::optional<QList<PZWindowButtonType>> buttonTypes_;
    const double buttonWH_;
    const double buttonMargin_;
    // The buttons a rebuild took out: the row deletes them on a later turn, or when it goes.
    platform::RetiredObjects retired_ { platform::RetiredObjects::viewRule() };
};

} // namespace pz
