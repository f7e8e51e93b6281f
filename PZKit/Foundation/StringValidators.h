#pragma once

// The kit's validators of texts. "Matches" means the whole text matches the pattern, as the platform's
// predicate "SELF MATCHES %@" tests it; \d takes every script's decimal digits, as ICU does, while [0-9] takes
// only ASCII digits. Stateless; safe from any thread.

#include <QString>

namespace pz {

// Eleven digits beginning with 13 to 19.
bool isPhoneNumber(const QString& text);
bool isEmail(const QString& text);
// An 18-character resident identity number: province code, birth date (leap-year February included) and check
// character ("x" counts as "X").
bool isIDCardNumber(const QString& text);
// One CJK ideograph, one Latin letter, a hyphen, four letters or digits, one letter, digit or CJK ideograph.
bool isLicensePlate(const QString& text);
// The Luhn check over the digits (other characters are passed over); a text without any digit is no number.
bool isBankCardNumber(const QString& text);
// ASCII digits only; the empty text passes.
bool isDigits(const QString& text);
// ASCII letters and digits, at least one.
bool isLettersOrDigits(const QString& text);

} // namespace pz
