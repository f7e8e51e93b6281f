#include "Platform/Foundation/CharacterSet.h"

#include <QList>

#include <unicode/uchar.h>
#include <unicode/uniset.h>

namespace platform {

struct CharacterSet::Members {
    icu::UnicodeSet set; // frozen: read-only and thread-safe
};

namespace {

// The set, copied (it must not be frozen yet) and frozen in place.
std::shared_ptr<const CharacterSet::Members> frozen(const icu::UnicodeSet& set)
{
    auto members = std::make_shared<CharacterSet::Members>();
    members->set = set;
    members->set.freeze();
    return members;
}

// A mutable copy of a frozen set (a plain copy would stay frozen).
std::unique_ptr<icu::UnicodeSet> thawed(const icu::UnicodeSet& set)
{
    return std::unique_ptr<icu::UnicodeSet>(set.cloneAsThawed());
}

} // namespace

CharacterSet CharacterSet::fromPattern(const char16_t* pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString(pattern), status);
    Q_ASSERT(U_SUCCESS(status));
    return CharacterSet(frozen(set));
}

CharacterSet CharacterSet::whitespaces()
{
    static const CharacterSet set = fromPattern(u"[[:Zs:]\\u0009]");
    return set;
}

CharacterSet CharacterSet::whitespacesAndNewlines()
{
    static const CharacterSet set = fromPattern(u"[[:Z:]\\u0009-\\u000D\\u0085]");
    return set;
}

CharacterSet CharacterSet::newlines()
{
    static const CharacterSet set = fromPattern(u"[\\u000A-\\u000D\\u0085\\u2028\\u2029]");
    return set;
}

CharacterSet CharacterSet::decimalDigits()
{
    static const CharacterSet set = fromPattern(u"[[:Nd:]]");
    return set;
}

CharacterSet CharacterSet::letters()
{
    static const CharacterSet set = fromPattern(u"[[:L:][:M:]]");
    return set;
}

CharacterSet CharacterSet::lowercaseLetters()
{
    static const CharacterSet set = fromPattern(u"[[:Ll:]]");
    return set;
}

CharacterSet CharacterSet::uppercaseLetters()
{
    static const CharacterSet set = fromPattern(u"[[:Lu:][:Lt:]]");
    return set;
}

CharacterSet CharacterSet::alphanumerics()
{
    static const CharacterSet set = fromPattern(u"[[:L:][:M:][:N:]]");
    return set;
}

CharacterSet CharacterSet::punctuationCharacters()
{
    static const CharacterSet set = fromPattern(u"[[:P:]]");
    return set;
}

CharacterSet CharacterSet::symbols()
{
    static const CharacterSet set = fromPattern(u"[[:S:]]");
    return set;
}

CharacterSet CharacterSet::controlCharacters()
{
    static const CharacterSet set = fromPattern(u"[[:Cc:][:Cf:]]");
    return set;
}

CharacterSet CharacterSet::charactersInString(const QString& text)
{
    icu::UnicodeSet set;
    for (const char32_t scalar : text.toUcs4())
        set.add(UChar32(scalar));
    return CharacterSet(frozen(set));
}

CharacterSet CharacterSet::range(char32_t first, char32_t last)
{
    icu::UnicodeSet set;
    if (first <= last && first <= 0x10FFFF)
        set.add(UChar32(first), UChar32(std::min<char32_t>(last, 0x10FFFF)));
    return CharacterSet(frozen(set));
}

CharacterSet CharacterSet::inverted() const
{
    auto set = thawed(members_->set);
    set->complement();
    return CharacterSet(frozen(*set));
}

CharacterSet CharacterSet::unioned(const CharacterSet& other) const
{
    auto set = thawed(members_->set);
    set->addAll(other.members_->set);
    return CharacterSet(frozen(*set));
}

bool CharacterSet::contains(char32_t scalar) const
{
    return scalar <= 0x10FFFF && members_->set.contains(UChar32(scalar));
}

int CharacterSet::decimalDigitValue(char32_t scalar)
{
    if (scalar > 0x10FFFF || u_charType(UChar32(scalar)) != U_DECIMAL_DIGIT_NUMBER)
        return -1;
    return u_charDigitValue(UChar32(scalar));
}

} // namespace platform
