#pragma once

// In-app language switching: lists the supported languages, tells which one the application uses, and changes
// it by writing the application's own "AppleLanguages" preference (read at the next start), then offers to
// restart the application. Main thread only.

#include "PZKit/Services/PZLanguageModel.h"

#include <QList>
#include <QString>

#include <functional>

namespace pz {

class PZLanguage {
public:
    using Completion = std::function<void(bool)>;

    PZLanguage() = delete;

    // One model per type, in raw order.
    static QList<PZLanguageModel> languages();
    // The type whose code equals the main bundle's first preferred localisation; followSystem otherwise.
    static LanguageType currentLanguageType();
    static QString languageCode(LanguageType languageType);
    // Nothing when the model's type is the given one; otherwise writes the model's code and offers a restart.
    static void changeLanguage(const PZLanguageModel& model, LanguageType current, Completion completion = {});
    // Writes the type's code; offers a restart when asked to.
    static void changeLanguage(LanguageType languageType, bool restart, Completion completion = {});
    // Asks whether to restart; the completion learns whether "Restart" was chosen. Restarting starts a new
    // instance through "/usr/bin/open -n <bundle>" and terminates this one when that launch succeeded.
    static void restartApp(Completion completion = {});

    // A text of the table "PZLanguage"; the key itself when the table lacks it.
    static QString localizedString(const QString& key);

private:
    static void writePreference(LanguageType languageType, const QString& code);
};

} // namespace pz
