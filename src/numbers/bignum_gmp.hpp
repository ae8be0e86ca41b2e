// The big-number backend on GMP: integers of any size as mpz_class. One of
// the two backends that bignum.hpp chooses between; keep its functions in
// sync with bignum_boost.hpp (the number tests run against both).
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/number_rep.hpp"

namespace alembra::values::detail::gmp_backend {

using integer = mpz_class;

// The number of bits of |z|; 0 for zero.
inline std::size_t bit_length(const integer& z) {
    return mpz_sgn(z.get_mpz_t()) == 0 ? 0 : mpz_sizeinbase(z.get_mpz_t(), 2);
}

inline int sign(const integer& z) { return mpz_sgn(z.get_mpz_t()); }

inline integer from_wide(wide_int v) {
    const wide_uint m = v < 0 ? wide_uint(0) - wide_uint(v) : wide_uint(v);
    const std::uint64_t words[2] = {static_cast<std::uint64_t>(m),
                                    static_cast<std::uint64_t>(m >> 64)};
    integer z;
    mpz_import(z.get_mpz_t(), 2, -1, sizeof words[0], 0, 0, words);  // least significant first
    if (v < 0) mpz_neg(z.get_mpz_t(), z.get_mpz_t());
    return z;
}

// z when its magnitude fits 127 bits; nothing otherwise.
inline std::optional<wide_int> to_wide(const integer& z) {
    if (bit_length(z) > 127) return std::nullopt;
    std::uint64_t words[2] = {0, 0};
    mpz_export(words, nullptr, -1, sizeof words[0], 0, 0, z.get_mpz_t());
    const auto v = static_cast<wide_int>((wide_uint(words[1]) << 64) | words[0]);
    return sign(z) < 0 ? -v : v;
}

// The value of |z| when it fits 64 bits. Precondition: bit_length(z) <= 64.
inline std::uint64_t to_uint64(const integer& z) {
    std::uint64_t word = 0;
    mpz_export(&word, nullptr, -1, sizeof word, 0, 0, z.get_mpz_t());
    return word;
}

// The integer of a text of one or more decimal digits (no sign).
inline integer from_digits(std::string_view digits) {
    integer z;
    mpz_set_str(z.get_mpz_t(), std::string(digits).c_str(), 10);
    return z;
}

// Appends the decimal digits of z, with "-" when negative.
inline void append_decimal(std::string& out, const integer& z) {
    const std::size_t old = out.size();
    // The digits (perhaps one too many), a sign and the terminating NUL.
    out.resize(old + mpz_sizeinbase(z.get_mpz_t(), 10) + 2);
    mpz_get_str(out.data() + old, 10, z.get_mpz_t());
    out.resize(old + std::strlen(out.data() + old));
}

inline integer gcd(const integer& a, const integer& b) {
    integer g;
    mpz_gcd(g.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return g;
}

// q and r of n / d, the quotient truncated (d nonzero).
inline void divide(const integer& n, const integer& d, integer& q, integer& r) {
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
}

// z * 2^bits, and for z >= 0: floor(z / 2^bits) and z mod 2^bits. The shifts
// the number layer asks for stay below a few thousand bits.
inline integer shift_left(const integer& z, std::size_t bits) {
    integer r;
    mpz_mul_2exp(r.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(bits));
    return r;
}
inline integer shift_right(const integer& z, std::size_t bits) {
    integer r;
    mpz_fdiv_q_2exp(r.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(bits));
    return r;
}
inline integer low_bits(const integer& z, std::size_t bits) {
    integer r;
    mpz_fdiv_r_2exp(r.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(bits));
    return r;
}

// 10^k.
inline integer power_of_ten(std::uint32_t k) {
    integer z;
    mpz_ui_pow_ui(z.get_mpz_t(), 10, k);  // an unsigned long holds every uint32_t
    return z;
}

}  // namespace alembra::values::detail::gmp_backend
