#pragma once

// A fixture with a simulated desktop (one 1440 x 900 screen at scale 1, the Dock at the bottom), the manual
// clock and a started coordinator of its own: tests add applications with Dock items, move the real pointer
// and look at the real panel window.

#include "App/AppManager.h"
#include "Main/DisplayManager/DisplayManager.h"
#include "Main/Preview/DisplayItem.h"
#include "Main/Preview/DockTitleWindow.h"
#include "Main/Preview/DockViewController.h"
#include "Main/Preview/DockWindowController.h"

#include "ManualClock.h"
#include "PZKit/Views/PZCollectionView.h"
#include "PZKit/Views/PZPermissionManager.h"
#include "Platform/AppKit/CollectionView.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Simulated/InputRouter.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <algorithm>
#include <memory>

class PanelTest : public testsupport::ManualClockTest {
protected:
    static constexpr double dockItemLength = 60;
    virtual double sceneDockThickness() const { return 70; }

    void SetUp() override
    {
        ManualClockTest::SetUp();
        pz::PZPermissionManager::setShared(nullptr);
        platform::sim::Scene scene;
        scene.screens = { { QRectF(0, 0, 1440, 900), QRectF(0, 70, 1440, 805), 1.0, 1u, true } };
        scene.dock.itemLength = dockItemLength;
        scene.dock.thickness = sceneDockThickness();
        scene.dock.windowThickness = sceneDockThickness();
        scene.mouseLocation = QPointF(700, 600);
        desktop = std::make_unique<platform::sim::SimulatedDesktop>(scene);
        desktop->setSessionBusApplicationsEnabled(false);
        desktop->install();
        setConfig(1.0, 0);
    }
    void TearDown() override
    {
        finishWorkers();
        DisplayManager::setShared(nullptr);
        manager = nullptr;
        finishWorkers();
        pz::PZPermissionManager::setShared(nullptr);
        desktop.reset();
        AppManager::shared().setConfig(nullptr);
        ManualClockTest::TearDown();
    }

    static void setConfig(double scale, qint64 displayMode)
    {
        auto config = std::make_shared<Config>();
        config->setWindowSizeScale(scale);
        config->setWindowDisplayMode(displayMode);
        AppManager::shared().setConfig(config);
    }

    // Starts the coordinator on the applications added so far.
    void start()
    {
        DisplayManager::setShared(std::make_unique<DisplayManager>());
        manager = &DisplayManager::shared();
        manager->start();
        loop().runUntilIdle();
    }

    static platform::sim::SceneWindow window(const QString& title, const QRectF& frame = QRectF(100, 100, 600, 400))
    {
        platform::sim::SceneWindow window;
        window.title = title;
        window.frame = frame;
        return window;
    }

    // A running application with a Dock item; its process id.
    qint64 addApp(const QString& name, QList<platform::sim::SceneWindow> windows, bool running = true,
        QList<platform::sim::SceneMenu> menus = {})
    {
        platform::sim::SceneApplication app;
        app.bundleIdentifier = QStringLiteral("com.example.") + name;
        app.name = name;
        app.menuBar = std::move(menus);
        if (running)
            app.windows = std::move(windows);
        else
            app.windowsOnLaunch = std::move(windows);
        app.running = running;
        const qint64 pid = desktop->addApplication(app);
        addDockItem(name);
        return pid;
    }
    void addDockItem(const QString& name)
    {
        platform::sim::SceneDockItem item;
        item.title = name;
        item.bundleIdentifier = QStringLiteral("com.example.") + name;
        desktop->addDockItem(item);
    }
    void addSeparators(int count)
    {
        for (int i = 0; i < count; ++i) {
            platform::sim::SceneDockItem item;
            item.kind = platform::sim::DockItemKind::Separator;
            desktop->addDockItem(item);
        }
    }
    static QList<platform::sim::SceneWindow> windows(const QString& prefix, int count)
    {
        QList<platform::sim::SceneWindow> list;
        for (int i = 0; i < count; ++i)
            list.append(window(prefix + QString::number(i + 1), QRectF(100 + 20 * i, 100 + 20 * i, 600, 400)));
        return list;
    }

    // The Dock item of that title, top-left-origin frame.
    QRectF dockItem(const QString& title) const
    {
        for (const auto& item : desktop->scene().dock.items) {
            if (item.title == title)
                return item.frame;
        }
        ADD_FAILURE() << "no Dock item " << title.toStdString();
        return {};
    }
    // Moves the pointer to a top-left-origin point and lets what it started run.
    void moveTo(const QPointF& topLeft)
    {
        desktop->input().movePointerTopLeft(topLeft);
        loop().runUntilIdle();
    }
    void hover(const QString& title) { moveTo(dockItem(title).center()); }
    // Moves in `steps` even steps, `interval` seconds apart.
    void glide(const QPointF& from, const QPointF& to, int steps, double interval)
    {
        for (int i = 1; i <= steps; ++i) {
            moveTo(from + (to - from) * (double(i) / steps));
            advance(interval);
        }
    }

    // How many models the coordinator keeps of applications of that name.
    int modelsNamed(const QString& name) const
    {
        return int(std::count_if(manager->appArr().begin(), manager->appArr().end(),
            [&](const auto& model) { return model->runningApp() && model->runningApp()->localizedName() == name; }));
    }

    DockViewController& panel() { return *manager->dockWc().dockVc(); }
    platform::CollectionView& collection() { return *panel().collectionView()->collectionView(); }
    platform::Window* panelWindow() { return manager->dockWc().window(); }
    bool panelShown()
    {
        auto* window = manager ? panelWindow() : nullptr;
        return window && window->isVisible();
    }
    // The previews the panel made, in order: those in view and a margin beside it.
    QList<DisplayItem*> items()
    {
        QList<DisplayItem*> result;
        auto* collection = panel().collectionView()->collectionView();
        for (int i = 0; i < collection->numberOfItems(0); ++i) {
            if (auto* item = qobject_cast<DisplayItem*>(collection->item(platform::IndexPath::forItem(i, 0))))
                result.append(item);
        }
        return result;
    }
    int captures() const { return desktop->callCount(QStringLiteral("CGWindowListCreateImageFromArray")); }
    // A preview's frame in screen points (bottom-left origin).
    QRectF previewOnScreen(DisplayItem* item)
    {
        auto* view = item->view();
        return panelWindow()->convertRectToScreen(view->convertTo(view->bounds(), nullptr));
    }
    // The centre of a preview in top-left-origin screen points.
    QPointF previewCentre(DisplayItem* item)
    {
        const QRectF onScreen = previewOnScreen(item);
        return QPointF(onScreen.center().x(), 900 - onScreen.center().y());
    }
    QPointF buttonCentre(OperateButton* button)
    {
        const QRectF onScreen = button->window()->convertRectToScreen(button->convertTo(button->bounds(), nullptr));
        return QPointF(onScreen.center().x(), 900 - onScreen.center().y());
    }

    void finishWorkers() { waitForWorkers(); }

    std::unique_ptr<platform::sim::SimulatedDesktop> desktop;
    DisplayManager* manager = nullptr;
};
