#pragma once

// A fixture with a simulated desktop (one 1440 x 900 screen at scale 2), the manual clock, and helpers that
// add applications and record the models' events.

#include "App/AppManager.h"
#include "Main/DisplayManager/ApplicationModel.h"
#include "Main/DisplayManager/ApplicationWindowModel.h"

#include "ManualClock.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <memory>
#include <vector>

class DesktopModelTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        platform::sim::Scene scene;
        scene.screens = { { QRectF(0, 0, 1440, 900), QRectF(0, 80, 1440, 795), 2.0, 1u, true } };
        desktop = std::make_unique<platform::sim::SimulatedDesktop>(scene);
        desktop->setSessionBusApplicationsEnabled(false);
        desktop->install();
        setDisplayMode(0);
    }
    void TearDown() override
    {
        finishWorkers();
        models.clear();
        desktop.reset();
        AppManager::shared().setConfig(nullptr);
        ManualClockTest::TearDown();
    }

    static void setDisplayMode(qint64 mode)
    {
        auto config = std::make_shared<Config>();
        config->setWindowDisplayMode(mode);
        AppManager::shared().setConfig(config);
    }

    static platform::sim::SceneWindow window(const QString& title, const QRectF& frame)
    {
        platform::sim::SceneWindow window;
        window.title = title;
        window.frame = frame;
        return window;
    }
    static platform::sim::SceneWindow window(const QString& title, double height = 300)
    {
        return window(title, QRectF(100, 100, 400, height));
    }

    qint64 addApp(const QString& name, QList<platform::sim::SceneWindow> windows = {},
        QList<platform::sim::SceneMenu> menus = {}, bool iOS = false)
    {
        platform::sim::SceneApplication app;
        app.bundleIdentifier
            = name.isEmpty() ? QStringLiteral("com.example.unnamed") : QStringLiteral("com.example.") + name;
        app.name = name;
        app.windows = std::move(windows);
        app.menuBar = std::move(menus);
        app.iOS = iOS;
        return desktop->addApplication(app);
    }

    // The application's model with its events recorded in `events`.
    std::shared_ptr<ApplicationModel> model(qint64 pid)
    {
        auto model = ApplicationModel::create(desktop->runningApplication(pid));
        model->setNotificationHandler([this](const std::shared_ptr<ApplicationModel>&,
                                          ApplicationNotificationType type) { events.push_back(type); });
        models.push_back(model);
        return model;
    }

    // Window-server ids of the model's list, in order.
    static QList<quint32> ids(const ApplicationModel& model)
    {
        QList<quint32> result;
        for (const auto& window : model.windows()) {
            quint32 id = 0;
            platform::Accessibility::shared().getWindow(window->element(), &id);
            result.append(id);
        }
        return result;
    }

    // Lets screenshot workers finish and their results arrive on the main queue.
    // The simulated desktop answers a worker's questions on the main thread, so keep the main thread turning
    // while waiting (bounded).
    void finishWorkers() { waitForWorkers(); }

    std::unique_ptr<platform::sim::SimulatedDesktop> desktop;
    std::vector<std::shared_ptr<ApplicationModel>> models;
    std::vector<ApplicationNotificationType> events;
};
