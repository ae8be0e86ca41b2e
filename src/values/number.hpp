// Number: the value of every quantity in the system. An exact integer of any
// size, an exact ratio, an IEEE binary32 single float or a binary64 double
// float, with the arithmetic between kinds, reading from text and the printed
// form shown in every answer.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace values {

enum class kind { integer, ratio, single_float, double_float };

// The 128-bit integer that holds exact values too large for 64 bits and small
// enough not to need GMP.
__extension__ typedef __int128 wide_int;
__extension__ typedef unsigned __int128 wide_uint;

// A wide_int as it is stored in a Number: two 64-bit halves, so that a Number
// keeps the size and alignment its other kinds need.
struct wide_halves {
    std::uint64_t low;
    std::uint64_t high;

    static constexpr wide_halves of(wide_int v) {
        const auto u = static_cast<wide_uint>(v);
        return {static_cast<std::uint64_t>(u), static_cast<std::uint64_t>(u >> 64)};
    }
    constexpr wide_int value() const {
        return static_cast<wide_int>((static_cast<wide_uint>(high) << 64) | low);
    }
};

class Number {
   public:
    // How a ratio whose terms both fit 127 bits is held (lowest terms).
    struct small_ratio {
        wide_halves num;
        wide_halves den;
    };

    // The integer 0.
    Number() : rep_(std::int64_t{0}) {}

    template <std::integral I>
    requires(!std::same_as<I, bool>) Number(I value) : rep_(static_cast<std::int64_t>(value)) {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
            if (value > static_cast<I>(INT64_MAX)) rep_ = wide_halves::of(value);
        }
    }
    explicit Number(const mpz_class& value);

    // The exact value num/den in lowest terms: an integer when den divides num.
    // Throws arithmetic_error when den is zero.
    static Number ratio(const mpz_class& num, const mpz_class& den);
    static Number ratio(const mpq_class& value);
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
    // The value of an exact number. Throws type_error for a float.
    mpq_class exact_value() const;
    // The value of an integer. Throws type_error for any other kind.
    mpz_class integer_value() const;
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
    // solver); every other pair goes through the general dispatch.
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
    // Invariants: an integer that fits 64 bits is always held as int64_t, a
    // larger one whose magnitude fits 127 bits as wide_halves, a ratio whose
    // terms' magnitudes fit 127 bits as small_ratio (so GMP is used only for
    // values that need it); a ratio has a denominator greater than 1 and is
    // in lowest terms; floats are finite.
    using rep =
        std::variant<std::int64_t, mpz_class, mpq_class, float, double, small_ratio, wide_halves>;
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

    static Number from_mpz(mpz_class value);
    static Number from_mpq(mpq_class value);
    friend struct number_ops;

    rep rep_;
};

bool identical(const Number& a, const Number& b);
std::size_t identity_hash(const Number& n);

Number abs(const Number& n);
Number increment(const Number& n);
Number decrement(const Number& n);

// Conversion to a float kind, rounding an exact value to the nearest float
// (ties to even). Throws arithmetic_error when the value is too large.
Number to_single(const Number& n);
Number to_double(const Number& n);
float to_float32(const Number& n);
double to_float64(const Number& n);

// Reads the first token of the text (after leading whitespace) as a number.
// The token ends at whitespace, a parenthesis, ' " ; ` or a comma. Returns
// nothing when the token is not a number, or the text holds no token.
std::optional<Number> read_number(std::string_view text);

// The printed form: "3000", "3/250", "39.948002", "9.9999997e-5", "0.5d0",
// "1.0000001d7".
std::string print_number(const Number& n);
// Appends the printed form to out.
void print_number(std::string& out, const Number& n);

}  // namespace values
