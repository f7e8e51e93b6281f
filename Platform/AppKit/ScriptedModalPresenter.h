#pragma once

// A presenter for tests: no dialog appears. Alerts are answered by a handler (default: the first button) and
// panels by a handler that also picks the chosen URLs (default: cancel). Every alert and panel shown is recorded.
// Begun alerts and panels answer on a later turn of the main loop, or stay pending while holdsBegunPanels().

#include "Platform/AppKit/ModalPresenter.h"

#include <memory>
#include <vector>

namespace platform {

class ScriptedModalPresenter : public ModalPresenter {
public:
    using AlertHandler = std::function<ModalResponse(Alert&)>;
    using PanelHandler = std::function<ModalResponse(SavePanel&, QList<QUrl>& chosen)>;

    struct AlertRecord {
        Alert alert; // a copy as shown
        bool asSheet = false;
        Window* window = nullptr;
    };
    struct PanelRecord {
        bool openPanel = false;
        bool asSheet = false;
        bool modal = false;
        Window* window = nullptr;
    };

    // Installs a new scripted presenter as the shared one and returns it.
    static ScriptedModalPresenter& install();

    void setAlertHandler(AlertHandler handler) { alertHandler_ = std::move(handler); }
    // Shorthand: every alert answers as if the button at the index was pressed, with the suppression box state.
    void answerAlertsWithButton(int index, int suppressionState = 0);
    void setPanelHandler(PanelHandler handler) { panelHandler_ = std::move(handler); }
    // Shorthand: every panel answers OK with these URLs (or cancel when empty).
    void answerPanelsWith(const QList<QUrl>& urls);

    void setHoldsBegunPanels(bool holds) { holdsBegunPanels_ = holds; }
    bool holdsBegunPanels() const { return holdsBegunPanels_; }
    // Begun panels waiting for an answer (only while holding them).
    const std::vector<SavePanel*>& pendingPanels() const { return pending_; }
    // Answers the oldest pending panel through its handler.
    bool answerPendingPanel();

    const std::vector<AlertRecord>& alerts() const { return alerts_; }
    const std::vector<PanelRecord>& panels() const { return panels_; }

    ModalResponse runAlert(Alert& alert) override;
    void beginAlert(Alert& alert, Window* window, Alert::Completion completion) override;
    ModalResponse runPanel(SavePanel& panel) override;
    void beginPanel(SavePanel& panel, Window* window) override;

private:
    ModalResponse answerAlert(Alert& alert);
    ModalResponse answerPanel(SavePanel& panel, QList<QUrl>& chosen);
    void removePending(SavePanel* panel);

    AlertHandler alertHandler_;
    PanelHandler panelHandler_;
    bool holdsBegunPanels_ = false;
    std::vector<SavePanel*> pending_;
    std::vector<AlertRecord> alerts_;
    std::vector<PanelRecord> panels_;
    // What the presenter leaves queued or in a panel holds it through this: it may be replaced first.
    std::shared_ptr<ScriptedModalPresenter*> self_ = std::make_shared<ScriptedModalPresenter*>(this);
};

} // namespace platform
