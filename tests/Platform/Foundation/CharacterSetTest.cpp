#include "Platform/Foundation/CharacterSet.h"

#include <gtest/gtest.h>

using platform::CharacterSet;

TEST(CharacterSetTest, StandardSetsFollowThePlatformsCategories)
{
    const struct {
        const char* name;
        CharacterSet set;
        std::vector<char32_t> members;
        std::vector<char32_t> others;
    } cases[] = {
        { "whitespaces", CharacterSet::whitespaces(), { U' ', U'\t', 0x00A0, 0x3000 }, { U'\n', U'\r', 0x2028, U'a' } },
        { "whitespacesAndNewlines", CharacterSet::whitespacesAndNewlines(),
            { U' ', U'\t', U'\n', U'\r', 0x000B, 0x000C, 0x0085, 0x2028, 0x2029, 0x3000 }, { U'a', 0x200B } },
        { "newlines", CharacterSet::newlines(), { U'\n', U'\r', 0x000B, 0x0085, 0x2028, 0x2029 }, { U' ', U'\t' } },
        // Nd in every script, not the superscripts (No).
        { "decimalDigits", CharacterSet::decimalDigits(), { U'0', U'9', 0x0663, 0x0967, 0xFF11, 0x1D7CE },
            { 0x00B2, 0x2460, U'a', 0x4E00 } },
        { "letters", CharacterSet::letters(), { U'a', 0x00E9, 0x0301, 0x4E00 }, { U'1', U' ' } },
        { "alphanumerics", CharacterSet::alphanumerics(), { U'a', U'1', 0x00B2, 0x2460 }, { U'-', U' ' } },
        { "uppercaseLetters", CharacterSet::uppercaseLetters(), { U'A', 0x01C5 }, { U'a' } },
        { "lowercaseLetters", CharacterSet::lowercaseLetters(), { U'a' }, { U'A' } },
        { "punctuationCharacters", CharacterSet::punctuationCharacters(), { U'.', U'-', 0x3002 }, { U'+' } },
        { "symbols", CharacterSet::symbols(), { U'+', U'$', 0x1F600 }, { U'.' } },
        { "controlCharacters", CharacterSet::controlCharacters(), { 0x0000, 0x001F, 0x200B }, { U' ' } },
    };
    for (const auto& c : cases) {
        for (const char32_t scalar : c.members)
            EXPECT_TRUE(c.set.contains(scalar)) << c.name << " U+" << std::hex << unsigned(scalar);
        for (const char32_t scalar : c.others)
            EXPECT_FALSE(c.set.contains(scalar)) << c.name << " U+" << std::hex << unsigned(scalar);
    }
}

TEST(CharacterSetTest, MadeSetsInversionAndUnion)
{
    const CharacterSet made = CharacterSet::charactersInString(QString::fromUtf8("a😀"));
    EXPECT_TRUE(made.contains(U'a'));
    EXPECT_TRUE(made.contains(0x1F600));
    EXPECT_FALSE(made.contains(0xD83D)); // the pair counts as one scalar

    const CharacterSet inverted = made.inverted();
    EXPECT_FALSE(inverted.contains(U'a'));
    EXPECT_TRUE(inverted.contains(U'b'));
    EXPECT_TRUE(made.contains(U'a')); // the original stays as it was

    const CharacterSet both = CharacterSet::range(U'0', U'2').unioned(made);
    EXPECT_TRUE(both.contains(U'1'));
    EXPECT_TRUE(both.contains(U'a'));
    EXPECT_FALSE(both.contains(U'3'));
    EXPECT_FALSE(CharacterSet::range(U'b', U'a').contains(U'a'));
    EXPECT_FALSE(made.contains(0x110000));
}

TEST(CharacterSetTest, DecimalDigitValues)
{
    EXPECT_EQ(CharacterSet::decimalDigitValue(U'7'), 7);
    EXPECT_EQ(CharacterSet::decimalDigitValue(0x0663), 3); // Arabic-Indic three
    EXPECT_EQ(CharacterSet::decimalDigitValue(0x1D7D7), 9); // mathematical bold nine
    EXPECT_EQ(CharacterSet::decimalDigitValue(0x00B2), -1); // superscript two is no decimal digit
    EXPECT_EQ(CharacterSet::decimalDigitValue(U'x'), -1);
}
