#pragma once

// A view's dark-or-light appearance and a per-view handler told when its effective appearance changes.
// The handler lives in the view's attachments; one process-wide view hook calls it.

#include "Platform/AppKit/View.h"

#include <functional>

namespace pz {

class ViewAppearance {
public:
    using Handler = std::function<void(platform::View&, bool isDark)>;

    ViewAppearance() = delete;

    // Whether the effective appearance matches dark aqua better than aqua.
    static bool isDarkAppearance(const platform::View& view);

    // The stored handler; empty when none.
    static Handler themeChangeHandler(platform::View& view);
    // Stores the handler and calls it at once with the current appearance; an empty one removes it.
    // Either way the first call installs the hook that runs handlers on appearance changes.
    static void setThemeChangeHandler(platform::View& view, Handler handler);
    static bool isHookInstalled();
};

} // namespace pz
