// How a Number holds its value: the alternatives of its variant and the index
// of each. For the number layer's own code and the few inline functions of
// number.hpp; nothing outside src/numbers depends on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <variant>

namespace alembra::values::detail {

// The 128-bit integer that holds exact values too large for 64 bits and small
// enough not to need the big-number backend.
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

// A ratio whose terms both fit 127 bits (lowest terms, denominator > 1).
struct small_ratio {
    wide_halves num;
    wide_halves den;
};

// An integer or a ratio past 127 bits, held by the big-number backend (defined
// in number_ops.hpp). Never changed once made, so Numbers share it when copied.
struct big_integer;
struct big_ratio;
using big_integer_ref = std::shared_ptr<const big_integer>;
using big_ratio_ref = std::shared_ptr<const big_ratio>;

// The number layer's dispatch over the alternatives (number_ops.hpp).
struct number_ops;

// Invariants: an integer that fits 64 bits is always held as int64_t, a larger
// one whose magnitude fits 127 bits as wide_halves, a ratio whose terms'
// magnitudes fit 127 bits as small_ratio (so the big backend holds only values
// that need it); a ratio has a denominator greater than 1 and is in lowest
// terms; floats are finite.
using number_rep = std::variant<std::int64_t, big_integer_ref, big_ratio_ref, float, double,
                                small_ratio, wide_halves>;

inline constexpr std::size_t small_integer_index = 0;
inline constexpr std::size_t big_integer_index = 1;
inline constexpr std::size_t big_ratio_index = 2;
inline constexpr std::size_t single_index = 3;
inline constexpr std::size_t double_index = 4;
inline constexpr std::size_t small_ratio_index = 5;
inline constexpr std::size_t wide_integer_index = 6;

template <std::size_t I, class T>
inline constexpr bool holds_at = std::is_same_v<std::variant_alternative_t<I, number_rep>, T>;
static_assert(holds_at<small_integer_index, std::int64_t>);
static_assert(holds_at<big_integer_index, big_integer_ref>);
static_assert(holds_at<big_ratio_index, big_ratio_ref>);
static_assert(holds_at<single_index, float>);
static_assert(holds_at<double_index, double>);
static_assert(holds_at<small_ratio_index, small_ratio>);
static_assert(holds_at<wide_integer_index, wide_halves>);
static_assert(std::variant_size_v<number_rep> == 7, "a new alternative needs its index");

}  // namespace alembra::values::detail
