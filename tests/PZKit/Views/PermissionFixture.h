#pragma once

// The permission onboarding on a small simulated desktop: one screen, a bottom Dock with one application
// that has a window, the built bundle as the main bundle (its tables and images), a fresh shared manager,
// alerts answered by script and termination recorded instead of carried out.

#include "SceneFixture.h"

#include "PZKit/Views/PZPermissionManager.h"
#include "PZKit/Views/PZPermissionViewController.h"
#include "PZKit/Views/PZPermissionWindowController.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ModalPresenter.h"
#include "Platform/AppKit/ScriptedModalPresenter.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class PermissionFixture : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        platform::sim::Scene scene;
        platform::ScreenDescription screen = builtInScreen();
        screen.visibleFrame = QRectF(0, 70, 1440, 805);
        scene.screens = { screen };
        platform::sim::SceneApplication alpha;
        alpha.bundleIdentifier = QStringLiteral("com.example.alpha");
        alpha.name = QStringLiteral("Alpha");
        platform::sim::SceneWindow window;
        window.title = QStringLiteral("Alpha Front");
        window.frame = QRectF(100, 100, 600, 400);
        alpha.windows = { window };
        scene.applications = { alpha };
        scene.dock.items = { { 0, platform::sim::DockItemKind::Application, QStringLiteral("Alpha"),
            alpha.bundleIdentifier, {}, {} } };
        scene.mouseLocation = QPointF(300, 200);
        desktop = std::make_unique<platform::sim::SimulatedDesktop>(scene);
        desktop->setSessionBusApplicationsEnabled(false);
        desktop->install();
        alphaPid = desktop->applicationByBundleIdentifier(alpha.bundleIdentifier)->pid;

        savedBundle = platform::Bundle::main();
        platform::Bundle::setMain(platform::Bundle::forExecutable(VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock"));
        pz::PZPermissionManager::setShared(nullptr);
        presenter = &platform::ScriptedModalPresenter::install();
        platform::Application::setTerminateHook([this] { ++terminations; });
        // Nothing on disk proves Full Disk Access unless a test puts it there.
        savedHome = qgetenv("VELMO_HOME");
        qputenv("VELMO_HOME", home.path().toUtf8());
    }

    void TearDown() override
    {
        // Dropped window controllers go on the next turn of the loop.
        loop().runUntilIdle();
        pz::PZPermissionManager::setShared(nullptr);
        loop().runUntilIdle();
        qputenv("VELMO_HOME", savedHome);
        platform::Application::setTerminateHook({});
        platform::ModalPresenter::setShared(nullptr);
        platform::Bundle::setMain(savedBundle);
        desktop.reset();
        ManualClockTest::TearDown();
    }

    static pz::PZPermissionManager& manager() { return pz::PZPermissionManager::shared(); }
    static pz::PZPermissionWindowController* windowController() { return manager().permissionWindowController(); }
    static pz::PZPermissionViewController* viewController()
    {
        return windowController() ? windowController()->permissionVc() : nullptr;
    }
    static platform::Window* permissionWindow() { return windowController() ? windowController()->window() : nullptr; }

    static pz::PZPermissionModels models(std::initializer_list<pz::PZPermissionAuthType> kinds)
    {
        pz::PZPermissionModels list;
        for (pz::PZPermissionAuthType kind : kinds)
            list.append(pz::PZPermissionModel::make(kind, QStringLiteral("Needed to work.")));
        return list;
    }

    // The settings pages opened so far, as "Privacy_..." names.
    QStringList openedPages() const
    {
        QStringList pages;
        for (const QUrl& url : desktop->openedURLs())
            pages << url.toString().section(u'?', -1);
        return pages;
    }

    std::unique_ptr<platform::sim::SimulatedDesktop> desktop;
    qint64 alphaPid = 0;
    platform::ScriptedModalPresenter* presenter = nullptr;
    int terminations = 0;
    QTemporaryDir home;

private:
    std::shared_ptr<platform::Bundle> savedBundle;
    QByteArray savedHome;
};

} // namespace testsupport
