#include "Platform/Foundation/Predicate.h"

#include <QRegularExpression>

namespace platform {

std::optional<Predicate> Predicate::withFormat(const QString& format, const QVariantList& arguments)
{
    // Keywords are case-insensitive, as in the platform's format parser.
    static const QRegularExpression grammar(
        QStringLiteral("^\\s*SELF\\s+MATCHES\\s*(\\[c\\])?\\s*%@\\s*$"), QRegularExpression::CaseInsensitiveOption);
    const auto parsed = grammar.match(format);
    if (!parsed.hasMatch() || arguments.size() != 1 || arguments[0].typeId() != QMetaType::QString)
        return std::nullopt;
    Predicate predicate;
    predicate.pattern_ = arguments[0].toString();
    predicate.caseInsensitive_ = parsed.hasCaptured(1);
    predicate.expression_ = RegularExpression::make(
        predicate.pattern_, predicate.caseInsensitive_ ? RegularExpressionOption::caseInsensitive : 0);
    return predicate;
}

QString Predicate::predicateFormat() const
{
    QString quoted = pattern_;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("SELF MATCHES%1 \"%2\"").arg(caseInsensitive_ ? QStringLiteral("[c]") : QString(), quoted);
}

bool Predicate::evaluateWithObject(const QVariant& object) const
{
    if (!expression_ || object.typeId() != QMetaType::QString)
        return false;
    return expression_->matchesEntirely(object.toString());
}

} // namespace platform
