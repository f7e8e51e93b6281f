#include "PZKit/Foundation/StringValidators.h"

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/Predicate.h"

#include <QList>

#include <algorithm>
#include <array>

namespace pz {

namespace {

bool selfMatches(const QString& text, const QString& pattern)
{
    const auto predicate = platform::Predicate::withFormat(QStringLiteral("SELF MATCHES %@"), { pattern });
    return predicate && predicate->evaluateWithObject(text);
}

QString scalarsText(const QList<uint>& scalars, qsizetype from, qsizetype count)
{
    const QList<uint> part = scalars.mid(from, count);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(part.constData()), part.size());
}

bool isLeapYear(int year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

} // namespace

bool isPhoneNumber(const QString& text)
{
    return selfMatches(text, QStringLiteral("^(1[3-9][0-9])\\d{8}$"));
}

bool isEmail(const QString& text)
{
    return selfMatches(text, QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}"));
}

bool isIDCardNumber(const QString& text)
{
    if (!selfMatches(text, QStringLiteral("^\\d{17}(\\d|[xX])$")))
        return false;
    // Counted in characters: a digit outside the BMP takes two UTF-16 units but is one character.
    const QList<uint> scalars = text.toUcs4();
    if (scalars.size() != 18)
        return false;

    static const QStringList provinces = QStringLiteral(
        "11 12 13 14 15 21 22 23 31 32 33 34 35 36 37 41 42 43 44 45 46 50 51 52 53 54 61 62 63 64 65 71 81 82 91")
                                             .split(QLatin1Char(' '));
    if (!provinces.contains(scalarsText(scalars, 0, 2)))
        return false;

    const QString year = scalarsText(scalars, 6, 4);
    if (!selfMatches(year, QStringLiteral("^(18|19|20)[0-9]{2}$")))
        return false;

    const QString monthDay = scalarsText(scalars, 10, 4);
    if (monthDay.startsWith(QStringLiteral("02"))) {
        const QString february = isLeapYear(year.toInt()) ? QStringLiteral("^02(0[1-9]|[1-2][0-9])$")
                                                          : QStringLiteral("^02(0[1-9]|1[0-9]|2[0-8])$");
        if (!selfMatches(monthDay, february))
            return false;
    } else if (!selfMatches(monthDay,
                   QStringLiteral(
                       "(01|03|05|07|08|10|12)(0[1-9]|[1-2][0-9]|3[0-1])|(04|06|09|11)(0[1-9]|[1-2][0-9]|30)"))) {
        return false;
    }

    static constexpr std::array<int, 17> weights { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2 };
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += platform::CharacterSet::decimalDigitValue(scalars[qsizetype(i)]) * weights[i];
    static const QString checkCharacters = QStringLiteral("10X98765432");
    const QString last = scalarsText(scalars, 17, 1).toUpper();
    return last == checkCharacters.at(sum % 11);
}

bool isLicensePlate(const QString& text)
{
    return selfMatches(text, QStringLiteral("^[一-鿿]{1}[a-zA-Z]{1}-[a-zA-Z0-9]{4}[a-zA-Z0-9一-鿿]$"));
}

bool isBankCardNumber(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    if (scalars.isEmpty())
        return false;
    // The last character is the check digit, 0 when it is no digit.
    const int lastValue = platform::CharacterSet::decimalDigitValue(scalars.last());
    const int checkDigit = std::max(0, lastValue);
    bool anyDigit = lastValue >= 0;
    int sum = 0;
    int count = 0;
    for (qsizetype i = scalars.size() - 2; i >= 0; --i) {
        int digit = platform::CharacterSet::decimalDigitValue(scalars[i]);
        if (digit < 0)
            continue;
        anyDigit = true;
        if (count % 2 == 0) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        ++count;
    }
    return anyDigit && (checkDigit + sum) % 10 == 0;
}

bool isDigits(const QString& text)
{
    return selfMatches(text, QStringLiteral("[0-9]*"));
}

bool isLettersOrDigits(const QString& text)
{
    return selfMatches(text, QStringLiteral("^[A-Za-z0-9]+$"));
}

} // namespace pz
