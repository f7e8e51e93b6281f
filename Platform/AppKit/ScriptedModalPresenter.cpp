/*
 * Records each alert and panel in the order shown, then answers through the installed handlers.
 * Run calls answer at once; begun calls post their answer to the main run loop, or, for panels
 * while holding, wait in pending_ until answerPendingPanel() or cancel(). Posted work reaches the
 * presenter only through a weak pointer to self_, so a replaced presenter leaves a posted alert
 * unanswered and a posted panel cancelled.
 */
#include "Platform/AppKit/ScriptedModalPresenter.h"

#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <utility>

namespace platform {

ScriptedModalPresenter& ScriptedModalPresenter::install()
{
    auto presenter = std::make_unique<ScriptedModalPresenter>();
    // The reference is taken before ownership moves into the shared slot, which then keeps the
    // presenter alive.
    auto& ref = *presenter;
    ModalPresenter::setShared(std::move(presenter));
    return ref;
}

void ScriptedModalPresenter::answerAlertsWithButton(int index, int suppressionState)
{
    alertHandler_ = [index, suppressionState](Alert& alert) {
        alert.setSuppressionButtonState(suppressionState);
        return Alert::responseForButton(index);
    };
}

void ScriptedModalPresenter::answerPanelsWith(const QList<QUrl>& urls)
{
    panelHandler_ = [urls](SavePanel&, QList<QUrl>& chosen) {
        chosen = urls;
        // An empty list answers cancel and leaves chosen empty.
        return urls.isEmpty() ? ModalResponses::cancel : ModalResponses::ok;
    };
}

ModalResponse ScriptedModalPresenter::answerAlert(Alert& alert)
{
    if (alertHandler_)
        return alertHandler_(alert);
    return Alert::responseForButton(0);
}

ModalResponse ScriptedModalPresenter::answerPanel(SavePanel& panel, QList<QUrl>& chosen)
{
    if (panelHandler_)
        return panelHandler_(panel, chosen);
    return ModalResponses::cancel;
}

ModalResponse ScriptedModalPresenter::runAlert(Alert& alert)
{
    alerts_.push_back({ alert, false, nullptr });
    return answerAlert(alert);
}

void ScriptedModalPresenter::beginAlert(Alert& alert, Window* window, Alert::Completion completion)
{
    alerts_.push_back({ alert, true, window });
    // If the alert is owned by a shared pointer, this keeps it alive until the posted task runs;
    // otherwise the lock yields null and nothing is held.
    auto keep = alert.weak_from_this().lock();
    // An alert that goes first takes its answer with it.
    auto target = std::make_shared<Alert*>(&alert);
    alert.setSheetEndHandler([target] { *target = nullptr; });
    std::weak_ptr<ScriptedModalPresenter*> presenter = self_;
    RunLoop::main().post([presenter, keep, target, completion = std::move(completion)] {
        auto self = presenter.lock();
        Alert* shown = *target;
        if (!self || !shown)
            return;
        // Cleared before answering, so the alert's end handler no longer points at this task's
        // target.
        shown->setSheetEndHandler(nullptr);
        const ModalResponse response = (*self)->answerAlert(*shown);
        if (completion)
            completion(response);
    });
}

ModalResponse ScriptedModalPresenter::runPanel(SavePanel& panel)
{
    panels_.push_back({ panel.isOpenPanel(), false, true, nullptr });
    QList<QUrl> chosen;
    const ModalResponse response = answerPanel(panel, chosen);
    // Finishing with the chosen URLs is what makes url() return the first of them after OK.
    panel.finish(response, chosen);
    return response;
}

void ScriptedModalPresenter::beginPanel(SavePanel& panel, Window* window)
{
    panels_.push_back({ panel.isOpenPanel(), window != nullptr, false, window });
    SavePanel* target = &panel;
    std::weak_ptr<ScriptedModalPresenter*> presenter = self_;
    // A held panel stays pending; its cancel handler drops it from pending_ and ends it as
    // cancelled, with no URLs.
    if (holdsBegunPanels_) {
        pending_.push_back(target);
        panel.setCancelHandler([presenter, target] {
            if (auto self = presenter.lock())
                (*self)->removePending(target);
            target->finish(ModalResponses::cancel, {});
        });
        return;
    }
    auto keep = panel.weak_from_this().lock();
    // A panel that goes first (it then runs its cancel handler) is not answered.
    auto shown = std::make_shared<SavePanel*>(target);
    panel.setCancelHandler([shown] {
        // std::exchange hands the panel to whichever of cancel or the posted task runs first; the
        // other finds null, so the panel is finished only once.
        if (SavePanel* panel = std::exchange(*shown, nullptr))
            panel->finish(ModalResponses::cancel, {});
    });
    RunLoop::main().post([presenter, keep, shown] {
        auto self = presenter.lock();
        SavePanel* panel = std::exchange(*shown, nullptr);
        if (!panel)
            return;
        // Without its presenter the panel still ends, as cancelled.
        QList<QUrl> chosen;
        const ModalResponse response = self ? (*self)->answerPanel(*panel, chosen) : ModalResponses::cancel;
        panel->finish(response, chosen);
    });
}

bool ScriptedModalPresenter::answerPendingPanel()
{
    if (pending_.empty())
        return false;
    // The oldest pending panel is at the front; it is removed before it is answered, so it can be
    // answered only once.
    SavePanel* panel = pending_.front();
    removePending(panel);
    QList<QUrl> chosen;
    const ModalResponse response = answerPanel(*panel, chosen);
    panel->finish(response, chosen);
    return true;
}

void ScriptedModalPresenter::removePending(SavePanel* panel)
{
    // Erase-remove drops every entry for the panel; a panel that is not pending leaves the list
    // unchanged.
    pending_.erase(std::remove(pending_.begin(), pending_.end(), panel), pending_.end());
}

} // namespace platform
