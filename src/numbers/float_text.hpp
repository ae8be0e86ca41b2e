// The decimal digits of a float and the correctly rounded reading of a float
// text, from the standard library's std::to_chars / std::from_chars or, where
// a standard library lacks them for floats, from a portable path ({fmt} for
// the digits, exact big-integer arithmetic for reading) that gives the same
// digits and the same values. The choice is made when the program is
// configured.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#if !ALEMBRA_FLOAT_TEXT_PORTABLE
#include <charconv>
#include <cmath>
#endif

namespace alembra::values::detail {

// The significant digits of a nonzero float, without trailing zeros, and the
// decimal exponent of the first: 39.948002 is "39948002" and 1.
struct decimal_digits {
    char data[32];
    std::size_t size = 0;
    int exponent = 0;

    std::string_view view() const { return {data, size}; }
};

// The shortest digits that read back as d (nonzero and finite); of those, the
// nearest to d.
void shortest_digits(double d, decimal_digits& out);

// The exact value of f (nonzero and finite) rounded to eight significant
// digits, ties to even.
void eight_digits(float f, decimal_digits& out);

// The float nearest to the value of a text of the form
//   ["-"] digits ["." digits] [("e" | "E") ["+" | "-"] digits]
// ties to even; "-0" reads as the negative zero. Nothing when its value is
// past the float's range or is nonzero and rounds to zero. Callers give no
// text of another form.
#if ALEMBRA_FLOAT_TEXT_PORTABLE
std::optional<float> read_single(std::string_view text);
std::optional<double> read_double(std::string_view text);
#else
// On the standard path reading is in line: it is on the path of every amount
// a query holds.
template <class F>
std::optional<F> read_standard(std::string_view text) {
    F value{};
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // Out of range for its kind, overflowing or rounding to zero?
    if (ec != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}
inline std::optional<float> read_single(std::string_view text) {
    return read_standard<float>(text);
}
inline std::optional<double> read_double(std::string_view text) {
    return read_standard<double>(text);
}
#endif

}  // namespace alembra::values::detail
