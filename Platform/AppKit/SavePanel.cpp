/*
 * Keeps a panel's state and its path to an answer. runModal and beginSheetModal clear the old URLs
 * and hand the panel to the shared presenter. The presenter ends the panel through finish, which
 * keeps the URLs only for ok and posts the completion. cancel goes through the presenter's cancel
 * handler while one is set, and answers directly otherwise.
 */
#include "Platform/AppKit/SavePanel.h"

#include "Platform/AppKit/ModalPresenter.h"
#include "Platform/AppKit/OpenSavePanelDelegate.h"
#include "Platform/Foundation/RunLoop.h"

#include <utility>

namespace platform {

SavePanel::~SavePanel()
{
    // Cleared first, so whatever the cancel handler sets off posts no answer from a panel being
    // destroyed.
    completion_ = nullptr;
    if (auto handler = std::exchange(cancelHandler_, nullptr))
        handler();
}

bool SavePanel::isURLEnabled(const QUrl& url)
{
    return delegate_ ? delegate_->shouldEnableURL(*this, url) : true;
}

ModalResponse SavePanel::runModal()
{
    urls_.clear();
    completion_ = nullptr;
    return ModalPresenter::shared().runPanel(*this);
}

void SavePanel::begin(Completion completion)
{
    beginSheetModal(nullptr, std::move(completion));
}

void SavePanel::beginSheetModal(Window* window, Completion completion)
{
    urls_.clear();
    // A panel owned by a shared pointer stays alive until it has answered.
    auto keep = weak_from_this().lock();
    // Captures keep so a panel owned by a shared pointer lives until its posted completion has
    // run; a null completion is allowed.
    completion_ = [keep, completion = std::move(completion)](ModalResponse response) {
        if (completion)
            completion(response);
    };
    ModalPresenter::shared().beginPanel(*this, window);
}

void SavePanel::cancel()
{
    if (cancelHandler_) {
        // Copied before the call, since ending the dialog may reach finish, which clears
        // cancelHandler_.
        auto handler = cancelHandler_;
        handler();
        return;
    }
    finish(ModalResponses::cancel, {});
}

void SavePanel::finish(ModalResponse response, const QList<QUrl>& urls)
{
    cancelHandler_ = nullptr;
    // Any answer but ok leaves no URLs.
    urls_ = response == ModalResponses::ok ? urls : QList<QUrl>();
    auto completion = std::move(completion_);
    // Cleared so a second finish finds no completion and posts nothing.
    completion_ = nullptr;
    if (!completion)
        return;
    RunLoop::main().post([completion = std::move(completion), response] { completion(response); });
}

} // namespace platform
