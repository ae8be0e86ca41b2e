// The big-number backend on GMP: integers of any size over mpz_t. One of the
// two backends that bignum.hpp chooses between; keep its functions in sync
// with bignum_boost.hpp (the number tests run against both).
//
// GMP cannot report a failed allocation: its allocation functions must not
// return without memory. So every operation here that can allocate runs
// inside a reserve (bignum_gmp.cpp): room set aside beforehand, sized from
// its operands for all that the operation can ask for. When the ordinary
// allocator fails inside GMP, the request is served from that room and the
// operation runs to its end; then its results are dropped and std::bad_alloc
// is thrown, out here where the engine catches it like any other.
#pragma once

#include <gmp.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/number_rep.hpp"

namespace alembra::values::detail::gmp_backend {

// An integer of any size. Every operation that allocates throws
// std::bad_alloc when memory runs out (see above), and leaves its operands as
// they were.
class integer {
   public:
    integer() noexcept { mpz_init(z_); }  // takes no memory until a value needs it
    integer(long v);                      // NOLINT: an integer literal converts implicitly
    integer(const integer& other);
    integer(integer&& other) noexcept : integer() { swap(other); }
    ~integer() { mpz_clear(z_); }
    integer& operator=(const integer& other) {
        integer copy(other);
        swap(copy);
        return *this;
    }
    integer& operator=(integer&& other) noexcept {
        swap(other);
        return *this;
    }
    void swap(integer& other) noexcept { mpz_swap(z_, other.z_); }

    mpz_srcptr get() const { return z_; }
    mpz_ptr get() { return z_; }
    // The number of limbs that hold |value|.
    std::size_t limbs() const { return mpz_size(z_); }
    // Gives back the room the value takes; the value becomes 0.
    void release() noexcept {
        mpz_clear(z_);
        mpz_init(z_);
    }

    friend integer operator-(const integer& a);
    friend integer operator+(const integer& a, const integer& b);
    friend integer operator-(const integer& a, const integer& b);
    friend integer operator*(const integer& a, const integer& b);
    // The quotient truncated; b nonzero.
    friend integer operator/(const integer& a, const integer& b);

    friend bool operator==(const integer& a, const integer& b) { return mpz_cmp(a.z_, b.z_) == 0; }
    friend bool operator==(const integer& a, long b) { return mpz_cmp_si(a.z_, b) == 0; }
    friend auto operator<=>(const integer& a, const integer& b) {
        return mpz_cmp(a.z_, b.z_) <=> 0;
    }

   private:
    mpz_t z_;
};

// The number of bits of |z|; 0 for zero.
inline std::size_t bit_length(const integer& z) {
    return mpz_sgn(z.get()) == 0 ? 0 : mpz_sizeinbase(z.get(), 2);
}

inline int sign(const integer& z) { return mpz_sgn(z.get()); }

integer from_wide(wide_int v);

// z when its magnitude fits 127 bits; nothing otherwise.
inline std::optional<wide_int> to_wide(const integer& z) {
    if (bit_length(z) > 127) return std::nullopt;
    std::uint64_t words[2] = {0, 0};
    mpz_export(words, nullptr, -1, sizeof words[0], 0, 0, z.get());  // into words: no room taken
    const auto v = static_cast<wide_int>((wide_uint(words[1]) << 64) | words[0]);
    return sign(z) < 0 ? -v : v;
}

// The value of |z| when it fits 64 bits. Precondition: bit_length(z) <= 64.
inline std::uint64_t to_uint64(const integer& z) {
    std::uint64_t word = 0;
    mpz_export(&word, nullptr, -1, sizeof word, 0, 0, z.get());
    return word;
}

// The integer of a text of one or more decimal digits (no sign).
integer from_digits(std::string_view digits);

// Appends the decimal digits of z, with "-" when negative.
void append_decimal(std::string& out, const integer& z);

integer gcd(const integer& a, const integer& b);

// q and r of n / d, the quotient truncated (d nonzero).
void divide(const integer& n, const integer& d, integer& q, integer& r);

// z * 2^bits, and for z >= 0: floor(z / 2^bits) and z mod 2^bits.
integer shift_left(const integer& z, std::size_t bits);
integer shift_right(const integer& z, std::size_t bits);
integer low_bits(const integer& z, std::size_t bits);

// 10^k.
integer power_of_ten(std::uint32_t k);

}  // namespace alembra::values::detail::gmp_backend
