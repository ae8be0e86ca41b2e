// Arithmetic, comparison, conversion, reading and printing of Number.
#include "numbers/number.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "numbers/bignum.hpp"
#include "numbers/decimal.hpp"
#include "numbers/float_text.hpp"
#include "support/error.hpp"

namespace alembra::values {

namespace detail {

// The values past 127 bits, in the backend's integers.
struct big_integer {
    big::integer value;
};
// Lowest terms, den > 1.
struct big_ratio {
    big::integer num;
    big::integer den;
};

}  // namespace detail

namespace {

using detail::big_integer_index;
using detail::big_ratio_index;
using detail::double_index;
using detail::single_index;
using detail::small_integer_index;
using detail::small_ratio_index;
using detail::wide_halves;
using detail::wide_integer_index;
namespace big = detail::big;

using int128 = detail::wide_int;
using uint128 = detail::wide_uint;

uint128 magnitude_of(int128 v) { return v < 0 ? uint128(0) - uint128(v) : uint128(v); }

// The largest magnitude a wide_int or a small_ratio term may have: 2^127 - 1,
// so that negating one never overflows.
constexpr uint128 wide_limit = (uint128(1) << 127) - 1;

bool fits_wide(int128 v) { return magnitude_of(v) <= wide_limit; }
bool fits_int64(int128 v) { return v >= INT64_MIN && v <= INT64_MAX; }

uint128 gcd128(uint128 a, uint128 b) {
    if ((a >> 64) == 0 && (b >> 64) == 0) {  // the usual case: 64-bit steps
        auto x = static_cast<std::uint64_t>(a), y = static_cast<std::uint64_t>(b);
        while (y != 0) {
            std::uint64_t r = x % y;
            x = y;
            y = r;
        }
        return x;
    }
    while (b != 0) {
        uint128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

int bit_length(uint128 v) {
    std::uint64_t high = static_cast<std::uint64_t>(v >> 64);
    if (high != 0) return 128 - __builtin_clzll(high);
    std::uint64_t low = static_cast<std::uint64_t>(v);
    return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// 10^k for k from 0 to 38.
uint128 power_of_ten_128(int k) {
    static const auto table = [] {
        std::array<uint128, 39> powers{};
        uint128 p = 1;
        for (auto& entry : powers) {
            entry = p;
            p *= 10;
        }
        return powers;
    }();
    return table[static_cast<std::size_t>(k)];
}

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

[[noreturn]] void float_overflow() { raise<arithmetic_error>("floating-point overflow"); }
[[noreturn]] void division_by_zero() { raise<arithmetic_error>("division by zero"); }

// num/den (den > 0) rounded to the nearest F. Throws arithmetic_error when it
// is too large.
template <class F>
F round_big(const big::integer& num, const big::integer& den) {
    std::optional<F> f = detail::nearest_float<F>(num, den);
    if (!f) float_overflow();
    return *f;
}

// Rounds num/den (den > 0, both magnitudes within 127 bits) as round_big
// does, in 128-bit arithmetic: one division when both fit 64 bits, otherwise
// a long division a bit at a time.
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
    if (a < b) {
        p <<= b - a;  // now 1/2 < p/d < 2
        scale = a - b;
    } else if (a - b > precision + 2) {
        d <<= a - b - (precision + 2);  // now p/d < 2^(precision + 3)
        scale = a - b - (precision + 2);
    }
    uint128 q = p / d, r = p % d;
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

float check_single(float f) {
    if (!std::isfinite(f)) float_overflow();
    return f;
}

double check_double(double d) {
    if (!std::isfinite(d)) float_overflow();
    return d;
}

// An exact value as two big integers: lowest terms, den > 0.
struct fraction {
    big::integer num;
    big::integer den;
};

// num/den in lowest terms, den > 0. Precondition: den nonzero.
fraction reduced(big::integer num, big::integer den) {
    if (big::sign(den) < 0) {
        num = -num;
        den = -den;
    }
    if (num == 1 || num == -1 || den == 1) return {std::move(num), std::move(den)};
    big::integer g = big::gcd(num, den);
    if (g != 1) {
        num = num / g;
        den = den / g;
    }
    return {std::move(num), std::move(den)};
}

// The exact value of a finite double: its integer significand and a power of
// two.
fraction exact_of_double(double d) {
    if (d == 0.0) return {big::integer(0), big::integer(1)};
    int e;
    const double m = std::frexp(d, &e);  // d == m * 2^e, 0.5 <= |m| < 1
    auto significand = static_cast<std::int64_t>(std::ldexp(m, 53));
    e -= 53;
    big::integer num = big::from_wide(significand);
    if (e >= 0) return {big::shift_left(num, static_cast<std::size_t>(e)), big::integer(1)};
    return reduced(std::move(num), big::shift_left(big::integer(1), static_cast<std::size_t>(-e)));
}

}  // namespace

// The dispatch over kinds lives here, with access to the representation.
struct number_ops {
    using rep = Number::rep;

    static const rep& of(const Number& n) { return n.rep_; }

    // An integer in the smallest representation that holds it.
    static Number from_big(big::integer value) {
        if (std::optional<int128> wide = big::to_wide(value)) {
            if (fits_int64(*wide)) return Number(static_cast<std::int64_t>(*wide));
            return Number(rep(wide_halves::of(*wide)));
        }
        return Number(rep(
            std::make_shared<const detail::big_integer>(detail::big_integer{std::move(value)})));
    }

    // A fraction in lowest terms, in the smallest representation.
    static Number from_fraction(fraction f) {
        if (f.den == 1) return from_big(std::move(f.num));
        std::optional<int128> num = big::to_wide(f.num);
        std::optional<int128> den = big::to_wide(f.den);
        if (num && den) {
            return Number(rep(detail::small_ratio{wide_halves::of(*num), wide_halves::of(*den)}));
        }
        return Number(rep(std::make_shared<const detail::big_ratio>(
            detail::big_ratio{std::move(f.num), std::move(f.den)})));
    }

    // The value of an integer. Throws type_error for any other kind.
    static big::integer as_big(const Number& n) {
        switch (n.rep_.index()) {
            case small_integer_index:
                return big::from_wide(std::get<small_integer_index>(n.rep_));
            case wide_integer_index:
                return big::from_wide(std::get<wide_integer_index>(n.rep_).value());
            case big_integer_index:
                return std::get<big_integer_index>(n.rep_)->value;
            case big_ratio_index:
            case single_index:
            case double_index:
            case small_ratio_index:
                break;
        }
        raise<type_error>("not an integer");
    }

    // The exact value of any number (a float's exact binary value).
    static fraction as_fraction(const Number& n) {
        switch (n.rep_.index()) {
            case small_integer_index:
            case wide_integer_index:
            case big_integer_index:
                return {as_big(n), big::integer(1)};
            case big_ratio_index: {
                const detail::big_ratio& r = *std::get<big_ratio_index>(n.rep_);
                return {r.num, r.den};
            }
            case small_ratio_index: {
                const auto& r = std::get<small_ratio_index>(n.rep_);
                return {big::from_wide(r.num.value()), big::from_wide(r.den.value())};
            }
            case single_index:
                return exact_of_double(std::get<single_index>(n.rep_));  // widens exactly
            case double_index:
                return exact_of_double(std::get<double_index>(n.rep_));
        }
        raise<type_error>("not a number");
    }

    template <class F>
    static F to_float(const Number& n) {
        switch (n.rep_.index()) {
            case small_integer_index:
                // The conversion instruction rounds to nearest, ties to even.
                return static_cast<F>(std::get<small_integer_index>(n.rep_));
            case big_integer_index:
                return round_big<F>(std::get<big_integer_index>(n.rep_)->value, big::integer(1));
            case big_ratio_index: {
                const detail::big_ratio& r = *std::get<big_ratio_index>(n.rep_);
                return round_big<F>(r.num, r.den);
            }
            case single_index:
                return static_cast<F>(std::get<single_index>(n.rep_));
            case small_ratio_index: {
                const auto& r = std::get<small_ratio_index>(n.rep_);
                return round_wide_ratio<F>(r.num.value(), r.den.value());
            }
            case wide_integer_index:
                return round_wide_ratio<F>(std::get<wide_integer_index>(n.rep_).value(), 1);
            case double_index: {
                double d = std::get<double_index>(n.rep_);
                if constexpr (std::is_same_v<F, float>) {
                    // Narrowing a double rounds to nearest; it may overflow.
                    return check_single(static_cast<float>(d));
                } else {
                    return d;
                }
            }
        }
        raise<type_error>("not a number");
    }

    enum class op { add, sub, mul, div };

    template <class F>
    static F apply(op o, F a, F b) {
        switch (o) {
            case op::add:
                return a + b;
            case op::sub:
                return a - b;
            case op::mul:
                return a * b;
            case op::div:
                if (b == F(0)) division_by_zero();
                return a / b;
        }
        return F(0);
    }

    static bool is_small(std::size_t k) {
        return k == small_integer_index || k == small_ratio_index || k == wide_integer_index;
    }

    // The terms of a number that is_small accepts.
    static void terms(const Number& n, int128& num, int128& den) {
        if (const std::int64_t* v = std::get_if<small_integer_index>(&n.rep_)) {
            num = *v;
            den = 1;
        } else if (const wide_halves* w = std::get_if<wide_integer_index>(&n.rep_)) {
            num = w->value();
            den = 1;
        } else {
            const auto& r = std::get<small_ratio_index>(n.rep_);
            num = r.num.value();
            den = r.den.value();
        }
    }

    // Exact arithmetic on integers and ratios whose terms fit 127 bits, in
    // 128 bits. Nothing when a product or sum overflows (never for 64-bit
    // terms, whose products fit): the big backend is needed then.
    static std::optional<Number> small_exact(op o, const Number& a, const Number& b) {
        int128 an, ad, bn, bd, num = 0, den = 1;
        terms(a, an, ad);
        terms(b, bn, bd);
        bool overflow = false;
        auto mul = [&overflow](int128 x, int128 y) {
            int128 z;
            overflow |= __builtin_mul_overflow(x, y, &z);
            return z;
        };
        switch (o) {
            case op::add:
                overflow |= __builtin_add_overflow(mul(an, bd), mul(bn, ad), &num);
                den = mul(ad, bd);
                break;
            case op::sub:
                overflow |= __builtin_sub_overflow(mul(an, bd), mul(bn, ad), &num);
                den = mul(ad, bd);
                break;
            case op::mul:
                num = mul(an, bn);
                den = mul(ad, bd);
                break;
            case op::div:
                if (bn == 0) division_by_zero();
                num = mul(an, bd);
                den = mul(ad, bn);
                if (den < 0) {
                    overflow |= __builtin_sub_overflow(int128{0}, num, &num);
                    overflow |= __builtin_sub_overflow(int128{0}, den, &den);
                }
                break;
        }
        if (overflow) return std::nullopt;
        return from_terms(num, den);
    }

    // num/den (den > 0) in lowest terms, in the smallest representation.
    static Number from_terms(int128 num, int128 den) {
        uint128 g = gcd128(magnitude_of(num), static_cast<uint128>(den));
        if (g > 1) {
            num /= static_cast<int128>(g);
            den /= static_cast<int128>(g);
        }
        if (den == 1) {
            if (fits_int64(num)) return Number(static_cast<std::int64_t>(num));
            if (fits_wide(num)) return Number(rep(wide_halves::of(num)));
            return from_big(big::from_wide(num));
        }
        if (fits_wide(num) && fits_wide(den)) {
            return Number(rep(detail::small_ratio{wide_halves::of(num), wide_halves::of(den)}));
        }
        return from_fraction({big::from_wide(num), big::from_wide(den)});
    }

    static bool is_integer_index(std::size_t k) {
        return k == small_integer_index || k == wide_integer_index || k == big_integer_index;
    }

    static Number arithmetic(op o, const Number& a, const Number& b) {
        std::size_t ka = a.rep_.index(), kb = b.rep_.index();
        if (ka == double_index || kb == double_index) {
            return Number(
                rep(check_double(apply<double>(o, to_float<double>(a), to_float<double>(b)))));
        }
        if (ka == single_index || kb == single_index) {
            return Number(
                rep(check_single(apply<float>(o, to_float<float>(a), to_float<float>(b)))));
        }
        if (ka == small_integer_index && kb == small_integer_index) {
            std::int64_t x = std::get<small_integer_index>(a.rep_);
            std::int64_t y = std::get<small_integer_index>(b.rep_);
            std::int64_t z;
            switch (o) {
                case op::add:
                    if (!__builtin_add_overflow(x, y, &z)) return Number(z);
                    break;
                case op::sub:
                    if (!__builtin_sub_overflow(x, y, &z)) return Number(z);
                    break;
                case op::mul:
                    if (!__builtin_mul_overflow(x, y, &z)) return Number(z);
                    break;
                case op::div:
                    if (y == 0) division_by_zero();
                    if (y != -1 && x % y == 0) return Number(x / y);
                    break;
            }
            // A ratio, or a result just past 64 bits: 128 bits hold it (below).
        }
        if (is_small(ka) && is_small(kb)) {
            if (std::optional<Number> result = small_exact(o, a, b)) return std::move(*result);
        }
        if (is_integer_index(ka) && is_integer_index(kb) && o != op::div) {
            big::integer x = as_big(a), y = as_big(b);
            switch (o) {
                case op::add:
                    return from_big(x + y);
                case op::sub:
                    return from_big(x - y);
                case op::mul:
                    return from_big(x * y);
                case op::div:
                    break;
            }
        }
        fraction x = as_fraction(a), y = as_fraction(b);
        switch (o) {
            case op::add:
                return from_fraction(reduced(x.num * y.den + y.num * x.den, x.den * y.den));
            case op::sub:
                return from_fraction(reduced(x.num * y.den - y.num * x.den, x.den * y.den));
            case op::mul:
                return from_fraction(reduced(x.num * y.num, x.den * y.den));
            case op::div:
                if (big::sign(y.num) == 0) division_by_zero();
                return from_fraction(reduced(x.num * y.den, x.den * y.num));
        }
        return Number();
    }

    // Exact comparison of any two numbers: -1, 0 or 1.
    static int compare(const Number& a, const Number& b) {
        std::size_t ka = a.rep_.index(), kb = b.rep_.index();
        if (ka == small_integer_index && kb == small_integer_index) {
            std::int64_t x = std::get<small_integer_index>(a.rep_);
            std::int64_t y = std::get<small_integer_index>(b.rep_);
            return (x > y) - (x < y);
        }
        if (is_small(ka) && is_small(kb)) {
            int128 an, ad, bn, bd, x, y;
            terms(a, an, ad);
            terms(b, bn, bd);
            if (!__builtin_mul_overflow(an, bd, &x) && !__builtin_mul_overflow(bn, ad, &y)) {
                return (x > y) - (x < y);
            }
            // The cross products need more than 128 bits: compared exactly below.
        }
        bool fa = ka == single_index || ka == double_index;
        bool fb = kb == single_index || kb == double_index;
        // A float against an integer that a double holds exactly (every
        // float widens to a double exactly too).
        constexpr std::int64_t exact_in_double = std::int64_t{1} << 53;
        auto small_in_double = [](const Number& n) {
            const std::int64_t* v = std::get_if<small_integer_index>(&n.rep_);
            return v && *v >= -exact_in_double && *v <= exact_in_double;
        };
        if ((fa && fb) || (fa && small_in_double(b)) || (fb && small_in_double(a))) {
            double x = to_float<double>(a), y = to_float<double>(b);  // a single widens exactly
            return (x > y) - (x < y);
        }
        // Both denominators are positive.
        fraction x = as_fraction(a), y = as_fraction(b);
        big::integer left = x.num * y.den, right = y.num * x.den;
        return (left > right) - (left < right);
    }
};

namespace {

// The integer of one or more decimal digits (leading zeros allowed).
Number read_integer(std::string_view digits, bool negative) {
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    if (std::int64_t v; read_small_decimal(digits, v)) return Number(negative ? -v : v);
    big::integer z = big::from_digits(digits);
    return number_ops::from_big(negative ? big::integer(-z) : std::move(z));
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

Number Number::ratio(const Number& num, const Number& den) {
    if (!num.is_integer() || !den.is_integer()) raise<type_error>("not an integer");
    return num / den;
}

Number Number::power_of_ten(int exponent) {
    const std::uint32_t k = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                         : static_cast<std::uint32_t>(exponent);
    if (k > max_number_digits) raise<arithmetic_error>("power of ten out of range");
    if (k <= 38) {
        const uint128 p = power_of_ten_128(static_cast<int>(k));
        if (exponent < 0) return number_ops::from_terms(1, static_cast<int128>(p));
        return number_ops::from_terms(static_cast<int128>(p), 1);
    }
    big::integer p = big::power_of_ten(k);
    if (exponent < 0) return number_ops::from_fraction({big::integer(1), std::move(p)});
    return number_ops::from_big(std::move(p));
}

Number Number::single_float(float value) { return Number(rep(check_single(value))); }
Number Number::double_float(double value) { return Number(rep(check_double(value))); }

kind Number::kind_of_other() const {
    switch (rep_.index()) {
        case small_integer_index:
        case big_integer_index:
        case wide_integer_index:
            return kind::integer;
        case big_ratio_index:
        case small_ratio_index:
            return kind::ratio;
        case single_index:
            return kind::single_float;
        case double_index:
            return kind::double_float;
    }
    return kind::double_float;
}

bool Number::is_zero() const {
    switch (rep_.index()) {
        case small_integer_index:
            return std::get<small_integer_index>(rep_) == 0;
        case single_index:
            return std::get<single_index>(rep_) == 0.0f;
        case double_index:
            return std::get<double_index>(rep_) == 0.0;
        case big_integer_index:
        case big_ratio_index:
        case small_ratio_index:
        case wide_integer_index:
            return false;  // never zero, by the invariants
    }
    return false;
}

bool Number::is_negative() const {
    switch (rep_.index()) {
        case small_integer_index:
            return std::get<small_integer_index>(rep_) < 0;
        case big_integer_index:
            return big::sign(std::get<big_integer_index>(rep_)->value) < 0;
        case big_ratio_index:
            return big::sign(std::get<big_ratio_index>(rep_)->num) < 0;
        case single_index:
            return std::get<single_index>(rep_) < 0.0f;  // -0.0 is zero, not negative
        case double_index:
            return std::get<double_index>(rep_) < 0.0;
        case wide_integer_index:
            return std::get<wide_integer_index>(rep_).value() < 0;
        case small_ratio_index:
            return std::get<small_ratio_index>(rep_).num.value() < 0;
    }
    return false;
}

Number Number::op_add(const Number& a, const Number& b) {
    return number_ops::arithmetic(number_ops::op::add, a, b);
}
Number Number::op_sub(const Number& a, const Number& b) {
    return number_ops::arithmetic(number_ops::op::sub, a, b);
}
Number Number::op_mul(const Number& a, const Number& b) {
    return number_ops::arithmetic(number_ops::op::mul, a, b);
}
Number Number::op_div(const Number& a, const Number& b) {
    return number_ops::arithmetic(number_ops::op::div, a, b);
}
void Number::float_overflow() { values::float_overflow(); }
void Number::division_by_zero() { values::division_by_zero(); }

Number Number::operator-() const {
    if (const float* f = std::get_if<single_index>(&rep_)) return Number(rep(-*f));
    if (const double* d = std::get_if<double_index>(&rep_)) return Number(rep(-*d));
    return Number() - *this;
}

bool operator==(const Number& a, const Number& b) { return number_ops::compare(a, b) == 0; }

std::strong_ordering operator<=>(const Number& a, const Number& b) {
    return number_ops::compare(a, b) <=> 0;
}

bool identical(const Number& a, const Number& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.rep_.index()) {
        case single_index: {
            float x = std::get<single_index>(a.rep_), y = std::get<single_index>(b.rep_);
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case double_index: {
            double x = std::get<double_index>(a.rep_), y = std::get<double_index>(b.rep_);
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case small_integer_index:
        case big_integer_index:
        case big_ratio_index:
        case small_ratio_index:
        case wide_integer_index:
            return a == b;  // one kind, exact: numeric equality is identity
    }
    return false;
}

namespace {

std::size_t mix(std::uint64_t a, std::uint64_t b) {
    return std::hash<std::uint64_t>{}(a * 0x9E3779B97F4A7C15u ^ b);
}

std::size_t big_hash(const big::integer& z) {
    const big::integer magnitude = big::sign(z) < 0 ? big::integer(-z) : z;
    const std::uint64_t low = big::to_uint64(big::low_bits(magnitude, 64));
    return mix(mix(low, big::bit_length(z)), static_cast<std::size_t>(big::sign(z) + 1));
}

}  // namespace

std::size_t identity_hash(const Number& n) {
    switch (n.rep_.index()) {
        case small_integer_index:
            return std::hash<std::int64_t>{}(std::get<small_integer_index>(n.rep_));
        case single_index: {
            std::uint32_t bits;
            float f = std::get<single_index>(n.rep_);
            std::memcpy(&bits, &f, sizeof bits);
            return std::hash<std::uint32_t>{}(bits) ^ 0x5151;
        }
        case double_index: {
            std::uint64_t bits;
            double d = std::get<double_index>(n.rep_);
            std::memcpy(&bits, &d, sizeof bits);
            return std::hash<std::uint64_t>{}(bits) ^ 0xdada;
        }
        // Every exact value has one representation, so hashing its parts
        // keeps the hash of identical values equal; a big value by its sign,
        // length and lowest 64 bits, without converting it to decimal.
        case big_integer_index:
            return big_hash(std::get<big_integer_index>(n.rep_)->value);
        case big_ratio_index: {
            const detail::big_ratio& r = *std::get<big_ratio_index>(n.rep_);
            return mix(big_hash(r.num), big_hash(r.den));
        }
        case small_ratio_index: {
            const auto& r = std::get<small_ratio_index>(n.rep_);
            return mix(mix(r.num.low, r.num.high), mix(r.den.low, r.den.high));
        }
        case wide_integer_index: {
            const wide_halves w = std::get<wide_integer_index>(n.rep_);
            return mix(w.low, w.high);
        }
    }
    return 0;
}

Number abs(const Number& n) { return n.is_negative() ? -n : n; }
Number increment(const Number& n) { return n + Number(1); }
Number decrement(const Number& n) { return n - Number(1); }

Number to_single(const Number& n) { return Number::single_float(to_float32(n)); }
Number to_double(const Number& n) { return Number::double_float(to_float64(n)); }
float to_float32(const Number& n) { return number_ops::to_float<float>(n); }
double to_float64(const Number& n) { return number_ops::to_float<double>(n); }

// ---------------------------------------------------------------------------
// Reading

namespace {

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

}  // namespace

std::optional<Number> read_number(std::string_view text) {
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

// ---------------------------------------------------------------------------
// Printing

namespace {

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
std::optional<std::uint64_t> scaled_single(float f, int k) {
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
bool single_decimal(float f, std::uint64_t& n, int& exponent) {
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

// "00" to "99", for writing two digits at a time.
constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The printed form of a nonzero single float whose digits single_decimal
// found: what write_float_digits writes for them, composed in place. Copies
// are of a fixed eight bytes (a single has at most eight digits), from and
// into buffers with room for them.
void write_single(std::string& out, bool negative, std::uint64_t n, int exponent, bool positional) {
    char digits[16] = {};
    auto v = static_cast<std::uint32_t>(n);
    for (int k = 6; k >= 0; k -= 2) {
        std::memcpy(digits + k, digit_pairs + 2 * (v % 100), 2);
        v /= 100;
    }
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
        case single_index: {
            float f = std::get<single_index>(r);
            if (f == 0.0f) {
                out += "0.0";
                return;
            }
            // Eight significant digits of the exact binary value.
            const bool positional = positional_magnitude(std::fabs(static_cast<double>(f)));
            std::uint64_t digits_value;
            int exponent = 0;
            if (single_decimal(f, digits_value, exponent)) {
                write_single(out, f < 0, digits_value, exponent, positional);
                return;
            }
            detail::decimal_digits digits;
            detail::eight_digits(f, digits);
            write_float_digits(out, f < 0, digits.view(), digits.exponent, positional, 'e');
            return;
        }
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

std::string print_number(const Number& n) {
    std::string out;
    print_number(out, n);
    return out;
}

}  // namespace alembra::values
