#pragma once

// The ground for the shortcut and alert-volume tests: the service fixture's desktop and bundle, with the
// "PZShortcutManager" table and a scripted presenter for alerts.

#include "ServiceFixture.h"

#include "Platform/AppKit/ScriptedModalPresenter.h"
#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Simulated/SimulatedAlertVolume.h"
#include "Platform/Simulated/SimulatedEventTaps.h"
#include "Platform/Simulated/SimulatedHotKeys.h"
#include "Platform/Simulated/SimulatedKeyboardLayouts.h"

namespace testsupport {

class KeysFixture : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        QFile::copy(QStringLiteral(VELMO_SOURCE_DIR "/Resources/en.lproj/PZShortcutManager.strings"),
            bundlePath + QStringLiteral("/Contents/Resources/en.lproj/PZShortcutManager.strings"));
        // The recorder's and the HUD's images, as the build drew them.
        for (const char* component : { "PZShortcutManager", "PZHud" }) {
            const QString images = QStringLiteral("/Contents/Resources/%1.bundle").arg(QLatin1String(component));
            QDir().mkpath(bundlePath + images);
            const QDir drawn(QStringLiteral(VELMO_BUNDLE_DIR) + images);
            for (const QString& name : drawn.entryList(QDir::Files))
                QFile::copy(drawn.filePath(name), bundlePath + images + u'/' + name);
        }
        presenter = &platform::ScriptedModalPresenter::install();
        presenter->answerAlertsWithButton(1);
    }

    // Work handed to the global queue, then back to the main queue.
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            platform::GlobalQueue::waitForIdle(20000);
            loop().runUntilIdle();
        }
    }

    platform::sim::SimulatedHotKeys& hotKeys() { return desktop->hotKeys(); }
    platform::sim::SimulatedEventTaps& taps() { return desktop->eventTaps(); }
    platform::sim::SimulatedAlertVolume& volume() { return desktop->alertVolume(); }
    platform::sim::SimulatedKeyboardLayouts& layouts() { return desktop->keyboardLayouts(); }

    platform::ScriptedModalPresenter* presenter = nullptr;
};

} // namespace testsupport
