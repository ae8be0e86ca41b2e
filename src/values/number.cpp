// Arithmetic, comparison, conversion, reading and printing of Number.
#include "values/number.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "values/error.hpp"

namespace values {

namespace {

constexpr int small_integer = 0;
constexpr int big_integer = 1;
constexpr int exact_ratio = 2;
constexpr int single_index = 3;
constexpr int double_index = 4;
constexpr int small_ratio_index = 5;
constexpr int wide_integer = 6;

using int128 = wide_int;
using uint128 = wide_uint;

static_assert(GMP_NUMB_BITS == 64, "the conversions below take a 128-bit value as two limbs");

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

// Sets z to v, reusing z's storage.
void set_mpz(mpz_ptr z, int128 v) {
    uint128 m = magnitude_of(v);
    mpz_set_ui(z, static_cast<unsigned long>(static_cast<std::uint64_t>(m >> 64)));
    mpz_mul_2exp(z, z, 64);
    mpz_add_ui(z, z, static_cast<unsigned long>(static_cast<std::uint64_t>(m)));
    if (v < 0) mpz_neg(z, z);
}

mpz_class mpz_of(int128 v) {
    mpz_class z;
    set_mpz(z.get_mpz_t(), v);
    return z;
}

// The value of z when its magnitude fits 127 bits; nothing otherwise.
std::optional<int128> wide_of(mpz_srcptr z) {
    if (mpz_sizeinbase(z, 2) > 127) return std::nullopt;
    // A limb past the end reads as zero.
    uint128 m = (uint128(mpz_getlimbn(z, 1)) << 64) | uint128(mpz_getlimbn(z, 0));
    int128 v = static_cast<int128>(m);
    return mpz_sgn(z) < 0 ? -v : v;
}

// The same rounding as round_rational, for a ratio of two magnitudes below
// 2^64: the quotient then needs at most 55 + 64 bits, and the result is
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

// Rounds num/den (den > 0) to the nearest value of the float type F, ties to
// even, subnormals included. Throws arithmetic_error when it is too large.
//
// The quotient is first computed as an integer q with two or three bits more
// than F holds, plus a sticky bit for the remainder; q is then cut to the
// precision F has at that exponent (fewer bits for a subnormal), so the result
// is rounded exactly once.
template <class F>
F round_rational(const mpz_class& num, const mpz_class& den) {
    constexpr long precision = std::numeric_limits<F>::digits;
    constexpr long min_normal_exp = std::numeric_limits<F>::min_exponent - 1;
    constexpr long max_exp = std::numeric_limits<F>::max_exponent - 1;
    int sign = sgn(num);
    if (sign == 0) return F(0);
    static mpz_class p;
    mpz_abs(p.get_mpz_t(), num.get_mpz_t());
    // p/den lies in [2^(e-1), 2^(e+1)).
    long e = static_cast<long>(mpz_sizeinbase(p.get_mpz_t(), 2)) -
             static_cast<long>(mpz_sizeinbase(den.get_mpz_t(), 2));
    if (e > max_exp + 2) float_overflow();
    if (e < min_normal_exp - precision - 2)
        return sign < 0 ? -F(0) : F(0);  // below half the least subnormal

    long shift = precision + 2 - e;
    // Scratch values kept from call to call, so that their storage is reused
    // (the program is single-threaded).
    static mpz_class n, d, q, r, mantissa, rest, half;
    if (shift >= 0) {
        mpz_mul_2exp(n.get_mpz_t(), p.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
        d = den;
    } else {
        n = p;
        mpz_mul_2exp(d.get_mpz_t(), den.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    }
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
    bool sticky = r != 0;
    long bits = static_cast<long>(mpz_sizeinbase(q.get_mpz_t(), 2));
    long exponent = bits - 1 - shift;  // floor(log2(p/den))
    long drop = bits - precision;
    if (exponent < min_normal_exp) drop += min_normal_exp - exponent;

    if (drop > bits + 1) {
        mantissa = 0;  // far below half the least subnormal
    } else {
        mpz_fdiv_q_2exp(mantissa.get_mpz_t(), q.get_mpz_t(), static_cast<mp_bitcnt_t>(drop));
        mpz_fdiv_r_2exp(rest.get_mpz_t(), q.get_mpz_t(), static_cast<mp_bitcnt_t>(drop));
        half = 0;
        mpz_setbit(half.get_mpz_t(), static_cast<mp_bitcnt_t>(drop - 1));
        int c = cmp(rest, half);
        if (c > 0 || (c == 0 && (sticky || mpz_odd_p(mantissa.get_mpz_t())))) ++mantissa;
    }
    // mantissa has at most precision + 1 bits, so it and the scaled result are
    // exact in a double.
    double magnitude = std::ldexp(mantissa.get_d(), static_cast<int>(drop - shift));
    if (magnitude > static_cast<double>(std::numeric_limits<F>::max())) float_overflow();
    F result = static_cast<F>(magnitude);
    return sign < 0 ? -result : result;
}

// Rounds num/den (den > 0, both magnitudes within 127 bits) as round_rational
// does; in 128-bit arithmetic when both fit 64 bits.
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
    static mpz_class n, d;  // storage reused from call to call
    set_mpz(n.get_mpz_t(), num);
    set_mpz(d.get_mpz_t(), den);
    return round_rational<F>(n, d);
}

template <class F>
F integer_to_float(std::int64_t v) {
    return static_cast<F>(v);  // the conversion instruction rounds to nearest, ties to even
}

float check_single(float f) {
    if (!std::isfinite(f)) float_overflow();
    return f;
}

double check_double(double d) {
    if (!std::isfinite(d)) float_overflow();
    return d;
}

}  // namespace

// The dispatch over kinds lives here, with access to the representation.
struct number_ops {
    using rep = Number::rep;

    static const rep& of(const Number& n) { return n.rep_; }

    static mpz_class as_mpz(const Number& n) {
        switch (n.rep_.index()) {
            case small_integer:
                return mpz_class(static_cast<long>(std::get<std::int64_t>(n.rep_)));
            case wide_integer:
                return mpz_of(std::get<wide_halves>(n.rep_).value());
            default:
                return std::get<mpz_class>(n.rep_);
        }
    }

    static const mpz_class& one() {
        static const mpz_class value(1);
        return value;
    }

    // The exact value of n: a reference to it when n holds a GMP ratio,
    // otherwise set into the scratch value given (reusing its storage).
    static const mpq_class& exact_ref(const Number& n, mpq_class& scratch) {
        switch (n.rep_.index()) {
            case exact_ratio:
                return std::get<mpq_class>(n.rep_);
            case small_integer:
                mpq_set_si(scratch.get_mpq_t(), static_cast<long>(std::get<std::int64_t>(n.rep_)),
                           1);
                return scratch;
            case small_ratio_index: {
                const auto& r = std::get<Number::small_ratio>(n.rep_);
                set_mpz(mpq_numref(scratch.get_mpq_t()), r.num.value());
                set_mpz(mpq_denref(scratch.get_mpq_t()), r.den.value());
                return scratch;
            }
            case wide_integer:
                set_mpz(mpq_numref(scratch.get_mpq_t()), std::get<wide_halves>(n.rep_).value());
                mpz_set_ui(mpq_denref(scratch.get_mpq_t()), 1);
                return scratch;
            case big_integer:
                mpq_set_z(scratch.get_mpq_t(), std::get<mpz_class>(n.rep_).get_mpz_t());
                return scratch;
            default:
                raise<type_error>("not an exact number");
        }
    }

    static mpq_class as_mpq(const Number& n) {
        switch (n.rep_.index()) {
            case small_integer:
                return mpq_class(mpz_class(static_cast<long>(std::get<std::int64_t>(n.rep_))));
            case big_integer:
                return mpq_class(std::get<mpz_class>(n.rep_));
            case exact_ratio:
                return std::get<mpq_class>(n.rep_);
            case small_ratio_index: {
                const auto& r = std::get<Number::small_ratio>(n.rep_);
                return mpq_class(mpz_of(r.num.value()), mpz_of(r.den.value()));
            }
            case wide_integer:
                return mpq_class(mpz_of(std::get<wide_halves>(n.rep_).value()));
            default:
                raise<type_error>("not an exact number");
        }
    }

    template <class F>
    static F to_float(const Number& n) {
        switch (n.rep_.index()) {
            case small_integer:
                return integer_to_float<F>(std::get<std::int64_t>(n.rep_));
            case big_integer:
                return round_rational<F>(std::get<mpz_class>(n.rep_), one());
            case exact_ratio: {
                const mpq_class& q = std::get<mpq_class>(n.rep_);
                return round_rational<F>(q.get_num(), q.get_den());
            }
            case single_index:
                return static_cast<F>(std::get<float>(n.rep_));
            case small_ratio_index: {
                const auto& r = std::get<Number::small_ratio>(n.rep_);
                return round_wide_ratio<F>(r.num.value(), r.den.value());
            }
            case wide_integer:
                return round_wide_ratio<F>(std::get<wide_halves>(n.rep_).value(), 1);
            default: {
                double d = std::get<double>(n.rep_);
                if constexpr (std::is_same_v<F, float>) {
                    // Narrowing a double rounds to nearest; it may overflow.
                    return check_single(static_cast<float>(d));
                } else {
                    return d;
                }
            }
        }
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
                if (b == F(0)) raise<arithmetic_error>("division by zero");
                return a / b;
        }
        return F(0);
    }

    static bool is_small(std::size_t k) {
        return k == small_integer || k == small_ratio_index || k == wide_integer;
    }

    static void terms(const Number& n, int128& num, int128& den) {
        switch (n.rep_.index()) {
            case small_integer:
                num = std::get<std::int64_t>(n.rep_);
                den = 1;
                return;
            case wide_integer:
                num = std::get<wide_halves>(n.rep_).value();
                den = 1;
                return;
            default: {
                const auto& r = std::get<Number::small_ratio>(n.rep_);
                num = r.num.value();
                den = r.den.value();
            }
        }
    }

    // Exact arithmetic on integers and ratios whose terms fit 127 bits, in
    // 128 bits. Nothing when a product or sum overflows (never for 64-bit
    // terms, whose products fit): GMP is needed then.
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
                if (bn == 0) raise<arithmetic_error>("division by zero");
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
            return Number::from_mpz(mpz_of(num));
        }
        if (fits_wide(num) && fits_wide(den)) {
            return Number(rep(Number::small_ratio{wide_halves::of(num), wide_halves::of(den)}));
        }
        return Number(rep(mpq_class(mpz_of(num), mpz_of(den))));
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
        if (ka == small_integer && kb == small_integer) {
            std::int64_t x = std::get<std::int64_t>(a.rep_), y = std::get<std::int64_t>(b.rep_), z;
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
                    if (y == 0) raise<arithmetic_error>("division by zero");
                    if (y != -1 && x % y == 0) return Number(x / y);
                    break;
            }
            // A ratio, or a result just past 64 bits: 128 bits hold it (below).
        }
        if (is_small(ka) && is_small(kb)) {
            if (std::optional<Number> result = small_exact(o, a, b)) return std::move(*result);
        }
        if (ka != exact_ratio && kb != exact_ratio && ka != small_ratio_index &&
            kb != small_ratio_index && o != op::div) {
            mpz_class x = as_mpz(a), y = as_mpz(b);
            switch (o) {
                case op::add:
                    return Number::from_mpz(x + y);
                case op::sub:
                    return Number::from_mpz(x - y);
                default:
                    return Number::from_mpz(x * y);
            }
        }
        static mpq_class scratch_a, scratch_b;  // storage reused from call to call
        const mpq_class& x = exact_ref(a, scratch_a);
        const mpq_class& y = exact_ref(b, scratch_b);
        mpq_class result;
        switch (o) {
            case op::add:
                mpq_add(result.get_mpq_t(), x.get_mpq_t(), y.get_mpq_t());
                break;
            case op::sub:
                mpq_sub(result.get_mpq_t(), x.get_mpq_t(), y.get_mpq_t());
                break;
            case op::mul:
                mpq_mul(result.get_mpq_t(), x.get_mpq_t(), y.get_mpq_t());
                break;
            case op::div:
                if (sgn(y) == 0) raise<arithmetic_error>("division by zero");
                mpq_div(result.get_mpq_t(), x.get_mpq_t(), y.get_mpq_t());
                break;
        }
        return Number::from_mpq(std::move(result));
    }

    // Exact comparison of any two numbers: -1, 0 or 1.
    static int compare(const Number& a, const Number& b) {
        std::size_t ka = a.rep_.index(), kb = b.rep_.index();
        if (ka == small_integer && kb == small_integer) {
            std::int64_t x = std::get<std::int64_t>(a.rep_), y = std::get<std::int64_t>(b.rep_);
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
            if (n.rep_.index() != small_integer) return false;
            std::int64_t v = std::get<std::int64_t>(n.rep_);
            return v >= -exact_in_double && v <= exact_in_double;
        };
        if ((fa && fb) || (fa && small_in_double(b)) || (fb && small_in_double(a))) {
            double x = to_float<double>(a), y = to_float<double>(b);  // a single widens exactly
            return (x > y) - (x < y);
        }
        mpq_class x = fa ? mpq_class(to_float<double>(a)) : as_mpq(a);
        mpq_class y = fb ? mpq_class(to_float<double>(b)) : as_mpq(b);
        int c = cmp(x, y);
        return (c > 0) - (c < 0);
    }
};

Number::Number(const mpz_class& value) : Number(from_mpz(value)) {}

Number Number::from_mpz(mpz_class value) {
    if (mpz_fits_slong_p(value.get_mpz_t()))
        return Number(static_cast<std::int64_t>(value.get_si()));
    if (std::optional<wide_int> wide = wide_of(value.get_mpz_t())) {
        return Number(rep(wide_halves::of(*wide)));
    }
    return Number(rep(std::move(value)));
}

Number Number::from_mpq(mpq_class value) {
    if (value.get_den() == 1) return from_mpz(value.get_num());
    std::optional<wide_int> num = wide_of(value.get_num_mpz_t());
    std::optional<wide_int> den = wide_of(value.get_den_mpz_t());
    if (num && den) return Number(rep(small_ratio{wide_halves::of(*num), wide_halves::of(*den)}));
    return Number(rep(std::move(value)));
}

Number Number::ratio(const mpz_class& num, const mpz_class& den) {
    if (sgn(den) == 0) raise<arithmetic_error>("division by zero");
    mpq_class q(num, den);
    q.canonicalize();
    return from_mpq(std::move(q));
}

Number Number::ratio(const mpq_class& value) {
    mpq_class q(value);
    q.canonicalize();
    return from_mpq(std::move(q));
}

Number Number::single_float(float value) { return Number(rep(check_single(value))); }
Number Number::double_float(double value) { return Number(rep(check_double(value))); }

kind Number::kind_of_other() const {
    switch (rep_.index()) {
        case small_integer:
        case big_integer:
        case wide_integer:
            return kind::integer;
        case exact_ratio:
        case small_ratio_index:
            return kind::ratio;
        case single_index:
            return kind::single_float;
        default:
            return kind::double_float;
    }
}

mpq_class Number::exact_value() const { return number_ops::as_mpq(*this); }

mpz_class Number::integer_value() const {
    if (!is_integer()) raise<type_error>("not an integer");
    return number_ops::as_mpz(*this);
}

bool Number::is_zero() const {
    switch (rep_.index()) {
        case small_integer:
            return std::get<std::int64_t>(rep_) == 0;
        case single_index:
            return std::get<float>(rep_) == 0.0f;
        case double_index:
            return std::get<double>(rep_) == 0.0;
        default:
            return false;  // big integers and ratios are never zero
    }
}

bool Number::is_negative() const {
    switch (rep_.index()) {
        case small_integer:
            return std::get<std::int64_t>(rep_) < 0;
        case big_integer:
            return sgn(std::get<mpz_class>(rep_)) < 0;
        case exact_ratio:
            return sgn(std::get<mpq_class>(rep_)) < 0;
        case single_index:
            return std::get<float>(rep_) < 0.0f;  // -0.0 is zero, not negative
        case double_index:
            return std::get<double>(rep_) < 0.0;
        case wide_integer:
            return std::get<wide_halves>(rep_).value() < 0;
        default:
            return std::get<small_ratio>(rep_).num.value() < 0;
    }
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
void Number::division_by_zero() { raise<arithmetic_error>("division by zero"); }

Number Number::operator-() const {
    switch (rep_.index()) {
        case single_index:
            return Number(rep(-std::get<float>(rep_)));
        case double_index:
            return Number(rep(-std::get<double>(rep_)));
        default:
            return Number() - *this;
    }
}

bool operator==(const Number& a, const Number& b) { return number_ops::compare(a, b) == 0; }

std::strong_ordering operator<=>(const Number& a, const Number& b) {
    return number_ops::compare(a, b) <=> 0;
}

bool identical(const Number& a, const Number& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.rep_.index()) {
        case single_index: {
            float x = std::get<float>(a.rep_), y = std::get<float>(b.rep_);
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case double_index: {
            double x = std::get<double>(a.rep_), y = std::get<double>(b.rep_);
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        default:
            return a == b;
    }
}

std::size_t identity_hash(const Number& n) {
    switch (n.rep_.index()) {
        case small_integer:
            return std::hash<std::int64_t>{}(std::get<std::int64_t>(n.rep_));
        case single_index: {
            std::uint32_t bits;
            float f = std::get<float>(n.rep_);
            std::memcpy(&bits, &f, sizeof bits);
            return std::hash<std::uint32_t>{}(bits) ^ 0x5151;
        }
        case double_index: {
            std::uint64_t bits;
            double d = std::get<double>(n.rep_);
            std::memcpy(&bits, &d, sizeof bits);
            return std::hash<std::uint64_t>{}(bits) ^ 0xdada;
        }
        default:
            return std::hash<std::string>{}(print_number(n));
    }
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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t count_digits(std::string_view s, std::size_t i) {
    std::size_t start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    return i - start;
}

Number read_integer(std::string_view digits, bool negative) {
    if (digits.size() <= 18) {
        std::int64_t v = 0;
        for (char c : digits) v = v * 10 + (c - '0');
        return Number(negative ? -v : v);
    }
    mpz_class z;
    z.set_str(std::string(digits), 10);
    if (negative) z = -z;
    return Number(z);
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

template <class F>
std::optional<F> read_float(std::string_view text) {
    F value{};
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;  // out of range for its kind: not a number
    }
    // "-0.0" denotes zero, whose printed form has no sign: reading it as the
    // negative zero would give a value that no printed form reads back as.
    if (value == F(0)) value = F(0);
    return value;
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
        if (int_digits <= 18 && den_digits <= 18) {  // both terms fit 64 bits
            std::int64_t num = 0, den = 0;
            for (char c : t.substr(int_start, int_digits)) num = num * 10 + (c - '0');
            for (char c : t.substr(i + 1)) den = den * 10 + (c - '0');
            if (den == 0) return std::nullopt;
            return number_ops::from_terms(negative ? -num : num, den);
        }
        mpz_class num(std::string(t.substr(int_start, int_digits)), 10);
        mpz_class den(std::string(t.substr(i + 1)), 10);
        if (sgn(den) == 0) return std::nullopt;
        if (negative) num = -num;
        return Number::ratio(num, den);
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
        // "12.5" or "-0.25": the token is already in the form from_chars reads.
        auto f = read_float<float>(t);
        if (!f) return std::nullopt;
        return Number::single_float(*f);
    }
    static std::string text;  // storage reused from call to call
    text.clear();
    if (negative) text += '-';
    text.append(t.substr(int_start, int_digits));
    if (int_digits == 0) text += '0';
    if (frac_digits > 0) {
        text += '.';
        text.append(t.substr(int_start + int_digits + 1, frac_digits));
    }
    if (!exponent.empty()) {
        text += 'e';
        text += exponent;
    }
    if (marker == float_marker::single) {
        auto f = read_float<float>(text);
        if (!f) return std::nullopt;
        return Number::single_float(*f);
    }
    auto d = read_float<double>(text);
    if (!d) return std::nullopt;
    return Number::double_float(*d);
}

}  // namespace

std::optional<Number> read_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_whitespace(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !ends_token(text[i])) ++i;
    if (i == start) return std::nullopt;
    return read_token(text.substr(start, i - start));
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

// The significant digits of a float, at most 17 of a double.
struct digit_buffer {
    char data[32];
    std::size_t size = 0;

    std::string_view view() const { return {data, size}; }
    void drop_trailing_zeros() {
        while (size > 1 && data[size - 1] == '0') --size;
    }
};

// Splits to_chars' scientific output ("-3.9948002e+01") into its significant
// digits without trailing zeros and its exponent.
void split_scientific(const char* begin, const char* end, digit_buffer& digits, int& exponent) {
    const char* p = begin;
    if (*p == '-') ++p;
    digits.size = 0;
    while (p < end && *p != 'e') {
        if (*p != '.') digits.data[digits.size++] = *p;
        ++p;
    }
    digits.drop_trailing_zeros();
    ++p;  // 'e'
    std::from_chars(*p == '+' ? p + 1 : p, end, exponent);
}

constexpr std::uint64_t ten_to_7 = 10000000, ten_to_8 = 100000000;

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

// Appends the decimal digits of z (with "-" when negative) straight into out.
void append_digits(std::string& out, mpz_srcptr z) {
    std::size_t old = out.size();
    out.resize(old + mpz_sizeinbase(z, 10) + 2);  // digits (perhaps one too many), sign, NUL
    mpz_get_str(out.data() + old, 10, z);
    out.resize(old + std::strlen(out.data() + old));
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
    char buf[64];
    switch (r.index()) {
        case small_integer: {
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<std::int64_t>(r));
            out.append(buf, end);
            return;
        }
        case big_integer:
            append_digits(out, std::get<mpz_class>(r).get_mpz_t());
            return;
        case exact_ratio: {
            const mpq_class& q = std::get<mpq_class>(r);
            append_digits(out, q.get_num_mpz_t());
            out += '/';
            append_digits(out, q.get_den_mpz_t());
            return;
        }
        case small_ratio_index: {
            const auto& q = std::get<Number::small_ratio>(r);
            append_wide(out, q.num.value());
            out += '/';
            append_wide(out, q.den.value());
            return;
        }
        case wide_integer:
            append_wide(out, std::get<wide_halves>(r).value());
            return;
        case single_index: {
            float f = std::get<float>(r);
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
            auto [end, ec] =
                std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific, 7);
            digit_buffer digits;
            split_scientific(buf, end, digits, exponent);
            write_float_digits(out, f < 0, digits.view(), exponent, positional, 'e');
            return;
        }
        default: {
            double d = std::get<double>(r);
            if (d == 0.0) {
                out += "0.0d0";
                return;
            }
            // The shortest digits that read back as the same double.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
            digit_buffer digits;
            int exponent = 0;
            split_scientific(buf, end, digits, exponent);
            write_float_digits(out, d < 0, digits.view(), exponent,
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

}  // namespace values
