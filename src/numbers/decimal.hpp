// Decimal digits: the one test of a digit and the one reader of a short run
// of them, shared by the number reader and the grammars.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace alembra::values {

constexpr bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Up to this many digits always fit an int64_t.
inline constexpr std::size_t max_int64_digits = 18;

// Reads a text of 1 to max_int64_digits decimal digits and nothing else;
// false, leaving value alone, for any other text.
constexpr bool read_small_decimal(std::string_view text, std::int64_t& value) {
    if (text.empty() || text.size() > max_int64_digits) return false;
    std::int64_t v = 0;
    for (char c : text) {
        if (!is_decimal_digit(c)) return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

}  // namespace alembra::values
