// The digits of floats and the reading of float texts: the standard library's
// conversions, or the portable path that gives the same bytes without them.
#include "numbers/float_text.hpp"

#include <cstdint>
#include <limits>
#include <string>

#if ALEMBRA_FLOAT_TEXT_PORTABLE
#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include "numbers/bignum.hpp"
#include "numbers/decimal.hpp"
#else
#include <charconv>
#endif

namespace alembra::values::detail {

#if ALEMBRA_FLOAT_TEXT_PORTABLE

namespace {

// Collects the significant digits of a decimal text such as "-3.9948002e+01",
// "0.001" or "1e+300" (digits, an optional point, an optional exponent) into
// out, without leading or trailing zeros, with the exponent of the first.
void split_decimal(const char* begin, const char* end, decimal_digits& out) {
    const char* p = begin;
    if (p < end && *p == '-') ++p;
    int seen = 0;           // digits read
    int point = -1;         // digits before the point
    int first = -1;         // index of the first nonzero digit
    std::size_t zeros = 0;  // zeros read since the last nonzero digit
    out.size = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            point = seen;
            continue;
        }
        ++seen;
        if (*p == '0') {
            if (first >= 0) ++zeros;
            continue;
        }
        if (first < 0) first = seen - 1;
        for (; zeros > 0; --zeros) out.data[out.size++] = '0';
        out.data[out.size++] = *p;
    }
    if (point < 0) point = seen;
    int exponent = 0;
    if (p < end) {  // 'e'
        ++p;
        bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    out.exponent = point - 1 - first + exponent;
}

}  // namespace

void shortest_digits(double d, decimal_digits& out) {
    // "{}" is the shortest text that reads back as d, nearest to d of those,
    // in positional or exponent form.
    char buf[64];
    const auto r = fmt::format_to_n(buf, sizeof buf, "{}", d);
    split_decimal(buf, r.out, out);
}

void eight_digits(float f, decimal_digits& out) {
    char buf[64];
    const auto r = fmt::format_to_n(buf, sizeof buf, "{:.7e}", f);
    split_decimal(buf, r.out, out);
}

namespace {

// The exact reading: the value is D * 10^k for an integer D of the
// significant digits, rounded once by nearest_float. Past 800 significant
// digits the rest is replaced by one nonzero digit: the numbers at which
// rounding changes (the floats and the points halfway between them) have at
// most 767 significant digits, so no such number lies between the text's value
// and the shortened one, and both round alike. Values far past the range are
// decided from their decimal exponent, so that no power of ten is made larger
// than about 10^1125.
template <class F>
std::optional<F> read(std::string_view text) {
    constexpr std::int64_t max_digits = 800;
    // 10^(max_exp10 + 1) is past the largest float; 10^min_exp10 is below half
    // the least subnormal.
    constexpr std::int64_t max_exp10 = std::numeric_limits<F>::max_exponent10;
    constexpr std::int64_t min_exp10 = std::is_same_v<F, float> ? -46 : -324;

    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    auto digits_from = [&text](std::size_t at) {
        std::size_t end = at;
        while (end < text.size() && is_decimal_digit(text[end])) ++end;
        return text.substr(at, end - at);
    };
    const std::string_view int_part = digits_from(i);
    if (int_part.empty()) return std::nullopt;
    i += int_part.size();
    std::string_view frac_part;
    if (i < text.size() && text[i] == '.') {
        frac_part = digits_from(i + 1);
        i += 1 + frac_part.size();
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool exponent_negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        const std::string_view exponent_digits = digits_from(i);
        if (exponent_digits.empty()) return std::nullopt;
        i += exponent_digits.size();
        for (char c : exponent_digits) {
            // Past 10^9 every nonzero value is out of range: the exponent
            // only has to stay that large.
            if (exponent < 1000000000) exponent = exponent * 10 + (c - '0');
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;

    // The digits of int_part and frac_part as one sequence.
    const std::size_t total = int_part.size() + frac_part.size();
    auto digit = [&](std::size_t j) {
        return j < int_part.size() ? int_part[j] : frac_part[j - int_part.size()];
    };
    std::size_t first = 0;
    while (first < total && digit(first) == '0') ++first;
    const F zero = negative ? -F(0) : F(0);
    if (first == total) return zero;
    std::size_t last = total - 1;
    while (digit(last) == '0') --last;
    // Invariant: value == D * 10^k, D the digits from first to last.
    auto count = static_cast<std::int64_t>(last - first + 1);
    std::int64_t k = exponent - static_cast<std::int64_t>(frac_part.size()) +
                     static_cast<std::int64_t>(total - 1 - last);
    std::string significant;
    significant.reserve(static_cast<std::size_t>(std::min(count, max_digits + 1)));
    if (count > max_digits) {
        for (std::size_t j = first; j < first + max_digits; ++j) significant += digit(j);
        significant += '1';
        k += count - (max_digits + 1);
        count = max_digits + 1;
    } else {
        for (std::size_t j = first; j <= last; ++j) significant += digit(j);
    }
    // 10^(count - 1 + k) <= value < 10^(count + k).
    if (count - 1 + k > max_exp10) return std::nullopt;
    if (count + k <= min_exp10) return std::nullopt;

    big::integer num = big::from_digits(significant);
    big::integer den = 1;
    if (k >= 0) {
        num = num * big::power_of_ten(static_cast<std::uint32_t>(k));
    } else {
        den = big::power_of_ten(static_cast<std::uint32_t>(-k));
    }
    const std::optional<F> value = nearest_float<F>(num, den);
    if (!value || *value == F(0)) return std::nullopt;
    return negative ? -*value : *value;
}

}  // namespace

std::optional<float> read_single(std::string_view text) { return read<float>(text); }
std::optional<double> read_double(std::string_view text) { return read<double>(text); }

#else  // the standard library's conversions

namespace {

// split_decimal for to_chars' scientific form ("-3.9948002e+01"), whose first
// digit is never zero: the path of every double an answer prints.
void split_scientific(const char* begin, const char* end, decimal_digits& out) {
    const char* p = begin;
    if (*p == '-') ++p;
    out.size = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') out.data[out.size++] = *p;
    }
    while (out.size > 1 && out.data[out.size - 1] == '0') --out.size;
    ++p;  // 'e'
    std::from_chars(*p == '+' ? p + 1 : p, end, out.exponent);
}

}  // namespace

void shortest_digits(double d, decimal_digits& out) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    split_scientific(buf, r.ptr, out);
}

void eight_digits(float f, decimal_digits& out) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific, 7);
    split_scientific(buf, r.ptr, out);
}

#endif

}  // namespace alembra::values::detail
