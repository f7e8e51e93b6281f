#include "PZKit/Services/PZLanguageModel.h"

#include "PZKit/Services/PZLanguage.h"

namespace pz {

namespace {

struct Row {
    const char* code;
    const char* title;
};

// Titles in their own language; followSystem's comes from the table.
const Row rows[languageTypeCount] = {
    { "", nullptr },
    { "zh-Hans", "简体中文" },
    { "zh-Hant", "繁體中文" },
    { "en", "English" },
    { "ja", "日本語" },
    { "ko", "한국어" },
    { "fr", "Français" },
    { "es", "Español" },
    { "pt-PT", "Português" },
    { "de", "Deutsch" },
};

const Row& rowFor(LanguageType languageType)
{
    const int raw = rawValue(languageType);
    return rows[raw < languageTypeCount ? raw : 0];
}

} // namespace

PZLanguageModel::PZLanguageModel(LanguageType languageType)
    : languageType_(languageType)
    , code_(codeFor(languageType))
{
    const Row& row = rowFor(languageType);
    title_
        = row.title ? QString::fromUtf8(row.title) : PZLanguage::localizedString(QStringLiteral("Follow The System"));
}

QString PZLanguageModel::codeFor(LanguageType languageType)
{
    return QString::fromLatin1(rowFor(languageType).code);
}

} // namespace pz
