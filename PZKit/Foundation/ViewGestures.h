#pragma once

// Closure-driven click, pan and press gestures on a view. Each kind keeps one handler per view: adding
// another recogniser of a kind replaces the handler, and every recogniser of that kind calls the newest.

#include "Platform/AppKit/ClickGestureRecognizer.h"
#include "Platform/AppKit/PanGestureRecognizer.h"
#include "Platform/AppKit/PressGestureRecognizer.h"
#include "Platform/AppKit/View.h"

#include <functional>

namespace pz {

class ViewGestures {
public:
    using ClickHandler = std::function<void(platform::View&, platform::ClickGestureRecognizer&)>;
    using PanHandler = std::function<void(platform::View&, platform::PanGestureRecognizer&)>;
    using PressHandler = std::function<void(platform::View&, platform::PressGestureRecognizer&)>;

    ViewGestures() = delete;

    static void addClickGesture(
        platform::View& view, ClickHandler handler, platform::GestureRecognizerDelegate* delegate = nullptr);
    static void addPanGesture(
        platform::View& view, PanHandler handler, platform::GestureRecognizerDelegate* delegate = nullptr);
    static void addPressGesture(
        platform::View& view, PressHandler handler, platform::GestureRecognizerDelegate* delegate = nullptr);
};

} // namespace pz
