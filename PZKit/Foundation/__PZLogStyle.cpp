#include "PZKit/Foundation/__PZLogStyle.h"

namespace pz {

QString __PZLogStyle::prefix() const
{
    switch (kind_) {
    case Kind::Number:
        if (number_ >= 0 && number_ <= 9) {
            // Keycap: the digit, VARIATION SELECTOR-16, COMBINING ENCLOSING KEYCAP.
            return QString(QChar(u'0' + char16_t(number_))) + QChar(0xFE0F) + QChar(0x20E3);
        }
        return number_ == 10 ? QStringLiteral("🔟") : QStringLiteral("🔢");
    case Kind::Emoji:
        return text_;
    case Kind::Default:
        return {};
    case Kind::Success:
        return QStringLiteral("✅");
    case Kind::Failure:
        return QStringLiteral("❌");
    case Kind::Warning:
        return QStringLiteral("⚠️");
    case Kind::Flag:
        return QStringLiteral("🚩");
    }
    return {};
}

} // namespace pz
