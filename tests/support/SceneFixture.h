#pragma once

// A small simulated desktop for tests: one 1440 x 900 screen at scale 2, a bottom Dock with two applications
// (one with two windows, one iOS application with one), a folder and the Trash. Session-bus applications stay
// out of the workspace (test processes beside this one own bus names) unless a test sets
// `sessionBusApplications` before SetUp runs.

#include "ManualClock.h"

#include "Platform/Desktop/AXNames.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <memory>

namespace testsupport {

// A built-in Retina screen (display 1, scale 2), 1440 x 900 unless a frame is given.
inline platform::ScreenDescription builtInScreen(const QRectF& frame = QRectF(0, 0, 1440, 900))
{
    platform::ScreenDescription screen;
    screen.frame = frame;
    screen.backingScaleFactor = 2;
    screen.builtIn = true;
    screen.displayID = 1;
    return screen;
}

class SceneFixture : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        platform::sim::Scene scene;
        scene.screens = { builtInScreen() };

        platform::sim::SceneApplication alpha = makeApplication("com.example.alpha", "Alpha");
        alpha.windows = { makeWindow("Alpha Front", QRectF(100, 100, 600, 400)),
            makeWindow("Alpha Back", QRectF(400, 300, 600, 400)) };
        platform::sim::SceneApplication tide = makeApplication("com.example.tide", "Tide");
        tide.iOS = true;
        tide.windows = { makeWindow("Tide", QRectF(900, 60, 390, 700)) };
        scene.applications = { alpha, tide };

        using platform::sim::DockItemKind;
        scene.dock.items = { { 0, DockItemKind::Application, QStringLiteral("Alpha"), alpha.bundleIdentifier, {}, {} },
            { 0, DockItemKind::Application, QStringLiteral("Tide"), tide.bundleIdentifier, {}, {} },
            { 0, DockItemKind::Separator, {}, {}, {}, {} },
            { 0, DockItemKind::Folder, QStringLiteral("Downloads"), {}, {}, {} },
            { 0, DockItemKind::Trash, QStringLiteral("Trash"), {}, {}, {} } };
        desktop = std::make_unique<platform::sim::SimulatedDesktop>(scene);
        desktop->setSessionBusApplicationsEnabled(sessionBusApplications);
        desktop->install();
        alphaPid = desktop->applicationByBundleIdentifier(QStringLiteral("com.example.alpha"))->pid;
        tidePid = desktop->applicationByBundleIdentifier(QStringLiteral("com.example.tide"))->pid;
        const auto& windows = desktop->application(alphaPid)->windows;
        alphaFront = windows[0].windowNumber;
        alphaBack = windows[1].windowNumber;
    }

    void TearDown() override
    {
        desktop.reset();
        ManualClockTest::TearDown();
    }

    static platform::sim::SceneApplication makeApplication(const QString& bundleIdentifier, const QString& name)
    {
        platform::sim::SceneApplication application;
        application.bundleIdentifier = bundleIdentifier;
        application.name = name;
        return application;
    }
    static platform::sim::SceneWindow makeWindow(const QString& title, const QRectF& frame)
    {
        platform::sim::SceneWindow window;
        window.title = title;
        window.frame = frame;
        return window;
    }

    static platform::Accessibility& ax() { return platform::Accessibility::shared(); }

    QVariant attribute(const platform::AXUIElement& element, const char* name, platform::AXError* error = nullptr)
    {
        QVariant value;
        const platform::AXError result = ax().copyAttributeValue(element, QString::fromLatin1(name), &value);
        if (error) {
            *error = result;
        }
        return value;
    }

    bool sessionBusApplications = false;
    std::unique_ptr<platform::sim::SimulatedDesktop> desktop;
    qint64 alphaPid = 0;
    qint64 tidePid = 0;
    quint32 alphaFront = 0;
    quint32 alphaBack = 0;
};

} // namespace testsupport
