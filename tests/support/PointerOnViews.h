#pragma once

// The scene fixture's desktop with one window of the tool in front, active, and the user's pointer and clicks
// on views of that window through the input router.

#include "SceneFixture.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Simulated/InputRouter.h"

#include <QCoreApplication>

#include <optional>

namespace testsupport {

class PointerOnViews : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        window = std::make_unique<platform::Window>(QRectF(200, 300, 500, 300), platform::WindowStyle::titled);
        window->setReleasedWhenClosed(false);
        window->makeKeyAndOrderFront();
        platform::Application::shared().activate(true);
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SceneFixture::TearDown();
    }

    // A point of the view (its bounds' coordinates; the centre when none), as top-left screen points.
    QPointF onScreen(platform::View& view, std::optional<QPointF> point = std::nullopt) const
    {
        const QPointF inWindow = view.convertTo(point.value_or(view.bounds().center()), nullptr);
        const QPointF screen = view.window()->convertPointToScreen(inWindow);
        return QPointF(screen.x(), desktop->primaryScreenFrameTopLeft().height() - screen.y());
    }
    void moveTo(platform::View& view, std::optional<QPointF> point = std::nullopt)
    {
        desktop->input().movePointerTopLeft(onScreen(view, point));
    }
    void click(platform::View& view) { desktop->input().clickTopLeft(onScreen(view)); }

    std::unique_ptr<platform::Window> window;
};

} // namespace testsupport
