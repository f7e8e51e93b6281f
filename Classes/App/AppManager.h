#pragma once

// Links the tool to the main application: selects the shared group suite, loads Config from it, follows the
// main application's notifications, copies its language choice, and ends the tool when the main application
// is gone. One instance for the process, made on first use.

#include "App/Config.h"

#include <QObject>

#include <memory>

namespace platform {
class Timer;
}

class AppManager : public QObject {
    Q_OBJECT
public:
    static AppManager& shared();

    // The current settings; replaced whole by every load, never changed field by field.
    std::shared_ptr<const Config> config() const { return config_; }
    void setConfig(std::shared_ptr<const Config> config) { config_ = std::move(config); }

    void start();
    void loadConfig();
    void addObservers();

    void mainAppDidTerminate();
    void appLanguageDidChange();
    void checkMainAppRunning(platform::Timer& timer);

private:
    AppManager();
    std::shared_ptr<const Config> config_;
    std::shared_ptr<platform::Timer> watchdog_;
};
