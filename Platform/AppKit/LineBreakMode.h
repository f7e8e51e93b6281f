#pragma once

// How text that does not fit is broken or cut (NSLineBreakMode), with the platform's values.

namespace platform {

enum class LineBreakMode : int {
    ByWordWrapping = 0,
    ByCharWrapping = 1,
    ByClipping = 2,
    ByTruncatingHead = 3,
    ByTruncatingTail = 4,
    ByTruncatingMiddle = 5,
};

} // namespace platform
