// Rounding a quotient of big integers to the nearest float.
#include "numbers/bignum.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace alembra::values::detail {

// The quotient is first computed as an integer q with two or three bits more
// than F holds, plus a sticky bit for the remainder; q is then cut to the
// precision F has at that exponent (fewer bits for a subnormal), so the result
// is rounded exactly once. Every shift is bounded by F's exponent range, so a
// quotient of huge terms asks for no more room than its terms take.
template <class F>
std::optional<F> nearest_float(const big::integer& num, const big::integer& den) {
    constexpr std::int64_t precision = std::numeric_limits<F>::digits;
    constexpr std::int64_t min_normal_exp = std::numeric_limits<F>::min_exponent - 1;
    constexpr std::int64_t max_exp = std::numeric_limits<F>::max_exponent - 1;
    const int sign = big::sign(num);
    if (sign == 0) return F(0);
    const big::integer p = sign < 0 ? big::integer(-num) : num;
    // p/den lies in [2^(e-1), 2^(e+1)).
    const std::int64_t e = static_cast<std::int64_t>(big::bit_length(p)) -
                           static_cast<std::int64_t>(big::bit_length(den));
    if (e > max_exp + 2) return std::nullopt;
    if (e < min_normal_exp - precision - 2) {
        return sign < 0 ? -F(0) : F(0);  // below half the least subnormal
    }

    const std::int64_t shift = precision + 2 - e;
    big::integer q, r;
    if (shift >= 0) {
        big::divide(big::shift_left(p, static_cast<std::size_t>(shift)), den, q, r);
    } else {
        big::divide(p, big::shift_left(den, static_cast<std::size_t>(-shift)), q, r);
    }
    const bool sticky = big::sign(r) != 0;
    const auto bits = static_cast<std::int64_t>(big::bit_length(q));
    const std::int64_t exponent = bits - 1 - shift;  // floor(log2(p/den))
    std::int64_t drop = bits - precision;
    if (exponent < min_normal_exp) drop += min_normal_exp - exponent;

    std::uint64_t mantissa = 0;  // far below half the least subnormal?
    if (drop <= bits + 1) {
        const auto d = static_cast<std::size_t>(drop);
        mantissa = big::to_uint64(big::shift_right(q, d));
        const big::integer rest = big::low_bits(q, d);
        const big::integer half = big::shift_left(big::integer(1), d - 1);
        const bool above = rest > half;
        if (above || (rest == half && (sticky || (mantissa & 1) != 0))) ++mantissa;
    }
    // mantissa has at most precision + 1 bits, so it and the scaled result are
    // exact in a double.
    const double magnitude =
        std::ldexp(static_cast<double>(mantissa), static_cast<int>(drop - shift));
    if (magnitude > static_cast<double>(std::numeric_limits<F>::max())) return std::nullopt;
    const F result = static_cast<F>(magnitude);
    return sign < 0 ? -result : result;
}

template std::optional<float> nearest_float<float>(const big::integer&, const big::integer&);
template std::optional<double> nearest_float<double>(const big::integer&, const big::integer&);

}  // namespace alembra::values::detail
