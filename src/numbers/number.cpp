// Arithmetic, comparison and identity of Number, and the dispatch over kinds
// behind them.
#include "numbers/number.hpp"

#include <array>
#include <cmath>
#include <cstring>

#include "numbers/bignum.hpp"
#include "numbers/number_ops.hpp"
#include "support/error.hpp"

namespace alembra::values::detail {

// Calculates with, compares and hashes numbers stored in several forms: integers and ratios of
// growing size, and single and double floats. Control goes by the stored form's index: arithmetic
// lets a double operand win over a single and any float win over an exact value, while exact
// operands try 64 bits, then 128 bits, then big integers, moving on when a step cannot hold the
// result. Comparison rounds no operand, so a float meets a ratio as an exact fraction. The exact
// paths rely on lowest terms, a positive denominator and one form per value; identity and hashing
// depend on that too.
[[noreturn]] void float_overflow() { raise<arithmetic_error>("floating-point overflow"); }
[[noreturn]] void division_by_zero() { raise<arithmetic_error>("division by zero"); }

// Brings num/den (den nonzero) to lowest terms with a positive denominator: 6/-4 becomes -6/4, the
// gcd is 2, and the result is -3/2. Zero over anything ends as 0/1, since gcd(0, den) is den.
fraction reduced(big::integer num, big::integer den) {
    if (big::sign(den) < 0) {
        num = -num;
        den = -den;
    }
    // With a numerator of 1 or -1, or a denominator of 1, nothing can cancel, so the gcd is
    // skipped.
    if (num == 1 || num == -1 || den == 1) return {std::move(num), std::move(den)};
    big::integer g = big::gcd(num, den);
    if (g != 1) {
        big::integer q, rest;
        big::divide(num, g, q, rest);
        // q is used again as an output of the next divide, which replaces whatever the move left
        // in it. rest is 0 both times, because g divides both terms.
        num = std::move(q);
        big::divide(den, g, q, rest);
        den = std::move(q);
    }
    return {std::move(num), std::move(den)};
}

namespace {

// n / d for d dividing n.
big::integer exact_quotient(const big::integer& n, const big::integer& d) {
    big::integer q, rest;
    big::divide(n, d, q, rest);
    return q;
}

// (a/b) (c/d) in lowest terms, for a/b and c/d each in lowest terms (b and d
// nonzero, of either sign). What the two have in common can only be between
// a and d or between c and b, so two gcds of those take it out. Unlike one
// gcd of the products, they are short when one factor is, as the metric
// prefixes are.
fraction product_in_lowest_terms(const big::integer& a, const big::integer& b,
                                 const big::integer& c, const big::integer& d) {
    // A zero factor gives 0/1 at once, without a gcd or a product.
    if (big::sign(a) == 0 || big::sign(c) == 0) return {big::integer(0), big::integer(1)};
    // For 4/9 times 3/8, g1 = gcd(4, 8) = 4 and g2 = gcd(3, 9) = 3, so the products below are 1 *
    // 1 and 3 * 2, giving 1/6.
    const big::integer g1 = big::gcd(a, d), g2 = big::gcd(c, b);
    big::integer num =
        (g1 == 1 ? a : exact_quotient(a, g1)) * (g2 == 1 ? c : exact_quotient(c, g2));
    big::integer den =
        (g2 == 1 ? b : exact_quotient(b, g2)) * (g1 == 1 ? d : exact_quotient(d, g1));
    // Division passes the divisor's numerator as d, so a negative divisor arrives here as a
    // negative denominator; the sign moves to the numerator. (1/2) / (-3/4) comes in as 1/2 times
    // 4/-3 and leaves as -2/3.
    if (big::sign(den) < 0) {
        num = -num;
        den = -den;
    }
    return {std::move(num), std::move(den)};
}

}  // namespace

// The exact value of a finite d as a fraction, with no rounding: 0.75 becomes (3 * 2^51) / 2^53,
// which reduces to 3/4.
fraction exact_of_double(double d) {
    // Negative zero compares equal to 0.0 and also gives 0/1, so the fraction does not keep its
    // sign.
    if (d == 0.0) return {big::integer(0), big::integer(1)};
    int e;
    const double m = std::frexp(d, &e);  // d == m * 2^e, 0.5 <= |m| < 1
    // A double has at most 53 significant bits, so m * 2^53 is a whole number below 2^53 in
    // magnitude and the cast loses nothing. Taking 53 from e keeps d == significand * 2^e.
    auto significand = static_cast<std::int64_t>(std::ldexp(m, 53));
    e -= 53;
    big::integer num = big::from_wide(significand);
    // With e >= 0 the value is an integer and needs no reducing. Otherwise the denominator is a
    // power of two, and reduced cancels the twos that the significand shares with it.
    if (e >= 0) return {big::shift_left(num, static_cast<std::size_t>(e)), big::integer(1)};
    return reduced(std::move(num), big::shift_left(big::integer(1), static_cast<std::size_t>(-e)));
}

// The value of any of the three integer forms as a big integer. The test is on the form and not on
// the value, so a float such as 2.0 raises type_error as well.
big::integer number_ops::as_big(const Number& n) {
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

// The exact value of any number as a fraction in lowest terms with a positive denominator. Floats
// go through exact_of_double, so compare can use this for mixed operands.
fraction number_ops::as_fraction(const Number& n) {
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

// One operation in the precision of F. A zero divisor of either sign raises an error here and
// never yields an infinity or NaN; arithmetic passes the result on to check_single or
// check_double.
template <class F>
F number_ops::apply(op o, F a, F b) {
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

// True for the forms whose terms fit int128, which is what terms() requires of its argument.
bool number_ops::is_small(std::size_t k) {
    return k == small_integer_index || k == small_ratio_index || k == wide_integer_index;
}

// Writes n as num/den with den > 0; an integer gets den 1. Precondition: is_small(n.rep_.index()),
// since the last branch takes whatever is left for a small ratio.
void number_ops::terms(const Number& n, int128& num, int128& den) {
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

// Computes a op b by cross-multiplying in 128 bits, or returns nothing when a step overflows, and
// arithmetic then goes on to big integers. 1/6 + 1/4 gives num = 4 + 6 = 10 and den = 24, passed
// to from_terms unreduced. The test is on these unreduced terms, so a result that would fit once
// reduced can still come back as nothing.
std::optional<Number> number_ops::small_exact(op o, const Number& a, const Number& b) {
    int128 an, ad, bn, bd, num = 0, den = 1;
    terms(a, an, ad);
    terms(b, bn, bd);
    bool overflow = false;
    // On overflow z holds the wrapped value, so the calculation can run on and the flag is tested
    // once at the end. In the additions below, the right side of |= is evaluated before overflow
    // is read, so what the inner mul calls set is kept.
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
            // ad and bd are positive, so den is negative only through a negative divisor. Both
            // terms change sign, by checked subtraction because the least int128 has no positive
            // counterpart. 1 / -2 goes from 1/-2 to -1/2.
            if (den < 0) {
                overflow |= __builtin_sub_overflow(int128{0}, num, &num);
                overflow |= __builtin_sub_overflow(int128{0}, den, &den);
            }
            break;
    }
    if (overflow) return std::nullopt;
    return from_terms(num, den);
}

namespace {

// 5^k for k from 0 to 38.
uint128 power_of_five_128(int k) { return detail::power_128<5, 39>(k); }

// m with its factors 2 and 5 taken out, each at most limit times (m > 0);
// twos and fives say how many were.
uint128 without_twos_and_fives(uint128 m, int limit, int& twos, int& fives) {
    // For m = 40 = 2^3 * 5 and limit 2, twos becomes 2 and m 10; then fives becomes 1 and the
    // result is 2. The low half is tested first because __builtin_ctzll is undefined for 0; when
    // it is 0, m > 0 guarantees a nonzero high half.
    const std::uint64_t low = static_cast<std::uint64_t>(m);
    const int zeros =
        low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(m >> 64));
    twos = zeros < limit ? zeros : limit;
    m >>= twos;
    fives = 0;
    if ((m >> 64) == 0) {  // the usual case: 64-bit steps
        auto v = static_cast<std::uint64_t>(m);
        while (fives < limit && v % 5 == 0) {
            v /= 5;
            ++fives;
        }
        return v;
    }
    while (fives < limit && m % 5 == 0) {
        m /= 5;
        ++fives;
    }
    return m;
}

}  // namespace

// n * 10^exponent for the small forms, found without a gcd. Nothing for floats, big values,
// exponents beyond 38 either way, or terms that grow too large; scaled_by_power_of_ten then
// multiplies instead. 3/40 times 10^2: den 40 loses 2^2 * 5 and becomes 2, num takes the remaining
// 5, and the result is 15/2.
std::optional<Number> number_ops::small_scaled(const Number& n, int exponent) {
    // The limit of 38 keeps the whole power, 10^38, below 2^127, so left fits int128 in both
    // branches. It also comes before the negation of exponent, which the least int would overflow.
    if (!is_small(n.rep_.index()) || exponent < -38 || exponent > 38) return std::nullopt;
    int128 num, den;
    terms(n, num, den);
    // Zero must leave here: without_twos_and_fives requires m > 0, and a zero numerator reaches it
    // when exponent is negative.
    if (num == 0 || exponent == 0) return n;
    // num/den is in lowest terms, so 10^e = 2^e 5^e can only cancel against
    // the other term's factors 2 and 5: the term it multiplies takes what is
    // left of the power, the other loses what cancelled.
    const int e = exponent < 0 ? -exponent : exponent;
    int twos, fives;
    if (exponent > 0) {
        den =
            static_cast<int128>(without_twos_and_fives(static_cast<uint128>(den), e, twos, fives));
        const auto left = static_cast<int128>(power_of_five_128(e - fives) << (e - twos));
        if (__builtin_mul_overflow(num, left, &num)) return std::nullopt;
    } else {
        // The factors are taken from the magnitude and the sign is put back afterwards. 50 times
        // 10^-3: 50 loses 2 * 5^2 and becomes 1, left is 5 * 2^2 = 20, and the result is 1/20.
        const uint128 m = without_twos_and_fives(magnitude_of(num), e, twos, fives);
        num = num < 0 ? -static_cast<int128>(m) : static_cast<int128>(m);
        const auto left = static_cast<int128>(power_of_five_128(e - fives) << (e - twos));
        if (__builtin_mul_overflow(den, left, &den)) return std::nullopt;
    }
    if (!fits_wide(num) || !fits_wide(den)) return std::nullopt;
    // The terms are already in lowest terms with den > 0, so the form is chosen directly. The
    // 64-bit form must be tried before the wide one, as identity_hash needs equal exact values to
    // share one form.
    if (den == 1) {
        if (fits_int64(num)) return Number(static_cast<std::int64_t>(num));
        return Number(rep(wide_halves::of(num)));
    }
    return Number(rep(detail::small_ratio{wide_halves::of(num), wide_halves::of(den)}));
}

bool number_ops::is_integer_index(std::size_t k) {
    return k == small_integer_index || k == wide_integer_index || k == big_integer_index;
}

// Tries the cheapest path that can hold the result and falls through to the next. Floats are
// settled first, so the code after them sees only exact operands.
Number number_ops::arithmetic(op o, const Number& a, const Number& b) {
    std::size_t ka = a.rep_.index(), kb = b.rep_.index();
    // Tested before the single case, so a single with a double is computed in double precision.
    if (ka == double_index || kb == double_index) {
        return Number(
            rep(check_double(apply<double>(o, to_float<double>(a), to_float<double>(b)))));
    }
    if (ka == single_index || kb == single_index) {
        return Number(rep(check_single(apply<float>(o, to_float<float>(a), to_float<float>(b)))));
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
                // -1 is left out because the least int64 divided by -1 overflows, and its
                // remainder is undefined too; small_exact does that case in 128 bits. 6 / 3
                // returns 2 here, while 7 / 2 goes on to become a ratio.
                if (y != -1 && x % y == 0) return Number(x / y);
                break;
        }
        // A ratio, or a result just past 64 bits: 128 bits hold it (below).
    }
    if (is_small(ka) && is_small(kb)) {
        if (std::optional<Number> result = small_exact(o, a, b)) return std::move(*result);
    }
    // Integer sums, differences and products are integers again, so no fraction is needed.
    // Division goes on to the fractions below, since its result may be a ratio.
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
            // A sum can share factors with the product of the denominators even when both operands
            // are in lowest terms, so it needs the full gcd: 1/6 + 1/3 gives 9/18, then 1/2.
            return from_fraction(reduced(x.num * y.den + y.num * x.den, x.den * y.den));
        case op::sub:
            return from_fraction(reduced(x.num * y.den - y.num * x.den, x.den * y.den));
        case op::mul:
            return from_fraction(product_in_lowest_terms(x.num, x.den, y.num, y.den));
        case op::div:
            if (big::sign(y.num) == 0) division_by_zero();
            // Division multiplies by the reciprocal: y's terms go in swapped, after the zero test,
            // and product_in_lowest_terms accepts the negative denominator this can produce.
            return from_fraction(product_in_lowest_terms(x.num, x.den, y.den, y.num));
    }
    return Number();
}

// Returns -1, 0 or 1 for a below, equal to or above b, by value across kinds. The double nearest
// to 0.1 lies slightly above one tenth, so it compares greater than the ratio 1/10.
int number_ops::compare(const Number& a, const Number& b) {
    std::size_t ka = a.rep_.index(), kb = b.rep_.index();
    if (ka == small_integer_index && kb == small_integer_index) {
        std::int64_t x = std::get<small_integer_index>(a.rep_);
        std::int64_t y = std::get<small_integer_index>(b.rep_);
        // Two comparisons instead of x - y, which could overflow.
        return (x > y) - (x < y);
    }
    if (is_small(ka) && is_small(kb)) {
        int128 an, ad, bn, bd, x, y;
        terms(a, an, ad);
        terms(b, bn, bd);
        // Both denominators are positive, so cross-multiplying keeps the order: for 1/3 and 2/5, x
        // = 5 and y = 6, giving -1.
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
    // Beyond 2^53 an integer may round on its way to double: 2^53 + 1 would become 2^53 and
    // compare equal to that float. Such integers take the exact path below.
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
    // Every pair not settled above is compared exactly here, in big integers that cannot overflow.
    big::integer left = x.num * y.den, right = y.num * x.den;
    return (left > right) - (left < right);
}

}  // namespace alembra::values::detail

namespace alembra::values {

namespace {

using detail::big_integer_index;
using detail::big_ratio_index;
using detail::check_double;
using detail::check_single;
using detail::double_index;
using detail::int128;
using detail::number_ops;
using detail::power_of_ten_128;
using detail::single_index;
using detail::small_integer_index;
using detail::small_ratio_index;
using detail::uint128;
using detail::wide_halves;
using detail::wide_integer_index;
namespace big = detail::big;

}  // namespace

// Both arguments must be integers; the quotient need not be a ratio, as 6 and 3 give the integer
// 2.
Number Number::ratio(const Number& num, const Number& den) {
    if (!num.is_integer() || !den.is_integer()) raise<type_error>("not an integer");
    return num / den;
}

// 10^exponent as an exact number: an integer for exponent >= 0, a ratio 1/10^k below that.
Number Number::power_of_ten(int exponent) {
    // Subtracting in unsigned arithmetic gives the magnitude even of the least int, whose negation
    // would overflow.
    const std::uint32_t k = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                         : static_cast<std::uint32_t>(exponent);
    // Checked before any power is built, so an exponent that is too large costs no memory.
    if (k > max_number_digits) raise<arithmetic_error>("power of ten out of range");
    // 10^38 is below 2^127, so up to here the power fits int128 and the casts keep its value.
    if (k <= 38) {
        const uint128 p = power_of_ten_128(static_cast<int>(k));
        if (exponent < 0) return number_ops::from_terms(1, static_cast<int128>(p));
        return number_ops::from_terms(static_cast<int128>(p), 1);
    }
    big::integer p = big::power_of_ten(k);
    // 1/10^k is already in lowest terms with a positive denominator, so reduced is not needed.
    if (exponent < 0) return number_ops::from_fraction({big::integer(1), std::move(p)});
    return number_ops::from_big(std::move(p));
}

Number Number::single_float(float value) { return Number(rep(check_single(value))); }
Number Number::double_float(double value) { return Number(rep(check_double(value))); }

// The width of the stored form does not show in the result: all three integer forms give
// kind::integer and both ratio forms kind::ratio.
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

// An exact zero is held only as a small integer, which lets the other exact forms answer without
// looking at their value. Both float zeros count as zero.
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

// For ratios the numerator's sign decides, because denominators are kept positive.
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
void Number::float_overflow() { detail::float_overflow(); }
void Number::division_by_zero() { detail::division_by_zero(); }

Number Number::operator-() const {
    // Floats are negated directly because 0 - x would turn 0.0 into 0.0 and not into -0.0. The
    // magnitude stays the same, so no range check is needed.
    if (const float* f = std::get_if<single_index>(&rep_)) return Number(rep(-*f));
    if (const double* d = std::get_if<double_index>(&rep_)) return Number(rep(-*d));
    // Exact values go through subtraction, which widens where needed: the least int64 has no
    // 64-bit negation, and its result comes from the 128-bit path.
    return Number() - *this;
}

// Equality is by value across kinds, so the integer 1 equals 1.0 and 0.0 equals -0.0; identical
// tells these pairs apart.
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

// The order of the arguments matters, since only a is multiplied; this lets 2/3 and 3/2 hash
// differently. The unsigned product wraps modulo 2^64.
std::size_t mix(std::uint64_t a, std::uint64_t b) {
    return std::hash<std::uint64_t>{}(a * 0x9E3779B97F4A7C15u ^ b);
}

// low_bits is defined for z >= 0, so it is given the magnitude, and the sign is mixed in apart as
// 0, 1 or 2. Its 64 bits meet the precondition of to_uint64. Values may collide: 2^100 and 2^100 +
// 2^80 agree in sign, length and low bits, and have to be told apart by comparison.
std::size_t big_hash(const big::integer& z) {
    const big::integer magnitude = big::sign(z) < 0 ? big::integer(-z) : z;
    const std::uint64_t low = big::to_uint64(big::low_bits(magnitude, 64));
    return mix(mix(low, big::bit_length(z)), static_cast<std::size_t>(big::sign(z) + 1));
}

}  // namespace

// Keeps the rule that identical numbers have equal hashes. Floats are hashed by their bits, as
// identical compares them, so the two zeros are hashed from different input.
std::size_t identity_hash(const Number& n) {
    switch (n.rep_.index()) {
        case small_integer_index:
            return std::hash<std::int64_t>{}(std::get<small_integer_index>(n.rep_));
        case single_index: {
            std::uint32_t bits;
            float f = std::get<single_index>(n.rep_);
            std::memcpy(&bits, &f, sizeof bits);
            // Where std::hash returns an integer unchanged, 0.0f would hash like the integer 0
            // without this xor.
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

// Tries the path without a gcd first and multiplies by the power otherwise. Floats and big values
// always take the second way, where an exponent beyond max_number_digits raises arithmetic_error.
Number scaled_by_power_of_ten(const Number& n, int exponent) {
    if (std::optional<Number> result = number_ops::small_scaled(n, exponent)) {
        return std::move(*result);
    }
    return n * Number::power_of_ten(exponent);
}

Number abs(const Number& n) { return n.is_negative() ? -n : n; }
// The small integer 1 leaves the kind of a float operand as it is, and the largest int64 moves to
// a wider form instead of wrapping.
Number increment(const Number& n) { return n + Number(1); }
Number decrement(const Number& n) { return n - Number(1); }

}  // namespace alembra::values
