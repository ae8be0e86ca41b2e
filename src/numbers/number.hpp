// Number: the value of every quantity in the system. An exact integer of any
// size, an exact ratio, an IEEE binary32 single float or a binary64 double
// float, with the arithmetic between kinds, reading from text and the printed
// form shown in every answer.
#pragma once

#include <cmath>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/number_rep.hpp"

namespace alembra::values {

enum class kind { integer, ratio, single_float, double_float };

// The most digits a number may be written with. A token with more (all its
// digits counted: leading zeros, a denominator's and an exponent's too) is no
// number, and is refused before any room for its value is taken: a big-number
// backend that runs out of memory may end the process (GMP does), so no text
// may ask it for an integer of more than about 3.3 million bits (415 KB). Far
// beyond anything a chemist types.
inline constexpr std::size_t max_number_digits = 1000000;

class Number {
   public:
    // The integer 0.
    Number() : rep_(std::int64_t{0}) {}

    template <std::integral I>
    requires(!std::same_as<I, bool>) Number(I value) : rep_(static_cast<std::int64_t>(value)) {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
            if (value > static_cast<I>(INT64_MAX)) {
                rep_ = detail::wide_halves::of(static_cast<detail::wide_int>(value));
            }
        }
    }

    // The integer written as an optional "+" or "-" and decimal digits, at
    // most max_number_digits of them ("-12", "007"). Nothing for any other
    // text.
    static std::optional<Number> from_decimal(std::string_view text);
    // The exact value num/den of two integers in lowest terms: an integer when
    // den divides num. Throws arithmetic_error when den is zero, type_error
    // when either is not an integer.
    static Number ratio(const Number& num, const Number& den);
    // 10^exponent exactly: an integer, or the ratio 1/10^-exponent. Throws
    // arithmetic_error when |exponent| is larger than max_number_digits.
    static Number power_of_ten(int exponent);
    // Throws arithmetic_error when the value is infinite or not a number.
    static Number single_float(float value);
    static Number double_float(double value);

    values::kind kind() const {
        if (std::holds_alternative<float>(rep_)) return kind::single_float;  // the usual case
        return kind_of_other();
    }
    bool is_exact() const { return kind() == kind::integer || kind() == kind::ratio; }
    bool is_integer() const { return kind() == kind::integer; }
    bool is_float() const { return !is_exact(); }

    // The integer's value when it fits 64 bits; nothing otherwise (also for
    // every other kind).
    std::optional<std::int64_t> to_int64() const {
        if (const std::int64_t* v = std::get_if<std::int64_t>(&rep_)) return *v;
        return std::nullopt;
    }
    // The value held by a single float / double float. Precondition: that kind.
    float single_value() const { return std::get<float>(rep_); }
    double double_value() const { return std::get<double>(rep_); }

    bool is_zero() const;
    bool is_negative() const;

    // Arithmetic by the contagion rules: exact with exact stays exact, an exact
    // operand meets a float by first becoming that float kind, single with
    // double gives double. Throws arithmetic_error on division by zero and on a
    // float result that overflows or is not a number.
    // Two floats of one kind, or a float with a 64-bit integer, are worked out
    // here in line (the common cases of the conversions and the gas-law
    // solver); every other pair goes through the general dispatch. Keep in
    // sync with number_ops::arithmetic; checked by
    // NumberArithmetic.InlineFloatPathAgreesWithTheGeneralPath.
    friend Number operator+(const Number& a, const Number& b) {
        return float_pair(
            a, b, [](auto x, auto y) { return x + y; }, op_add);
    }
    friend Number operator-(const Number& a, const Number& b) {
        return float_pair(
            a, b, [](auto x, auto y) { return x - y; }, op_sub);
    }
    friend Number operator*(const Number& a, const Number& b) {
        return float_pair(
            a, b, [](auto x, auto y) { return x * y; }, op_mul);
    }
    friend Number operator/(const Number& a, const Number& b) {
        return float_pair(
            a, b,
            [](auto x, auto y) {
                if (y == 0) division_by_zero();
                return x / y;
            },
            op_div);
    }
    Number operator-() const;

    // Numeric equality and order: values of any kinds compare by their exact
    // mathematical value, so 0, 0.0 and 0.0d0 are equal.
    friend bool operator==(const Number& a, const Number& b);
    friend std::strong_ordering operator<=>(const Number& a, const Number& b);

    // Identity of kind and value: a single float never equals an integer or a
    // double float of the same value.
    friend bool identical(const Number& a, const Number& b);
    friend std::size_t identity_hash(const Number& n);

   private:
    // The alternatives and their invariants: number_rep.hpp.
    using rep = detail::number_rep;
    explicit Number(rep r) : rep_(std::move(r)) {}
    values::kind kind_of_other() const;

    // The general arithmetic, by operation.
    static Number op_add(const Number& a, const Number& b);
    static Number op_sub(const Number& a, const Number& b);
    static Number op_mul(const Number& a, const Number& b);
    static Number op_div(const Number& a, const Number& b);
    [[noreturn]] static void float_overflow();
    [[noreturn]] static void division_by_zero();

    // A float of kind F, or a 64-bit integer as the nearest F (as the general
    // arithmetic converts it); nothing for any other pair.
    template <class F>
    static bool as_float_pair(const Number& a, const Number& b, F& x, F& y) {
        const F* fa = std::get_if<F>(&a.rep_);
        const F* fb = std::get_if<F>(&b.rep_);
        if (fa && fb) {
            x = *fa;
            y = *fb;
            return true;
        }
        if (fa) {
            if (const std::int64_t* ib = std::get_if<std::int64_t>(&b.rep_)) {
                x = *fa;
                y = static_cast<F>(*ib);  // rounds to nearest, ties to even
                return true;
            }
        } else if (fb) {
            if (const std::int64_t* ia = std::get_if<std::int64_t>(&a.rep_)) {
                x = static_cast<F>(*ia);
                y = *fb;
                return true;
            }
        }
        return false;
    }

    template <class F, class Op>
    static Number float_result(F x, F y, Op op) {
        const F z = op(x, y);
        if (!std::isfinite(z)) float_overflow();
        return Number(rep(z));
    }

    template <class Op>
    static Number float_pair(const Number& a, const Number& b, Op op,
                             Number (*general)(const Number&, const Number&)) {
        double dx, dy;
        if (as_float_pair(a, b, dx, dy)) return float_result(dx, dy, op);
        // A single meets a double or an integer only when neither is a double.
        if (!std::holds_alternative<double>(a.rep_) && !std::holds_alternative<double>(b.rep_)) {
            float fx, fy;
            if (as_float_pair(a, b, fx, fy)) return float_result(fx, fy, op);
        }
        return general(a, b);
    }

    friend struct detail::number_ops;

    rep rep_;
};

bool identical(const Number& a, const Number& b);
std::size_t identity_hash(const Number& n);

// n * Number::power_of_ten(exponent): the same value in the same kind. An
// integer or a ratio whose terms fit 127 bits, scaled by at most 10^38 into
// a result that fits them too, is worked out without the general
// multiplication (the factors of 2 and 5 of the other term cancel against the
// power directly); every other case multiplies.
Number scaled_by_power_of_ten(const Number& n, int exponent);

Number abs(const Number& n);
Number increment(const Number& n);
Number decrement(const Number& n);

// Conversion to a float kind, rounding an exact value to the nearest float
// (ties to even). Throws arithmetic_error when the value is too large.
Number to_single(const Number& n);
Number to_double(const Number& n);
float to_float32(const Number& n);
double to_float64(const Number& n);
// The same conversions for a caller that only needs to know whether the
// value fits: nothing when it is too large for the kind. Throws nothing but
// bad_alloc (a big value's rounding takes room).
std::optional<float> nearest_float32(const Number& n);
std::optional<double> nearest_float64(const Number& n);

// Reads the first token of the text (after leading whitespace) as a number.
// The token ends at whitespace, a parenthesis, ' " ; ` or a comma. Returns
// nothing when the token is not a number, or the text holds no token.
std::optional<Number> read_number(std::string_view text);

// The printed form: "3000", "3/250", "39.948002", "9.9999997e-5", "0.5d0",
// "1.0000001d7".
std::string print_number(const Number& n);
// Appends the printed form to out.
void print_number(std::string& out, const Number& n);

// Appends a single float's printed form to out, as print_number does, and
// says which decimal that text is: digits * 10^(exponent - 7), with
// 10^7 <= digits < 10^8 (digits 0 for a zero), the sign the float's. `known`
// is false where the printer took its general path (an infinity, a NaN, the
// far ends of the range), which hands over no digits.
struct single_printed {
    bool known = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};
single_printed print_single(std::string& out, float f);

}  // namespace alembra::values
