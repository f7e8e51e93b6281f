#include "PZKit/Foundation/StringValidators.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ValidatorCase {
    QString text;
    bool expected;
};

void check(
    const char* name, const std::function<bool(const QString&)>& validator, std::initializer_list<ValidatorCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(validator(c.text), c.expected) << name << "(" << c.text.toStdString() << ")";
}

} // namespace

TEST(StringValidatorsTest, PhoneNumber)
{
    check("isPhoneNumber", pz::isPhoneNumber,
        {
            { "13812345678", true },
            { "19900000000", true },
            { "12812345678", false },
            { "1381234567", false },
            { "138123456789", false },
            { "+8613812345678", false },
            { "", false },
            // \d takes any script's digits, the leading [0-9] only ASCII ones.
            { QString::fromUtf8("138١٢٣٤٥٦٧٨"), true },
            { QString::fromUtf8("١٣٨12345678"), false },
        });
}

TEST(StringValidatorsTest, Email)
{
    check("isEmail", pz::isEmail,
        {
            { "user.name+tag@example.com", true },
            { "a@b.co.uk", true },
            { "A_1%x@host-1.org", true },
            { "a@b.c", false },
            { "a@b.museum", false },
            { "@example.com", false },
            { "a b@example.com", false },
            { "user@example.com ", false },
            { "", false },
        });
}

TEST(StringValidatorsTest, IdentityNumber)
{
    check("isIDCardNumber", pz::isIDCardNumber,
        {
            { "110105199003071239", true }, { "110105199003071230", false }, // wrong check character
            { "11010519900307005X", true }, { "11010519900307005x", true }, // x in lower case where X is due
            { "110105200002291235", true }, // 2000 is a leap year
            { "110105190002291239", false }, // 1900 is not
            { "110105200102291232", false }, { "100105199003071237", false }, // province 10
            { "110105179903071236", false }, // 1799
            { "110105210003071233", false }, // 2100
            { "11010519901301123X", false }, // month 13
            { "110105199004311230", false }, // 31 April
            { "110105199004301235", true }, { "11010519900307123", false }, { "1101051990030712399", false },
            { "11010519900307123Y", false }, { "", false },
            // \d lets other scripts' digits through where the rules do not ask for [0-9]; they count by value.
            { QString::fromUtf8("11٠١٠٥199003071239"), true },
            { QString::fromUtf8("110105١٩٩٠03071239"), false }, // the year must be ASCII
        });
}

TEST(StringValidatorsTest, LicensePlate)
{
    check("isLicensePlate", pz::isLicensePlate,
        {
            { QString::fromUtf8("京A-12345"), true },
            { QString::fromUtf8("京a-ABCD1"), true },
            { QString::fromUtf8("沪B-1234学"), true },
            { QString::fromUtf8("京A-123"), false },
            { QString::fromUtf8("京A12345"), false },
            { QString::fromUtf8("AA-12345"), false },
            { QString::fromUtf8("京1-12345"), false },
            { QString::fromUtf8("𠀀A-12345"), false }, // beyond U+9FFF
            { "", false },
        });
}

TEST(StringValidatorsTest, BankCardNumber)
{
    check("isBankCardNumber", pz::isBankCardNumber,
        {
            { "4111111111111111", true },
            { "4111111111111112", false },
            { "4111 1111 1111 1111", true },
            { "4111-1111-1111-1112", false },
            { "79927398713", true },
            { "79927398710", false },
            { "0", true },
            { QString::fromUtf8("٤١١١١١١١١١١١١١١١"), true },
            // Not a card number without any digit (the bare Luhn sum of nothing would pass).
            { "", false },
            { "card", false },
            { " ", false },
        });
}

TEST(StringValidatorsTest, DigitsAndLettersOrDigits)
{
    check("isDigits", pz::isDigits,
        { { "", true }, { "0123456789", true }, { "12a", false }, { " 1", false },
            { QString::fromUtf8("١٢"), false } });
    check("isLettersOrDigits", pz::isLettersOrDigits,
        { { "", false }, { "abc123", true }, { "ABC", true }, { "abc-1", false }, { QString::fromUtf8("é"), false } });
}
