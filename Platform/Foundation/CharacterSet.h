#pragma once

// A set of Unicode scalars (NSCharacterSet) on ICU's character properties: the platform's standard sets, sets
// of given characters or a range, their inverse and union. Immutable; cheap to copy and safe to share between
// threads.

#include <QString>

#include <memory>

namespace platform {

class CharacterSet {
public:
    // General category Zs and the tab.
    static CharacterSet whitespaces();
    // General category Z*, U+000A to U+000D and U+0085; it holds the tab too, as every white-space set does.
    static CharacterSet whitespacesAndNewlines();
    // U+000A to U+000D, U+0085, U+2028 and U+2029.
    static CharacterSet newlines();
    // General category Nd: every script's decimal digits, as a regular expression's \d matches them.
    static CharacterSet decimalDigits();
    // L* and M*.
    static CharacterSet letters();
    static CharacterSet lowercaseLetters(); // Ll
    static CharacterSet uppercaseLetters(); // Lu and Lt
    // L*, M* and N*.
    static CharacterSet alphanumerics();
    static CharacterSet punctuationCharacters(); // P*
    static CharacterSet symbols(); // S*
    static CharacterSet controlCharacters(); // Cc and Cf
    // The scalars of the text (a lone surrogate counts as itself).
    static CharacterSet charactersInString(const QString& text);
    // first to last, both included; empty when last is below first.
    static CharacterSet range(char32_t first, char32_t last);

    CharacterSet inverted() const;
    CharacterSet unioned(const CharacterSet& other) const;
    bool contains(char32_t scalar) const;

    // The value 0 to 9 of a scalar in decimalDigits(); -1 for any other scalar.
    static int decimalDigitValue(char32_t scalar);

    struct Members;

private:
    explicit CharacterSet(std::shared_ptr<const Members> members)
        : members_(std::move(members))
    {
    }
    static CharacterSet fromPattern(const char16_t* pattern);
    std::shared_ptr<const Members> members_;
};

} // namespace platform
