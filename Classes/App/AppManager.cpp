#include "App/AppManager.h"

AppManager& AppManager::shared()
{
    static AppManager* manager = new AppManager();
    return *manager;
}

AppManager::AppManager() : config_(std::make_shared<Config>()) { }

void AppManager::start() { }
void AppManager::loadConfig() { }
void AppManager::addObservers() { }
void AppManager::mainAppDidTerminate() { }
void AppManager::appLanguageDidChange() { }
void AppManager::checkMainAppRunning(platform::Timer&) { }
