// Reading a Number from its written forms.
#include <algorithm>
#include <cstring>
#include <string>

#include "numbers/bignum.hpp"
#include "numbers/decimal.hpp"
#include "numbers/float_text.hpp"
#include "numbers/number.hpp"
#include "numbers/number_ops.hpp"

namespace alembra::values {

namespace {

using detail::number_ops;
using detail::reduced;
namespace big = detail::big;

// The integer of one or more decimal digits (leading zeros allowed).
Number read_integer(std::string_view digits, bool negative) {
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    if (std::int64_t v; read_small_decimal(digits, v)) return Number(negative ? -v : v);
    big::integer z = big::from_digits(digits);
    return number_ops::from_big(negative ? big::integer(-z) : std::move(z));
}

bool is_whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool ends_token(char c) {
    return is_whitespace(c) || c == '(' || c == ')' || c == '\'' || c == '"' || c == ';' ||
           c == '`' || c == ',';
}

std::size_t count_digits(std::string_view s, std::size_t i) {
    std::size_t start = i;
    while (i < s.size() && is_decimal_digit(s[i])) ++i;
    return i - start;
}

enum class float_marker { none, single, double_ };

float_marker marker_of(char c) {
    switch (c) {
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 's':
        case 'S':
            return float_marker::single;
        case 'd':
        case 'D':
        case 'l':
        case 'L':
            return float_marker::double_;
        default:
            return float_marker::none;
    }
}

// "-0.0" denotes zero, whose printed form has no sign: reading it as the
// negative zero would give a value that no printed form reads back as.
std::optional<Number> single_of(std::optional<float> f) {
    if (!f) return std::nullopt;  // out of range for its kind: not a number
    return Number::single_float(*f == 0.0f ? 0.0f : *f);
}
std::optional<Number> double_of(std::optional<double> d) {
    if (!d) return std::nullopt;
    return Number::double_float(*d == 0.0 ? 0.0 : *d);
}

// Number token forms, each with an optional sign:
//   digits            integer        digits "."          integer
//   digits "/" digits ratio          [digits] "." digits single float
//   digits ["." [digits]] exponent, or [digits] "." digits exponent: a float
//   whose kind the exponent marker decides (e f s: single, d l: double).
std::optional<Number> read_token(std::string_view t) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    std::size_t int_start = i;
    std::size_t int_digits = count_digits(t, i);
    i += int_digits;
    if (i == t.size()) {
        if (int_digits == 0) return std::nullopt;
        return read_integer(t.substr(int_start, int_digits), negative);
    }
    if (t[i] == '/') {
        std::size_t den_digits = count_digits(t, i + 1);
        if (int_digits == 0 || den_digits == 0 || i + 1 + den_digits != t.size())
            return std::nullopt;
        std::int64_t small_num = 0, small_den = 0;
        if (read_small_decimal(t.substr(int_start, int_digits), small_num) &&
            read_small_decimal(t.substr(i + 1), small_den)) {  // both terms fit 64 bits
            if (small_den == 0) return std::nullopt;
            return number_ops::from_terms(negative ? -small_num : small_num, small_den);
        }
        big::integer num = big::from_digits(t.substr(int_start, int_digits));
        big::integer den = big::from_digits(t.substr(i + 1));
        if (big::sign(den) == 0) return std::nullopt;
        if (negative) num = -num;
        return number_ops::from_fraction(reduced(std::move(num), std::move(den)));
    }
    std::size_t frac_digits = 0;
    if (t[i] == '.') {
        frac_digits = count_digits(t, i + 1);
        i += 1 + frac_digits;
    }
    if (int_digits + frac_digits == 0) return std::nullopt;
    float_marker marker = float_marker::none;
    std::string exponent;
    if (i < t.size()) {
        marker = marker_of(t[i]);
        if (marker == float_marker::none) return std::nullopt;
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) exponent += t[j++];
        std::size_t exp_digits = count_digits(t, j);
        if (exp_digits == 0 || j + exp_digits != t.size()) return std::nullopt;
        exponent.append(t.substr(j));
    }
    if (marker == float_marker::none) {
        if (frac_digits == 0) return read_integer(t.substr(int_start, int_digits), negative);
        marker = float_marker::single;
    }
    if (exponent.empty() && int_digits > 0 && t[0] != '+') {
        // "12.5" or "-0.25": the token is already in the form read_single reads.
        return single_of(detail::read_single(t));
    }
    // The text in the form read_single and read_double take: at most one
    // character longer than the token (a "0" before a leading point), so
    // composed on the stack unless the token is long.
    char short_text[64];
    std::string long_text;
    char* begin = short_text;
    if (t.size() >= sizeof short_text) {
        long_text.resize(t.size() + 1);
        begin = long_text.data();
    }
    char* p = begin;
    auto put = [&p](std::string_view part) {
        std::memcpy(p, part.data(), part.size());
        p += part.size();
    };
    if (negative) *p++ = '-';
    put(t.substr(int_start, int_digits));
    if (int_digits == 0) *p++ = '0';
    if (frac_digits > 0) {
        *p++ = '.';
        put(t.substr(int_start + int_digits + 1, frac_digits));
    }
    if (!exponent.empty()) {
        *p++ = 'e';
        put(exponent);
    }
    const std::string_view text(begin, static_cast<std::size_t>(p - begin));
    if (marker == float_marker::single) return single_of(detail::read_single(text));
    return double_of(detail::read_double(text));
}

// What read_common_token found: nothing decided, or the terms of an
// integer, a ratio (num / den, not reduced) or a single float.
struct common_token {
    enum class form { undecided, integer, ratio, single } found = form::undecided;
    std::int64_t num = 0, den = 1;
    float single = 0.0f;
};

// The short tokens that amounts and dialogue entries are mostly written in,
// read in one pass from text[i] (after the whitespace): [sign] digits, then
// nothing, "." alone, "/" digits, or "." digits, every term at most 18 digits.
// A decimal is read as the single float m / 10^k of its digits m and its k
// digits after the point, which is the correctly rounded value when m < 2^24
// and k <= 10: both are then exact singles and the quotient rounds once.
// Decides nothing for any other token. Keep in sync with
// read_token; checked by NumberReading.CommonTokensAgreeWithTheGeneralPath.
common_token read_common_token(std::string_view text, std::size_t i) {
    using form = common_token::form;
    static constexpr float powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // One or more digits appended to value, which holds `held` digits
    // already; false when there are none or the value would pass 18 digits.
    auto digits = [&](std::int64_t& value, std::size_t held, std::size_t& count) {
        const std::size_t start = i;
        std::int64_t v = value;
        while (i < n && is_decimal_digit(text[i])) {
            if (i - start + held == max_int64_digits) return false;
            v = v * 10 + (text[i++] - '0');
        }
        count = i - start;
        value = v;
        return count > 0;
    };
    auto at_end = [&] { return i == n || ends_token(text[i]); };
    std::int64_t whole = 0;
    std::size_t whole_digits = 0;
    if (!digits(whole, 0, whole_digits)) return {};
    if (at_end()) return {form::integer, negative ? -whole : whole};
    if (text[i] == '/') {
        ++i;
        std::int64_t den = 0;
        std::size_t den_digits = 0;
        if (!digits(den, 0, den_digits) || den == 0 || !at_end()) return {};
        return {form::ratio, negative ? -whole : whole, den};
    }
    if (text[i] != '.') return {};
    ++i;
    if (at_end()) return {form::integer, negative ? -whole : whole};  // "12." is 12
    std::int64_t all = whole;  // the digits on both sides of the point
    std::size_t fraction_digits = 0;
    if (!digits(all, whole_digits, fraction_digits) || !at_end()) return {};
    if (all >= (std::int64_t{1} << 24) || fraction_digits >= std::size(powers_of_ten)) return {};
    const float magnitude = static_cast<float>(all) / powers_of_ten[fraction_digits];
    return {.found = form::single, .single = negative && all != 0 ? -magnitude : magnitude};
}

}  // namespace

std::optional<Number> Number::from_decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > max_number_digits) return std::nullopt;
    for (char c : text) {
        if (!is_decimal_digit(c)) return std::nullopt;
    }
    return read_integer(text, negative);
}

std::optional<Number> read_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_whitespace(text[i])) ++i;
    const common_token t = read_common_token(text, i);
    switch (t.found) {
        case common_token::form::integer:
            return std::optional<Number>(std::in_place, t.num);
        case common_token::form::ratio:
            return number_ops::from_terms(t.num, t.den);
        case common_token::form::single:
            return Number::single_float(t.single);
        case common_token::form::undecided:
            break;
    }
    return detail::read_number_in_general(text.substr(i));
}

std::optional<Number> detail::read_number_in_general(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_whitespace(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !ends_token(text[i])) ++i;
    if (i == start) return std::nullopt;
    const std::string_view token = text.substr(start, i - start);
    // Too many digits? Checked before any room for the value is taken.
    if (token.size() > max_number_digits &&
        static_cast<std::size_t>(std::count_if(token.begin(), token.end(), is_decimal_digit)) >
            max_number_digits) {
        return std::nullopt;
    }
    return read_token(token);
}

}  // namespace alembra::values
