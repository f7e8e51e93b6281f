#include "PZKit/Services/PZLanguage.h"

#include "PZKit/Services/ConsoleLine.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Task.h"
#include "Platform/Foundation/UserDefaults.h"

namespace pz {

namespace {

const QString languagesKey = QStringLiteral("AppleLanguages");

// Starts a new instance of the application through "open -n"; the error's description when that cannot start.
// The launcher runs on its own, so that it outlives this process.
std::optional<QString> launchNewInstance(const QString& bundlePath)
{
    platform::Task task;
    task.setExecutablePath(QStringLiteral("/usr/bin/open"));
    task.setArguments({ QStringLiteral("-n"), bundlePath });
    QString error;
    if (!task.launchDetached(nullptr, &error)) {
        return error;
    }
    return std::nullopt;
}

} // namespace

QString PZLanguage::localizedString(const QString& key)
{
    // The kit is linked into the application, so the bundle holding this class is the main bundle.
    const auto bundle = platform::Bundle::main();
    return bundle ? bundle->localizedString(key, QString(), QStringLiteral("PZLanguage")) : key;
}

QList<PZLanguageModel> PZLanguage::languages()
{
    QList<PZLanguageModel> models;
    for (int raw = 0; raw < languageTypeCount; ++raw) {
        models << PZLanguageModel(static_cast<LanguageType>(raw));
    }
    return models;
}

LanguageType PZLanguage::currentLanguageType()
{
    const auto bundle = platform::Bundle::main();
    const QStringList preferred = bundle ? bundle->preferredLocalizations() : QStringList();
    if (preferred.isEmpty()) {
        return LanguageType::followSystem;
    }
    for (const PZLanguageModel& model : languages()) {
        if (model.code() == preferred.first()) {
            return model.languageType();
        }
    }
    return LanguageType::followSystem;
}

QString PZLanguage::languageCode(LanguageType languageType)
{
    return PZLanguageModel::codeFor(languageType);
}

void PZLanguage::writePreference(LanguageType languageType, const QString& code)
{
    auto& defaults = platform::UserDefaults::standard();
    if (languageType == LanguageType::followSystem) {
        defaults.removeObjectForKey(languagesKey);
    } else {
        defaults.setObject(QVariantList { code }, languagesKey);
    }
    defaults.synchronize();
}

void PZLanguage::changeLanguage(const PZLanguageModel& model, LanguageType current, Completion completion)
{
    if (model.languageType() == current) {
        return;
    }
    writePreference(model.languageType(), model.code());
    restartApp(std::move(completion));
}

void PZLanguage::changeLanguage(LanguageType languageType, bool restart, Completion completion)
{
    writePreference(languageType, languageCode(languageType));
    if (restart) {
        restartApp(std::move(completion));
    }
}

void PZLanguage::restartApp(Completion completion)
{
    platform::Alert alert;
    alert.setAlertStyle(platform::AlertStyle::Warning);
    alert.setMessageText(localizedString(QStringLiteral("Kind tips")));
    alert.setInformativeText(localizedString(QStringLiteral("Restart app tips")));
    alert.addButton(localizedString(QStringLiteral("Restart")));
    alert.addButton(localizedString(QStringLiteral("Cancel")));
    const bool restart = alert.runModal() == platform::ModalResponses::alertFirstButton;
    if (completion) {
        completion(restart);
    }
    if (!restart) {
        return;
    }
    const auto bundle = platform::Bundle::main();
    const auto failure = launchNewInstance(bundle ? bundle->bundlePath() : QString());
    if (failure) {
        printConsoleLine(QStringLiteral("重启app失败:") + *failure);
        return;
    }
    platform::Application::shared().terminate();
}

} // namespace pz
