#include "PZKit/Services/PZSystemBeep.h"

#include "PZKit/Foundation/Async.h"
#include "PZKit/Services/AlertVolumeProperty.h"
#include "PZKit/Services/ConsoleLine.h"

#include "Platform/Foundation/StrictUTF8.h"
#include "Platform/Foundation/Task.h"

#include <QRegularExpression>

#include <memory>

namespace pz {

namespace {

QString trimmedText(const QByteArray& bytes)
{
    return platform::StrictUTF8::decode(bytes).value_or(QString()).trimmed();
}

// A complete decimal number and nothing else: no "nan", "inf" or hexadecimal forms.
std::optional<float> decimalNumber(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\z"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok ? std::optional<float>(value) : std::nullopt;
}

} // namespace

PZSystemBeep& PZSystemBeep::shared()
{
    static PZSystemBeep* instance = new PZSystemBeep;
    return *instance;
}

PZSystemBeep::PZSystemBeep()
    : kAudioServicesPropertySystemAlertVolume(alertVolumePropertyID())
{
    refreshSystemBeepVolume = Async::debounce(0.5, [this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.lock())
            refreshNow();
    });
    beepVolumeValue = currentAlertVolume();
    platform::DistributedCenter& center = platform::DistributedCenter::shared();
    beepObserver_ = center.addObserver(QStringLiteral("com.apple.systemBeep"),
        [this](const platform::DistributedNotification&) { systemBeepNotification(); });
    volumeObserver_ = center.addObserver(QStringLiteral("com.apple.sound.alertVolumeChanged"),
        [this](const platform::DistributedNotification&) { alertVolumeChanged(); });
}

PZSystemBeep::~PZSystemBeep()
{
    platform::DistributedCenter& center = platform::DistributedCenter::shared();
    center.removeObserver(beepObserver_);
    center.removeObserver(volumeObserver_);
}

void PZSystemBeep::muteAlertVolume()
{
    setAlertVolume(0.001f);
}

void PZSystemBeep::restoreAlertVolume()
{
    setAlertVolume(beepVolumeValue);
}

float PZSystemBeep::currentAlertVolume()
{
    return readAlertVolume();
}

void PZSystemBeep::setAlertVolume(float volume)
{
    writeAlertVolume(volume);
}

void PZSystemBeep::systemBeepNotification()
{
    if (receivedBeepHandler)
        receivedBeepHandler();
}

void PZSystemBeep::alertVolumeChanged()
{
    if (refreshSystemBeepVolume)
        refreshSystemBeepVolume();
}

void PZSystemBeep::refreshNow()
{
    platform::Task task;
    task.setExecutablePath(QStringLiteral("/bin/bash"));
    task.setArguments({ QStringLiteral("-c"), QStringLiteral("defaults read -g com.apple.sound.beep.volume") });
    task.setStandardOutput(platform::Task::Stream::Pipe);
    task.setStandardError(platform::Task::Stream::Pipe);
    QString error;
    if (!task.launch(&error)) {
        printConsoleLine(QStringLiteral("❌ refreshSystemBeepVolume' 发生错误: ") + error);
        return;
    }
    task.waitUntilExit();
    const QString output = trimmedText(task.readStandardOutput());
    const QString errorOutput = trimmedText(task.readStandardError());
    if (task.terminationStatus() != 0 || task.terminationReason() != platform::Task::TerminationReason::Exit) {
        printConsoleLine(QStringLiteral("❌ refreshSystemBeepVolume 执行失败: ") + errorOutput);
        return;
    }
    printConsoleLine(QStringLiteral("✅ refreshSystemBeepVolume 执行成功: ") + output);
    if (const auto volume = decimalNumber(output))
        beepVolumeValue = *volume;
}

} // namespace pz
