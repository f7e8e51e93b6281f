#pragma once

// The HUD over a titled host window on a plain test desktop: the built bundle as the main bundle (its HUD
// images), a fresh shared configuration, and every window and HUD gone after each test.

#include "ManualClock.h"

#include "PZKit/Views/PZHud.h"
#include "PZKit/Views/PZHudConfig.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/TestDesktop.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Bundle.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>

namespace testsupport {

class HudFixture : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        savedBundle = platform::Bundle::main();
        platform::Bundle::setMain(platform::Bundle::forExecutable(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock"));
        pz::PZHudConfig::shared() = pz::PZHudConfig();
        platform::Application::shared().setAppearance(platform::Appearance::aqua());
    }

    void TearDown() override
    {
        pz::PZHud::hideAll(host.get());
        host.reset();
        loop().runUntilIdle();
        loop().reset();
        drain();
        pz::PZHudConfig::shared() = pz::PZHudConfig();
        platform::Application::shared().setAppearance(platform::Appearance());
        platform::Bundle::setMain(savedBundle);
        ManualClockTest::TearDown();
    }

    // A titled window at (100, 100), 600 x 400, key and in front.
    platform::Window* makeHost(bool key = true)
    {
        host = std::make_unique<platform::Window>(QRectF(100, 100, 600, 400), platform::WindowStyle::titled);
        host->setReleasedWhenClosed(false);
        if (key)
            host->makeKeyAndOrderFront();
        else
            host->orderFront();
        return host.get();
    }

    // Windows dropped by a hide go on a later turn of the main loop (a window deleted may let go of the next:
    // the turn runs what it posts too).
    static void drain() { loop().runUntilIdle(); }

    TestDesktop desktop;
    std::unique_ptr<platform::Window> host;
    std::shared_ptr<platform::Bundle> savedBundle;
};

} // namespace testsupport
