#pragma once

// One language choice: its type, its code ("" for following the system) and the title shown for it. A value.

#include "PZKit/Services/LanguageType.h"

#include <QString>

namespace pz {

class PZLanguageModel {
public:
    // Code and title from the language table; the title of followSystem is looked up in the table
    // "PZLanguage" now, the others are each written in their own language.
    explicit PZLanguageModel(LanguageType languageType);

    LanguageType languageType() const { return languageType_; }
    void setLanguageType(LanguageType languageType) { languageType_ = languageType; }
    const QString& code() const { return code_; }
    void setCode(const QString& code) { code_ = code; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    // The code of a type: "" for followSystem, "zh-Hans", "zh-Hant", "en", "ja", "ko", "fr", "es", "pt-PT", "de".
    static QString codeFor(LanguageType languageType);

private:
    LanguageType languageType_;
    QString code_;
    QString title_;
};

} // namespace pz
