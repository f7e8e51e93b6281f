// The application an update test starts in a bundle of its own making: it prints the informative texts of the
// expiry and system-expiry alerts, one a line, since the application name in them is read once per process.

#include "PZKit/Services/PZUpdateManager.h"
#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ScriptedModalPresenter.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::ScriptedModalPresenter& presenter = platform::ScriptedModalPresenter::install();
    presenter.answerAlertsWithButton(1);
    platform::Application::setTerminateHook([] {});
    const std::shared_ptr<pz::PZUpdateManager> manager = pz::PZUpdateManager::make();
    manager->showExpireAlert();
    manager->showOSExpireAlert();
    for (const auto& record : presenter.alerts()) {
        std::printf("%s\n", record.alert.informativeText().toUtf8().constData());
    }
    platform::ModalPresenter::setShared(nullptr);
    return 0;
}
