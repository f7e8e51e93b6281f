#include "Platform/AppKit/ScriptedModalPresenter.h"

#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace platform {

ScriptedModalPresenter& ScriptedModalPresenter::install()
{
    auto presenter = std::make_unique<ScriptedModalPresenter>();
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
    auto keep = alert.weak_from_this().lock();
    Alert* target = &alert;
    RunLoop::main().post([this, keep, target, completion = std::move(completion)] {
        const ModalResponse response = answerAlert(*target);
        if (completion)
            completion(response);
    });
}

ModalResponse ScriptedModalPresenter::runPanel(SavePanel& panel)
{
    panels_.push_back({ panel.isOpenPanel(), false, true, nullptr });
    QList<QUrl> chosen;
    const ModalResponse response = answerPanel(panel, chosen);
    panel.finish(response, chosen);
    return response;
}

void ScriptedModalPresenter::beginPanel(SavePanel& panel, Window* window)
{
    panels_.push_back({ panel.isOpenPanel(), window != nullptr, false, window });
    SavePanel* target = &panel;
    if (holdsBegunPanels_) {
        pending_.push_back(target);
        panel.setCancelHandler([this, target] {
            removePending(target);
            target->finish(ModalResponses::cancel, {});
        });
        return;
    }
    auto keep = panel.weak_from_this().lock();
    RunLoop::main().post([this, keep, target] {
        QList<QUrl> chosen;
        const ModalResponse response = answerPanel(*target, chosen);
        target->finish(response, chosen);
    });
}

bool ScriptedModalPresenter::answerPendingPanel()
{
    if (pending_.empty())
        return false;
    SavePanel* panel = pending_.front();
    removePending(panel);
    QList<QUrl> chosen;
    const ModalResponse response = answerPanel(*panel, chosen);
    panel->finish(response, chosen);
    return true;
}

void ScriptedModalPresenter::removePending(SavePanel* panel)
{
    pending_.erase(std::remove(pending_.begin(), pending_.end(), panel), pending_.end());
}

} // namespace platform
