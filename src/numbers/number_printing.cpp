// The printed form of a Number.
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "numbers/bignum.hpp"
#include "numbers/float_text.hpp"
#include "numbers/number.hpp"
#include "numbers/number_ops.hpp"

namespace alembra::values {

namespace {

using detail::big_integer_index;
using detail::big_ratio_index;
using detail::bit_length;
using detail::double_index;
using detail::int128;
using detail::magnitude_of;
using detail::number_ops;
using detail::power_of_ten_128;
using detail::single_index;
using detail::small_integer_index;
using detail::small_ratio_index;
using detail::uint128;
using detail::wide_integer_index;
namespace big = detail::big;

// Writes a float given as significant digits and the decimal exponent of the
// first digit: positional between 1/1000 and 10000000, otherwise one digit,
// a point, the rest and the exponent after the marker.
void write_float_digits(std::string& out, bool negative, std::string_view digits, int exponent,
                        bool positional, char marker) {
    // Composed in a local buffer and appended once: at most a sign, 17
    // digits, 7 zeros of padding, "0.", the point and "d0" or an exponent.
    char buf[64];
    char* p = buf;
    auto put = [&p](std::string_view text) {
        std::memcpy(p, text.data(), text.size());
        p += text.size();
    };
    auto zeros = [&p](std::size_t count) {
        std::memset(p, '0', count);
        p += count;
    };
    if (negative) *p++ = '-';
    if (positional) {
        if (exponent >= 0) {
            std::size_t int_len = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() >= int_len) {
                put(digits.substr(0, int_len));
                *p++ = '.';
                if (digits.size() > int_len) {
                    put(digits.substr(int_len));
                } else {
                    *p++ = '0';
                }
            } else {
                put(digits);
                zeros(int_len - digits.size());
                put(".0");
            }
        } else {
            put("0.");
            zeros(static_cast<std::size_t>(-exponent - 1));
            put(digits);
        }
        if (marker == 'd') put("d0");
    } else {
        *p++ = digits[0];
        *p++ = '.';
        if (digits.size() > 1) {
            put(digits.substr(1));
        } else {
            *p++ = '0';
        }
        *p++ = marker;
        p = std::to_chars(p, buf + sizeof buf, exponent).ptr;
    }
    out.append(buf, static_cast<std::size_t>(p - buf));
}

constexpr std::uint64_t ten_to_7 = 10000000, ten_to_8 = 100000000;

// |f| * 10^k rounded to an integer, ties to even, when the exact product fits
// 128-bit arithmetic (k from -38 to 30); nothing otherwise.
std::optional<std::uint64_t> scaled_single_exactly(float f, int k);

// As scaled_single_exactly, through one double operation where that decides
// the integer: |f| is exact as a double, so is 10^k up to 10^22, and their
// product or quotient is off the exact value by at most half a unit in the
// last place, far less than the distance to the nearest half-integer unless
// the exact value is at one (or a hair from it), which is left to the exact
// path. Checked by the test NumberPrinting.SingleDigitsMatchCorrectRounding.
std::optional<std::uint64_t> scaled_single(float f, int k) {
    static constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (k >= -22 && k <= 22) {
        const double m = std::fabs(static_cast<double>(f));
        const double x = k >= 0 ? m * exact_powers[k] : m / exact_powers[-k];
        if (x < 1e11) {  // else far off the guess: the exact path says so
            const double whole = std::floor(x);
            const double part = x - whole;  // exact: x is below 2^53
            const double off = std::fabs(part - 0.5);
            if (off > x * 0x1p-50) {
                return static_cast<std::uint64_t>(whole) + (part > 0.5 ? 1 : 0);
            }
        }
    }
    return scaled_single_exactly(f, k);
}

std::optional<std::uint64_t> scaled_single_exactly(float f, int k) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    std::uint64_t mantissa = bits & 0x7FFFFF;
    int biased = static_cast<int>((bits >> 23) & 0xFF);
    if (biased != 0) mantissa |= 0x800000;     // normal: the implicit leading bit
    int e = (biased == 0 ? 1 : biased) - 150;  // |f| = mantissa * 2^e exactly
    if (k > 30 || k < -38 || e > 104 || e < -127) return std::nullopt;
    uint128 num = mantissa;
    uint128 den = 1;
    if (k >= 0) {
        num *= power_of_ten_128(k);
    } else {
        den = power_of_ten_128(-k);
    }
    if (e >= 0) {
        if (bit_length(num) + e > 127) return std::nullopt;
        num <<= e;
    } else {
        if (bit_length(den) - e > 127) return std::nullopt;
        den <<= -e;
    }
    uint128 q, rem;
    if ((num >> 64) == 0 && (den >> 63) == 0) {  // the usual case: 64-bit division
        auto n64 = static_cast<std::uint64_t>(num), d64 = static_cast<std::uint64_t>(den);
        q = n64 / d64;
        rem = n64 % d64;
    } else {
        q = num / den;
        rem = num % den;
    }
    uint128 twice = rem * 2;
    if (twice > den || (twice == den && (q & 1) != 0)) ++q;
    if (q > uint128(ten_to_8) * 1000) return std::nullopt;  // far off the guess
    return static_cast<std::uint64_t>(q);
}

// The eight significant digits of a single float's exact value (rounded,
// ties to even) as an integer n, 10^7 <= n < 10^8, and the decimal exponent
// of the first digit: the same digits as a correctly rounded decimal
// conversion, computed in integer arithmetic. False for magnitudes outside
// about 1e-23 to 3e38.
[[gnu::always_inline]] inline bool single_decimal(float f, std::uint64_t& n, int& exponent) {
    // 10^E <= |f| < 10^(E+1). The guess comes from the binary exponent and a
    // table of powers of ten (a hint only: one off, it is corrected below).
    static const auto powers = [] {
        std::array<double, 100> table{};  // 10^(k - 50)
        for (std::size_t k = 0; k < table.size(); ++k) {
            table[k] = std::pow(10.0, static_cast<double>(k) - 50.0);
        }
        return table;
    }();
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    int binary_exponent;  // 2^(b-1) <= |f| < 2^b
    if (biased != 0) {
        binary_exponent = biased - 126;
    } else {
        std::frexp(f, &binary_exponent);  // a subnormal
    }
    int guess = ((binary_exponent - 1) * 78913) >> 18;  // floor((b - 1) * log10(2))
    double magnitude = std::fabs(static_cast<double>(f));
    if (guess + 51 >= 0 && guess + 51 < static_cast<int>(powers.size()) &&
        magnitude >= powers[static_cast<std::size_t>(guess + 51)]) {
        ++guess;
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::optional<std::uint64_t> scaled = scaled_single(f, 7 - guess);
        if (!scaled) return false;
        if (*scaled < ten_to_7) {
            --guess;
            continue;
        }
        if (*scaled >= ten_to_8) {
            // The guess was low, or the digits rounded up to 10^8: one more
            // decimal place down gives 10000000 then.
            ++guess;
            continue;
        }
        n = *scaled;
        exponent = guess;
        return true;
    }
    return false;
}

// single_decimal for the usual magnitudes, from 1 to below 10^7 (formula
// weights, most amounts): there |f| * 10^(7 - E) is exact in a double (24
// bits times at most 24), so rounding it to an integer, ties to even, gives
// the eight digits with no correction step. False for any other magnitude.
[[gnu::always_inline]] inline bool usual_single_decimal(float f, std::uint64_t& n, int& exponent) {
    static constexpr float tens[] = {1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    static constexpr double scales[] = {1e7, 1e6, 1e5, 1e4, 1e3, 1e2, 1e1};
    const float m = std::fabs(f);
    if (!(m >= 1.0f && m < 1e7f)) return false;
    int e = 0;  // 10^e <= m < 10^(e+1)
    while (m >= tens[e]) ++e;
    const double x = static_cast<double>(m) * scales[e];  // exact, below 10^8
#if FLT_EVAL_METHOD == 0
    // Adding 2^52 leaves no bits below the units, so the sum is x rounded
    // in the current mode, to nearest with ties to even; taking 2^52 off
    // again is exact.
    const double rounded = (x + 0x1p52) - 0x1p52;
#else
    const double rounded = std::nearbyint(x);  // (wider intermediates would keep the bits)
#endif
    n = static_cast<std::uint64_t>(rounded);
    if (n == ten_to_8) {  // rounded up to the next power of ten
        n = ten_to_7;
        ++e;
    }
    exponent = e;
    return true;
}

// "00" to "99", for writing two digits at a time.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The printed form of a nonzero single float whose digits single_decimal
// found: what write_float_digits writes for them, composed in place. Copies
// are of a fixed eight bytes (a single has at most eight digits), from and
// into buffers with room for them.
[[gnu::always_inline]] inline void write_single(std::string& out, bool negative, std::uint64_t n,
                                                int exponent, bool positional) {
    char digits[16] = {};
    const auto v = static_cast<std::uint32_t>(n);
    const std::uint32_t high = v / 10000, low = v % 10000;  // two halves of four digits
    std::memcpy(digits, digit_pairs + 2 * (high / 100), 2);
    std::memcpy(digits + 2, digit_pairs + 2 * (high % 100), 2);
    std::memcpy(digits + 4, digit_pairs + 2 * (low / 100), 2);
    std::memcpy(digits + 6, digit_pairs + 2 * (low % 100), 2);
    int count = 8;
    while (count > 1 && digits[count - 1] == '0') --count;
    char buf[48];
    char* p = buf;
    if (negative) *p++ = '-';
    if (positional) {
        if (exponent >= 0) {
            const int int_len = exponent + 1;  // at most 8, as |f| <= 10^7
            std::memcpy(p, digits, 8);
            if (count >= int_len) {
                p += int_len;
                *p++ = '.';
                if (count > int_len) {
                    std::memcpy(p, digits + int_len, 8);
                    p += count - int_len;
                } else {
                    *p++ = '0';
                }
            } else {
                p += count;
                std::memset(p, '0', 8);
                p += int_len - count;
                *p++ = '.';
                *p++ = '0';
            }
        } else {  // from 10^-3: at most two zeros after the point
            *p++ = '0';
            *p++ = '.';
            std::memset(p, '0', 2);
            p += -exponent - 1;
            std::memcpy(p, digits, 8);
            p += count;
        }
    } else {
        *p++ = digits[0];
        *p++ = '.';
        if (count > 1) {
            std::memcpy(p, digits + 1, 8);
            p += count - 1;
        } else {
            *p++ = '0';
        }
        *p++ = 'e';
        p = std::to_chars(p, buf + sizeof buf, exponent).ptr;
    }
    out.append(buf, static_cast<std::size_t>(p - buf));
}

// Appends the decimal digits of v (with "-" when negative).
void append_wide(std::string& out, int128 v) {
    char buf[48];
    char* p = buf;
    if (v < 0) *p++ = '-';
    uint128 m = magnitude_of(v);
    constexpr std::uint64_t ten_to_19 = 10000000000000000000u;
    if ((m >> 64) == 0) {
        p = std::to_chars(p, buf + sizeof buf, static_cast<std::uint64_t>(m)).ptr;
    } else {
        // m < 2^127, so m / 10^19 < 2^64: the high digits, then 19 more.
        auto high = static_cast<std::uint64_t>(m / ten_to_19);
        auto low = static_cast<std::uint64_t>(m % ten_to_19);
        p = std::to_chars(p, buf + sizeof buf, high).ptr;
        char digits[20];
        char* end = std::to_chars(digits, digits + sizeof digits, low).ptr;
        std::size_t n = static_cast<std::size_t>(end - digits);
        std::memset(p, '0', 19 - n);
        std::memcpy(p + (19 - n), digits, n);
        p += 19;
    }
    out.append(buf, static_cast<std::size_t>(p - buf));
}

bool positional_magnitude(double magnitude) { return magnitude >= 0.001 && magnitude <= 1e7; }

// A single float to eight significant digits of its exact binary value,
// handing over the digits when the short paths found them. In line in both
// callers: print_number's hot path pays for a call.
[[gnu::always_inline]] inline single_printed append_single(std::string& out, float f) {
    if (f == 0.0f) {
        out += "0.0";
        return {true, 0, 0};
    }
    const bool positional = positional_magnitude(std::fabs(static_cast<double>(f)));
    std::uint64_t digits_value;
    int exponent = 0;
    if (usual_single_decimal(f, digits_value, exponent) ||
        single_decimal(f, digits_value, exponent)) {
        write_single(out, f < 0, digits_value, exponent, positional);
        return {true, digits_value, exponent};
    }
    detail::decimal_digits digits;
    detail::eight_digits(f, digits);
    write_float_digits(out, f < 0, digits.view(), digits.exponent, positional, 'e');
    return {};
}

}  // namespace

void print_number(std::string& out, const Number& n) {
    const auto& r = number_ops::of(n);
    switch (r.index()) {
        case small_integer_index: {
            char buf[24];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<small_integer_index>(r));
            out.append(buf, end);
            return;
        }
        case big_integer_index:
            big::append_decimal(out, std::get<big_integer_index>(r)->value);
            return;
        case big_ratio_index: {
            const detail::big_ratio& q = *std::get<big_ratio_index>(r);
            big::append_decimal(out, q.num);
            out += '/';
            big::append_decimal(out, q.den);
            return;
        }
        case small_ratio_index: {
            const auto& q = std::get<small_ratio_index>(r);
            append_wide(out, q.num.value());
            out += '/';
            append_wide(out, q.den.value());
            return;
        }
        case wide_integer_index:
            append_wide(out, std::get<wide_integer_index>(r).value());
            return;
        case single_index:
            append_single(out, std::get<single_index>(r));
            return;
        case double_index: {
            double d = std::get<double_index>(r);
            if (d == 0.0) {
                out += "0.0d0";
                return;
            }
            // The shortest digits that read back as the same double.
            detail::decimal_digits digits;
            detail::shortest_digits(d, digits);
            write_float_digits(out, d < 0, digits.view(), digits.exponent,
                               positional_magnitude(std::fabs(d)), 'd');
            return;
        }
    }
}

single_printed print_single(std::string& out, float f) { return append_single(out, f); }

std::string print_number(const Number& n) {
    std::string out;
    print_number(out, n);
    return out;
}

}  // namespace alembra::values
