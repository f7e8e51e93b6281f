#pragma once

// Whole numbers out of floating-point values from outside (another application's attribute, a stored setting,
// a JSON reply), range-checked against the target type exactly at its edges: 2^63 does not fit a qint64, -2^63
// does. Converting a double that does not fit is undefined behaviour, so every such conversion goes through
// here.

#include <QtGlobal>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace platform {

class ExactNumber {
public:
    // The whole part of value (toward zero) when it lies within T and within [minimum, maximum]; none for NaN,
    // the infinities and anything beyond.
    template <std::integral T>
    static std::optional<T> truncated(
        double value, T minimum = std::numeric_limits<T>::min(), T maximum = std::numeric_limits<T>::max())
    {
        const double whole = std::trunc(value);
        if (!fits<T>(whole)) {
            return std::nullopt;
        }
        const T number = static_cast<T>(whole);
        if (number < minimum || number > maximum) {
            return std::nullopt;
        }
        return number;
    }

    // value itself when it is a whole number within T and within [minimum, maximum]; a fraction gives none.
    template <std::integral T>
    static std::optional<T> whole(
        double value, T minimum = std::numeric_limits<T>::min(), T maximum = std::numeric_limits<T>::max())
    {
        if (std::trunc(value) != value) {
            return std::nullopt;
        }
        return truncated<T>(value, minimum, maximum);
    }

    // The whole part, held at T's edges beyond them; 0 for NaN.
    template <std::integral T> static T saturated(double value)
    {
        if (std::isnan(value)) {
            return 0;
        }
        if (const auto number = truncated<T>(value)) {
            return *number;
        }
        return value < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    }

private:
    // T's lowest value is 0 or -2^digits and one past its highest is 2^digits: powers of two, exact as doubles,
    // so the comparisons below are exact at both edges. NaN fails both.
    template <std::integral T> static bool fits(double whole)
    {
        const double lowest = std::is_signed_v<T> ? -std::ldexp(1.0, std::numeric_limits<T>::digits) : 0.0;
        const double pastHighest = std::ldexp(1.0, std::numeric_limits<T>::digits);
        return whole >= lowest && whole < pastHighest;
    }
};

} // namespace platform
