// The number layer's own access to the representation: the exact values
// past 127 bits, the 128-bit helpers, and the dispatch over kinds that
// arithmetic, rounding, reading and printing share. For src/numbers only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "numbers/bignum.hpp"
#include "numbers/number.hpp"
#include "numbers/number_rep.hpp"
#include "support/error.hpp"

namespace alembra::values::detail {

// The values past 127 bits, in the backend's integers.
struct big_integer {
    big::integer value;
};
// Lowest terms, den > 1.
struct big_ratio {
    big::integer num;
    big::integer den;
};

using int128 = wide_int;
using uint128 = wide_uint;

inline uint128 magnitude_of(int128 v) { return v < 0 ? uint128(0) - uint128(v) : uint128(v); }

// The largest magnitude a wide_int or a small_ratio term may have: 2^127 - 1,
// so that negating one never overflows.
inline constexpr uint128 wide_limit = (uint128(1) << 127) - 1;

inline bool fits_wide(int128 v) { return magnitude_of(v) <= wide_limit; }
inline bool fits_int64(int128 v) { return v >= INT64_MIN && v <= INT64_MAX; }

inline uint128 gcd128(uint128 a, uint128 b) {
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

inline int bit_length(uint128 v) {
    std::uint64_t high = static_cast<std::uint64_t>(v >> 64);
    if (high != 0) return 128 - __builtin_clzll(high);
    std::uint64_t low = static_cast<std::uint64_t>(v);
    return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// base^k for k from 0 to count - 1, each of which must fit 128 bits.
template <unsigned base, std::size_t count>
inline uint128 power_128(int k) {
    static const auto table = [] {
        std::array<uint128, count> powers{};
        uint128 p = 1;
        for (auto& entry : powers) {
            entry = p;
            p *= base;
        }
        return powers;
    }();
    return table[static_cast<std::size_t>(k)];
}

// 10^k for k from 0 to 38.
inline uint128 power_of_ten_128(int k) { return power_128<10, 39>(k); }

[[noreturn]] void float_overflow();
[[noreturn]] void division_by_zero();

// num/den (den > 0) rounded to the nearest F. Throws arithmetic_error when it
// is too large.
template <class F>
F round_big(const big::integer& num, const big::integer& den);

// Rounds num/den (den > 0, both magnitudes within 127 bits) as round_big
// does, in 128-bit arithmetic: one division when both fit 64 bits, otherwise
// a long division a bit at a time.
template <class F>
F round_wide_ratio(int128 num, int128 den);

inline float check_single(float f) {
    if (!std::isfinite(f)) float_overflow();
    return f;
}

inline double check_double(double d) {
    if (!std::isfinite(d)) float_overflow();
    return d;
}

// An exact value as two big integers: lowest terms, den > 0.
struct fraction {
    big::integer num;
    big::integer den;
};

// num/den in lowest terms, den > 0. Precondition: den nonzero.
fraction reduced(big::integer num, big::integer den);

// The exact value of a finite double: its integer significand and a power of
// two.
fraction exact_of_double(double d);

// read_number without its shortcut for the common short tokens: every token
// by the general reader.
std::optional<Number> read_number_in_general(std::string_view text);

// The dispatch over kinds, with access to the representation.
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
    static big::integer as_big(const Number& n);

    // The exact value of any number (a float's exact binary value).
    static fraction as_fraction(const Number& n);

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
    static F apply(op o, F a, F b);

    static bool is_small(std::size_t k);

    // The terms of a number that is_small accepts.
    static void terms(const Number& n, int128& num, int128& den);

    // Exact arithmetic on integers and ratios whose terms fit 127 bits, in
    // 128 bits. Nothing when a product or sum overflows (never for 64-bit
    // terms, whose products fit): the big backend is needed then.
    static std::optional<Number> small_exact(op o, const Number& a, const Number& b);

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

    // n * 10^exponent for an integer or a ratio that is_small accepts and
    // |exponent| <= 38, in the smallest representation; nothing for another
    // kind or when the result's terms pass 127 bits.
    static std::optional<Number> small_scaled(const Number& n, int exponent);

    static bool is_integer_index(std::size_t k);

    static Number arithmetic(op o, const Number& a, const Number& b);

    // Exact comparison of any two numbers: -1, 0 or 1.
    static int compare(const Number& a, const Number& b);
};

}  // namespace alembra::values::detail
