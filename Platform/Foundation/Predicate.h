#pragma once

// A predicate (NSPredicate) of the form the kit evaluates texts with: "SELF MATCHES %@", optionally with the
// case-insensitive modifier ("SELF MATCHES[c] %@"). MATCHES tests the whole text against an ICU regular
// expression, so patterns need no anchors. Immutable; safe to share between threads.

#include "Platform/Foundation/RegularExpression.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace platform {

class Predicate {
public:
    // None for any other format, or when the argument for %@ is not a text.
    static std::optional<Predicate> withFormat(const QString& format, const QVariantList& arguments);

    QString predicateFormat() const;
    // True when the object is a text that the pattern matches as a whole. Where the platform raises an
    // exception for a pattern that does not compile, this answers false.
    bool evaluateWithObject(const QVariant& object) const;

private:
    Predicate() = default;
    QString pattern_;
    bool caseInsensitive_ = false;
    std::optional<RegularExpression> expression_;
};

} // namespace platform
