// The big-number backend on Boost.Multiprecision: integers of any size as
// cpp_int, header-only, for where GMP cannot be had. One of the two backends
// that bignum.hpp chooses between; keep its functions in sync with
// bignum_gmp.hpp (the number tests run against both).
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "values/number_rep.hpp"

namespace values::detail::boost_backend {

using integer = boost::multiprecision::cpp_int;

// The number of bits of |z|; 0 for zero.
inline std::size_t bit_length(const integer& z) {
    return z.is_zero() ? 0 : boost::multiprecision::msb(boost::multiprecision::abs(z)) + 1;
}

inline int sign(const integer& z) { return z.sign(); }

inline integer from_wide(wide_int v) {
    const wide_uint m = v < 0 ? wide_uint(0) - wide_uint(v) : wide_uint(v);
    integer z = static_cast<std::uint64_t>(m >> 64);
    z <<= 64;
    z += static_cast<std::uint64_t>(m);
    if (v < 0) z = -z;
    return z;
}

// The value of |z| when it fits 64 bits. Precondition: bit_length(z) <= 64.
inline std::uint64_t to_uint64(const integer& z) {
    return boost::multiprecision::abs(z).convert_to<std::uint64_t>();
}

// z when its magnitude fits 127 bits; nothing otherwise.
inline std::optional<wide_int> to_wide(const integer& z) {
    if (bit_length(z) > 127) return std::nullopt;
    const integer m = boost::multiprecision::abs(z);
    const integer low = m & integer(UINT64_MAX);
    const auto v = static_cast<wide_int>((wide_uint(to_uint64(m >> 64)) << 64) | to_uint64(low));
    return sign(z) < 0 ? -v : v;
}

// The integer of a text of one or more decimal digits (no sign).
inline integer from_digits(std::string_view digits) {
    // cpp_int reads a text that starts with 0 in base 8: leading zeros go.
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return integer(std::string(digits));
}

// Appends the decimal digits of z, with "-" when negative.
inline void append_decimal(std::string& out, const integer& z) { out += z.str(); }

inline integer gcd(const integer& a, const integer& b) { return boost::multiprecision::gcd(a, b); }

// q and r of n / d, the quotient truncated (d nonzero).
inline void divide(const integer& n, const integer& d, integer& q, integer& r) {
    boost::multiprecision::divide_qr(n, d, q, r);
}

// z * 2^bits, and for z >= 0: floor(z / 2^bits) and z mod 2^bits.
inline integer shift_left(const integer& z, std::size_t bits) { return z << bits; }
inline integer shift_right(const integer& z, std::size_t bits) { return z >> bits; }
inline integer low_bits(const integer& z, std::size_t bits) { return z - ((z >> bits) << bits); }

inline bool is_odd(const integer& z) { return boost::multiprecision::bit_test(z, 0); }

// 10^k.
inline integer power_of_ten(std::uint32_t k) {
    return boost::multiprecision::pow(integer(10), static_cast<unsigned>(k));
}

}  // namespace values::detail::boost_backend
