/*
 * Holds the presenter in a function-local static and creates a QtModalPresenter on first use
 * whenever none is installed.
 */
#include "Platform/AppKit/ModalPresenter.h"

#include "Platform/AppKit/QtModalPresenter.h"

namespace platform {

namespace {
std::unique_ptr<ModalPresenter>& current()
{
    static std::unique_ptr<ModalPresenter> presenter;
    return presenter;
}
} // namespace

// The returned reference lasts only until setShared replaces the presenter. After
// setShared(nullptr), the next call builds a fresh Qt presenter.
ModalPresenter& ModalPresenter::shared()
{
    auto& presenter = current();
    if (!presenter)
        presenter = std::make_unique<QtModalPresenter>();
    return *presenter;
}

void ModalPresenter::setShared(std::unique_ptr<ModalPresenter> presenter)
{
    current() = std::move(presenter);
}

} // namespace platform
