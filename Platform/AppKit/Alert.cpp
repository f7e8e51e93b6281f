#include "Platform/AppKit/Alert.h"

#include "Platform/AppKit/ModalPresenter.h"

namespace platform {

int Alert::addButton(const QString& title)
{
    buttons_.append(title);
    return int(buttons_.size()) - 1;
}

ModalResponse Alert::runModal()
{
    return ModalPresenter::shared().runAlert(*this);
}

void Alert::beginSheetModal(Window* window, Completion completion)
{
    ModalPresenter::shared().beginAlert(*this, window, std::move(completion));
}

} // namespace platform
