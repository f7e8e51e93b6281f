#pragma once

// Horizontal alignment of text in a control (NSTextAlignment). Natural follows the writing direction.

#include <Qt>

namespace platform {

enum class TextAlignment : int { Left, Right, Center, Justified, Natural };

inline Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Right:
        return Qt::AlignRight;
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Justified:
        return Qt::AlignJustify;
    case TextAlignment::Left:
        return Qt::AlignLeft;
    case TextAlignment::Natural:
        break;
    }
    return Qt::AlignLeading;
}

} // namespace platform
