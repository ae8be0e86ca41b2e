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
#include <vector>

#include "numbers/number_rep.hpp"

namespace alembra::values::detail::boost_backend {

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

// 10^k.
inline integer power_of_ten(std::uint32_t k) {
    return boost::multiprecision::pow(integer(10), static_cast<unsigned>(k));
}

namespace decimal {

// Texts of up to this many digits convert a chunk at a time; longer ones are
// split in halves at a power of ten and the halves converted alike, which
// takes a fraction of the time for the largest numbers a text may hold.
constexpr std::size_t short_digits = 1024;
constexpr std::size_t chunk_digits = 19;  // below 2^64
constexpr std::uint64_t chunk_scale = 10000000000000000000u;

// powers[j] == 10^(short_digits * 2^j), as many as a number of `digits`
// digits needs.
inline std::vector<integer> powers_for(std::size_t digits) {
    std::vector<integer> powers{power_of_ten(static_cast<std::uint32_t>(short_digits))};
    for (std::size_t width = short_digits; 2 * width < digits; width *= 2) {
        powers.push_back(powers.back() * powers.back());
    }
    return powers;
}

inline integer read_short(std::string_view digits) {
    integer z = 0;
    std::size_t i = digits.size() % chunk_digits;
    std::uint64_t chunk = 0;
    for (std::size_t j = 0; j < i; ++j)
        chunk = chunk * 10 + static_cast<std::uint64_t>(digits[j] - '0');
    z = chunk;
    for (; i < digits.size(); i += chunk_digits) {
        chunk = 0;
        for (std::size_t j = i; j < i + chunk_digits; ++j) {
            chunk = chunk * 10 + static_cast<std::uint64_t>(digits[j] - '0');
        }
        z *= chunk_scale;
        z += chunk;
    }
    return z;
}

// Precondition: digits.size() <= short_digits * 2^(level + 1).
inline integer read(std::string_view digits, const std::vector<integer>& powers, int level) {
    if (level < 0) return read_short(digits);
    const std::size_t low = short_digits << level;
    if (digits.size() <= low) return read(digits, powers, level - 1);
    const std::size_t split = digits.size() - low;
    integer high = read(digits.substr(0, split), powers, level - 1);
    return high * powers[static_cast<std::size_t>(level)] +
           read(digits.substr(split), powers, level - 1);
}

// Boost divides by the schoolbook method, in time the product of the
// lengths of quotient and divisor: for a number near the digit bound the
// halving of write() took seconds. Past this many bits a divisor is divided
// by as a multiplication by its reciprocal (which Boost multiplies by
// Karatsuba's method), computed once for each power.
constexpr std::size_t schoolbook_bits = 8192;

// floor(2^(2s) / p), s the bit length of p > 0: Newton's iteration from the
// reciprocal of p's upper half, then exact by the remainder it leaves.
inline integer reciprocal(const integer& p) {
    const std::size_t s = bit_length(p);
    const integer two_s = integer(1) << (2 * s);
    if (s <= schoolbook_bits) return two_s / p;
    // The upper h bits of p, whose reciprocal r0 has about h good bits: one
    // step from x0 = r0 2^(s - h) doubles them, past s. It is
    // x = 2 x0 - floor(p x0^2 / 2^(2s)), with the factors of two taken out of
    // the products, which are then half as long.
    const std::size_t h = s / 2 + 64;
    const integer r0 = reciprocal(p >> (s - h));
    integer x = (r0 << (s - h + 1)) - ((p * (r0 * r0)) >> (2 * h));
    // Invariant afterwards: 0 <= 2^(2s) - p * x < p.
    integer rest = two_s - p * x;
    while (rest.sign() < 0) {
        --x;
        rest += p;
    }
    while (rest >= p) {
        ++x;
        rest -= p;
    }
    return x;
}

// q and r of m / p, where m < p^2 and inverse == reciprocal(p). Barrett's
// estimate of q from the upper bits of m falls short by at most 2.
inline void divide_by(const integer& m, const integer& p, const integer& inverse, integer& q,
                      integer& r) {
    const std::size_t s = bit_length(p);
    q = ((m >> (s - 1)) * inverse) >> (s + 1);
    r = m - q * p;
    while (r >= p) {
        ++q;
        r -= p;
    }
}

// The reciprocals of the powers past schoolbook_bits (0 for the others).
inline std::vector<integer> reciprocals_of(const std::vector<integer>& powers) {
    std::vector<integer> inverses(powers.size());
    for (std::size_t j = 0; j < powers.size(); ++j) {
        if (bit_length(powers[j]) > schoolbook_bits) inverses[j] = reciprocal(powers[j]);
    }
    return inverses;
}

// Appends the digits of m >= 0, padded with zeros to `width` digits when
// width is nonzero. Precondition: m < 10^(short_digits * 2^(level + 1)).
inline void write(std::string& out, const integer& m, const std::vector<integer>& powers,
                  const std::vector<integer>& inverses, int level, std::size_t width) {
    if (level < 0) {
        const std::string text = m.str();
        if (width > text.size()) out.append(width - text.size(), '0');
        out += text;
        return;
    }
    const std::size_t low = short_digits << level;
    const auto j = static_cast<std::size_t>(level);
    integer q, r;
    if (inverses[j].is_zero()) {
        boost::multiprecision::divide_qr(m, powers[j], q, r);
    } else {
        divide_by(m, powers[j], inverses[j], q, r);
    }
    if (q.is_zero() && width == 0) {
        write(out, r, powers, inverses, level - 1, 0);
        return;
    }
    write(out, q, powers, inverses, level - 1, width > low ? width - low : 0);
    write(out, r, powers, inverses, level - 1, low);
}

}  // namespace decimal

// The integer of a text of one or more decimal digits (no sign).
inline integer from_digits(std::string_view digits) {
    if (digits.size() <= decimal::short_digits) return decimal::read_short(digits);
    const std::vector<integer> powers = decimal::powers_for(digits.size());
    return decimal::read(digits, powers, static_cast<int>(powers.size()) - 1);
}

// Appends the decimal digits of z, with "-" when negative.
inline void append_decimal(std::string& out, const integer& z) {
    if (z.sign() < 0) out += '-';
    const integer m = boost::multiprecision::abs(z);
    // At most 0.302 decimal digits a bit, rounded up.
    const std::size_t digits = bit_length(m) * 302 / 1000 + 1;
    if (digits <= decimal::short_digits) {
        out += m.str();
        return;
    }
    const std::vector<integer> powers = decimal::powers_for(digits);
    decimal::write(out, m, powers, decimal::reciprocals_of(powers),
                   static_cast<int>(powers.size()) - 1, 0);
}

// gcd(|a|, |b|) (bignum_boost.cpp).
integer gcd(const integer& a, const integer& b);

// q and r of n / d, the quotient truncated (d nonzero), in time the product
// of the lengths of q and d (bignum_boost.cpp).
void divide(const integer& n, const integer& d, integer& q, integer& r);

// z * 2^bits, and for z >= 0: floor(z / 2^bits) and z mod 2^bits.
inline integer shift_left(const integer& z, std::size_t bits) { return z << bits; }
inline integer shift_right(const integer& z, std::size_t bits) { return z >> bits; }
inline integer low_bits(const integer& z, std::size_t bits) { return z - ((z >> bits) << bits); }

}  // namespace alembra::values::detail::boost_backend
