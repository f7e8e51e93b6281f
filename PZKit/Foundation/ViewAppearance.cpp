/*
 * Reports whether a view looks dark and keeps one appearance handler per view in its attachments,
 * keyed by the address of a file-local byte. Setting a handler stores it and runs it at once. The
 * first set call, with or without a handler, registers one process-wide hook for
 * effective-appearance changes, which looks the handler up again on each change.
 */
#include "PZKit/Foundation/ViewAppearance.h"

namespace pz {

namespace {

// Only the address is used, as the attachment key; the value is never read.
const char themeChangeHandlerKey = 0;
// Set once the hook is in; main thread only, like every view.
bool hookInstalled = false;

void runStoredHandler(platform::View& view)
{
    // The handler is looked up at change time, so replacing or removing it later takes effect
    // without touching the hook.
    if (const auto handler = ViewAppearance::themeChangeHandler(view))
        handler(view, ViewAppearance::isDarkAppearance(view));
}

} // namespace

bool ViewAppearance::isDarkAppearance(const platform::View& view)
{
    using platform::AppearanceNames::aqua;
    using platform::AppearanceNames::darkAqua;
    // bestMatch picks whichever of the two names fits best, so any appearance closer to dark aqua
    // counts as dark.
    return view.effectiveAppearance().bestMatch({ aqua, darkAqua }) == darkAqua;
}

ViewAppearance::Handler ViewAppearance::themeChangeHandler(platform::View& view)
{
    const Handler* handler = view.attachments().get<Handler>(&themeChangeHandlerKey);
    return handler ? *handler : Handler();
}

void ViewAppearance::setThemeChangeHandler(platform::View& view, Handler handler)
{
    if (handler) {
        view.attachments().set(&themeChangeHandlerKey, handler);
        handler(view, isDarkAppearance(view));
    } else {
        view.attachments().remove(&themeChangeHandlerKey);
    }
    // The flag stops the hook being added twice; it stays in after handlers are removed, and
    // runStoredHandler then finds none and does nothing.
    if (!hookInstalled) {
        platform::View::addHook(platform::View::Hook::EffectiveAppearanceChanged, runStoredHandler);
        hookInstalled = true;
    }
}

bool ViewAppearance::isHookInstalled()
{
    return hookInstalled;
}

} // namespace pz
