// Rounding an exact value to the nearest float of either kind.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <variant>

#include "numbers/bignum.hpp"
#include "numbers/number.hpp"
#include "numbers/number_ops.hpp"

namespace alembra::values::detail {

namespace {

// The same rounding as detail::nearest_float, for a ratio of two magnitudes
// below 2^64: the quotient then needs at most 55 + 64 bits, and the result is
// always a normal number of either float type.
template <class F>
F round_small_ratio(int128 num, int128 den) {
    constexpr int precision = std::numeric_limits<F>::digits;
    uint128 p = magnitude_of(num), d = static_cast<uint128>(den);
    int e = bit_length(p) - bit_length(d);
    int shift = precision + 2 - e;
    uint128 n = p;
    if (shift >= 0) {
        n <<= shift;
    } else {
        d <<= -shift;
    }
    uint128 q = n / d;
    bool sticky = q * d != n;
    int drop = bit_length(q) - precision;
    uint128 mantissa = q >> drop;
    uint128 rest = q & ((uint128(1) << drop) - 1);
    uint128 half = uint128(1) << (drop - 1);
    if (rest > half || (rest == half && (sticky || (mantissa & 1) != 0))) ++mantissa;
    double magnitude =
        std::ldexp(static_cast<double>(static_cast<std::uint64_t>(mantissa)), drop - shift);
    F result = static_cast<F>(magnitude);
    return num < 0 ? -result : result;
}

}  // namespace

template <class F>
F round_big(const big::integer& num, const big::integer& den) {
    std::optional<F> f = detail::nearest_float<F>(num, den);
    if (!f) float_overflow();
    return *f;
}

template <class F>
F round_wide_ratio(int128 num, int128 den) {
    if constexpr (std::is_same_v<F, float>) {
        // Both terms are exact doubles, and a double has more than twice the
        // bits of a single and two more: rounding the double quotient to a
        // single then gives the single nearest to the exact quotient (a
        // quotient rounded twice this way is rounded as if once).
        constexpr uint128 exact_in_double = uint128(1) << 53;
        if (magnitude_of(num) <= exact_in_double && static_cast<uint128>(den) <= exact_in_double) {
            return static_cast<float>(static_cast<double>(num) / static_cast<double>(den));
        }
    }
    if ((magnitude_of(num) >> 64) == 0 && (static_cast<uint128>(den) >> 64) == 0) {
        return round_small_ratio<F>(num, den);
    }
    constexpr int precision = std::numeric_limits<F>::digits;
    constexpr int min_normal_exp = std::numeric_limits<F>::min_exponent - 1;
    uint128 p = magnitude_of(num), d = static_cast<uint128>(den);
    // Invariant: |num/den| == (p/d) * 2^scale. Both p and d stay below 2^127,
    // so the remainder doubled below still fits.
    int scale = 0;
    const int a = bit_length(p), b = bit_length(d);
    uint128 q, r;
    if (const int shift = precision + 2 - (a - b); shift < 0 || b + precision + 2 <= 127) {
        // p/d lies in (2^(a-b-1), 2^(a-b+1)), so (p/d) * 2^shift has
        // precision + 2 or + 3 bits before the point: one division finds them
        // when the shifted term stays below 2^127 (the usual case).
        if (shift >= 0) {
            p <<= shift;
        } else {
            d <<= -shift;
        }
        scale = -shift;
        q = p / d;
        r = p % d;
    } else {
        if (a < b) {
            p <<= b - a;  // now 1/2 < p/d < 2
            scale = a - b;
        } else if (a - b > precision + 2) {
            d <<= a - b - (precision + 2);  // now p/d < 2^(precision + 3)
            scale = a - b - (precision + 2);
        }
        q = p / d;
        r = p % d;
    }
    while (bit_length(q) < precision + 2) {
        r <<= 1;
        q <<= 1;
        --scale;
        if (r >= d) {
            r -= d;
            q |= 1;
        }
    }
    // q has precision + 2 or + 3 bits; cut it to F's precision at this
    // exponent (fewer bits for a single's subnormal, from 2^-127 up).
    const bool sticky = r != 0;
    const int bits = bit_length(q);
    const int exponent = bits - 1 + scale;  // floor(log2(p/d * 2^scale))
    int drop = bits - precision;
    if (exponent < min_normal_exp) drop += min_normal_exp - exponent;
    uint128 mantissa = q >> drop;
    const uint128 rest = q & ((uint128(1) << drop) - 1);
    const uint128 half = uint128(1) << (drop - 1);
    if (rest > half || (rest == half && (sticky || (mantissa & 1) != 0))) ++mantissa;
    // Below 2^127 in magnitude: within the range of both float kinds.
    const double magnitude =
        std::ldexp(static_cast<double>(static_cast<std::uint64_t>(mantissa)), drop + scale);
    const F result = static_cast<F>(magnitude);
    return num < 0 ? -result : result;
}

template float round_big<float>(const big::integer&, const big::integer&);
template double round_big<double>(const big::integer&, const big::integer&);
template float round_wide_ratio<float>(int128, int128);
template double round_wide_ratio<double>(int128, int128);

}  // namespace alembra::values::detail

namespace alembra::values {

namespace {

using detail::big_integer_index;
using detail::big_ratio_index;
using detail::double_index;
using detail::number_ops;
using detail::single_index;
using detail::small_integer_index;
using detail::small_ratio_index;
using detail::wide_integer_index;
namespace big = detail::big;

// Every kind but the big ones and a double is within the range of both float
// kinds, where to_float never raises.
template <class F>
std::optional<F> nearest(const Number& n) {
    const detail::number_rep& r = number_ops::of(n);
    switch (r.index()) {
        case big_integer_index:
            return detail::nearest_float<F>(std::get<big_integer_index>(r)->value, big::integer(1));
        case big_ratio_index: {
            const detail::big_ratio& q = *std::get<big_ratio_index>(r);
            return detail::nearest_float<F>(q.num, q.den);
        }
        case double_index:
            if constexpr (std::is_same_v<F, float>) {
                const auto f = static_cast<float>(std::get<double_index>(r));
                if (!std::isfinite(f)) return std::nullopt;
                return f;
            } else {
                return std::get<double_index>(r);
            }
        case single_index:
        case small_integer_index:
        case small_ratio_index:
        case wide_integer_index:
            return number_ops::to_float<F>(n);
    }
    return std::nullopt;
}

}  // namespace

Number to_single(const Number& n) { return Number::single_float(to_float32(n)); }
Number to_double(const Number& n) { return Number::double_float(to_float64(n)); }
float to_float32(const Number& n) { return number_ops::to_float<float>(n); }
double to_float64(const Number& n) { return number_ops::to_float<double>(n); }
std::optional<float> nearest_float32(const Number& n) { return nearest<float>(n); }
std::optional<double> nearest_float64(const Number& n) { return nearest<double>(n); }

}  // namespace alembra::values
