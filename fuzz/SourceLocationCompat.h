#pragma once

// libstdc++ 12 builds std::source_location on __builtin_source_location, which clang gained only in version
// 15; with clang 14 its header defines nothing. The fuzz build (clang 14) gets this stand-in of the same shape,
// made of the builtins clang 14 has. Force-included there only (see the top CMakeLists.txt).

#if defined(__cplusplus) && defined(__clang__) && !__has_builtin(__builtin_source_location)

#include <cstdint>
#include <source_location>

namespace std {

struct source_location {
    static constexpr source_location current(const char* file = __builtin_FILE(),
        const char* function = __builtin_FUNCTION(), uint_least32_t line = __builtin_LINE(),
        uint_least32_t column = __builtin_COLUMN()) noexcept
    {
        source_location location;
        location.file_ = file;
        location.function_ = function;
        location.line_ = line;
        location.column_ = column;
        return location;
    }

    constexpr source_location() noexcept = default;
    constexpr uint_least32_t line() const noexcept { return line_; }
    constexpr uint_least32_t column() const noexcept { return column_; }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    uint_least32_t line_ = 0;
    uint_least32_t column_ = 0;
};

} // namespace std

#endif
