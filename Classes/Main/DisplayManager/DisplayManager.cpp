#include "Main/DisplayManager/DisplayManager.h"

DisplayManager& DisplayManager::shared()
{
    static DisplayManager* manager = new DisplayManager();
    return *manager;
}

void DisplayManager::start()
{
    // The hover road (application tracking, pointer monitors, the panel) is not built yet.
    started_ = true;
}
