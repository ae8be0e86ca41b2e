// The GMP backend's operations, each run inside a reserve, and the
// allocation functions that GMP is given so that running out of memory inside
// it becomes std::bad_alloc instead of the end of the process.
#if !ALEMBRA_BIGNUM_BOOST

#include "numbers/bignum_gmp.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "support/assert.hpp"

namespace alembra::values::detail::gmp_backend {

namespace {

// Room set aside for one operation of GMP on this thread, from which the
// allocation functions below serve what the ordinary allocator refuses
// meanwhile. What is served from it is never given back one piece at a time:
// the whole room goes when the operation ends, after its results have let go
// of any of it.
class reserve {
   public:
    // Throws std::bad_alloc when the room cannot be had.
    explicit reserve(std::size_t size);
    ~reserve();
    reserve(const reserve&) = delete;
    reserve& operator=(const reserve&) = delete;

    // Whether the operation took anything from the room.
    bool drawn_on() const { return used_ > 0; }

    // The reserve of the operation running on this thread; nothing outside
    // one.
    static reserve* current() { return current_; }
    bool holds(const void* p) const {
        const char* c = static_cast<const char*>(p);
        return c >= begin_ && c < begin_ + size_;
    }
    // n bytes of the room. The sizes are bound so that the room suffices: an
    // operation that asked for more than its room is a fault in those bounds.
    void* draw(std::size_t n) {
        const std::size_t rounded = (n + 15) & ~std::size_t{15};  // aligned as malloc aligns
        ALEMBRA_ASSERT(rounded <= size_ - used_);
        void* p = begin_ + used_;
        used_ += rounded;
        return p;
    }

   private:
    static thread_local reserve* current_;

    char* begin_;
    std::size_t size_;
    std::size_t used_ = 0;
};

thread_local reserve* reserve::current_ = nullptr;

// n bytes for GMP: from the allocator, or from the reserve of the running
// operation when the allocator has none. GMP may allocate only inside a
// reserve (every operation of this backend runs in one): outside one, a
// failed allocation cannot be survived, and is a fault.
void* draw(std::size_t n) {
    reserve* r = reserve::current();
    ALEMBRA_ASSERT(r != nullptr);
    return r->draw(n);
}

void* allocate(std::size_t n) {
    if (void* p = std::malloc(n)) return p;
    return draw(n);
}

void* reallocate(void* p, std::size_t old_size, std::size_t new_size) {
    const reserve* r = reserve::current();
    const bool reserved_block = r != nullptr && r->holds(p);
    if (!reserved_block) {
        if (void* q = std::realloc(p, new_size)) return q;
    }
    void* q = allocate(new_size);
    std::memcpy(q, p, std::min(old_size, new_size));
    if (!reserved_block) std::free(p);
    return q;
}

void release(void* p, std::size_t) {
    const reserve* r = reserve::current();
    if (r == nullptr || !r->holds(p)) std::free(p);
}

reserve::reserve(std::size_t size) : size_(size) {
    // GMP is given these functions before it first allocates for us.
    static const bool installed = [] {
        mp_set_memory_functions(allocate, reallocate, release);
        return true;
    }();
    (void)installed;
    ALEMBRA_ASSERT(current_ == nullptr);  // one GMP operation at a time on a thread
    begin_ = static_cast<char*>(std::malloc(size));
    if (begin_ == nullptr) throw std::bad_alloc();
    current_ = this;
}

reserve::~reserve() {
    current_ = nullptr;
    std::free(begin_);
}

// Room for `limbs` limbs and a little more. Each operation below asks for
// half as much again as GMP was measured to take at most (result included),
// over operands of 1 to 240,000 limbs, balanced and not: a product 4.8 limbs
// a limb of its operands, a greatest common divisor 4.9, a quotient 4.8 (3.5
// with its remainder), a sum 1; reading digits 6.2 limbs a limb of the
// result, writing them 7.2 a limb of the value, a power of ten 3.2 a limb of
// the result. How much GMP takes follows from the sizes alone, never from the
// values.
constexpr std::size_t room(std::size_t limbs) { return limbs * sizeof(mp_limb_t) + 4096; }

// Runs `operation`, which sets `result` (and `other`), inside a reserve of
// `bytes`. Throws std::bad_alloc before GMP runs when the reserve cannot be
// had, and after it when the operation had to draw on the reserve, emptying
// the results first so that nothing taken from it outlives it.
template <class Operation>
void reserved(std::size_t bytes, integer& result, integer* other, Operation&& operation) {
    reserve room_set_aside(bytes);
    operation();
    if (room_set_aside.drawn_on()) {
        result.release();
        if (other != nullptr) other->release();
        throw std::bad_alloc();
    }
}

// The limbs of a result of at most `bits` bits.
constexpr std::size_t limbs_of_bits(std::size_t bits) { return bits / GMP_NUMB_BITS + 1; }

}  // namespace

integer::integer(long v) : integer() {
    reserved(room(2), *this, nullptr, [&] { mpz_set_si(z_, v); });
}

integer::integer(const integer& other) : integer() {
    reserved(room(2 * other.limbs()), *this, nullptr, [&] { mpz_set(z_, other.z_); });
}

integer operator-(const integer& a) {
    integer r;
    reserved(room(2 * a.limbs()), r, nullptr, [&] { mpz_neg(r.z_, a.z_); });
    return r;
}

integer operator+(const integer& a, const integer& b) {
    integer r;
    reserved(room(2 * (a.limbs() + b.limbs()) + 2), r, nullptr, [&] { mpz_add(r.z_, a.z_, b.z_); });
    return r;
}

integer operator-(const integer& a, const integer& b) {
    integer r;
    reserved(room(2 * (a.limbs() + b.limbs()) + 2), r, nullptr, [&] { mpz_sub(r.z_, a.z_, b.z_); });
    return r;
}

integer operator*(const integer& a, const integer& b) {
    integer r;
    reserved(room(7 * (a.limbs() + b.limbs())), r, nullptr, [&] { mpz_mul(r.z_, a.z_, b.z_); });
    return r;
}

integer operator/(const integer& a, const integer& b) {
    integer r;
    reserved(room(7 * (a.limbs() + b.limbs())), r, nullptr, [&] { mpz_tdiv_q(r.z_, a.z_, b.z_); });
    return r;
}

integer from_wide(wide_int v) {
    const wide_uint m = v < 0 ? wide_uint(0) - wide_uint(v) : wide_uint(v);
    const std::uint64_t words[2] = {static_cast<std::uint64_t>(m),
                                    static_cast<std::uint64_t>(m >> 64)};
    integer z;
    reserved(room(4), z, nullptr, [&] {
        mpz_import(z.get(), 2, -1, sizeof words[0], 0, 0, words);  // least significant first
        if (v < 0) mpz_neg(z.get(), z.get());
    });
    return z;
}

integer from_digits(std::string_view digits) {
    // GMP reads digit values, not characters; the most significant first.
    std::string values(digits);
    for (char& c : values) c = static_cast<char>(c - '0');
    // 10^19 < 2^64: a limb for every 19 digits, one for the rest, one to spare.
    const std::size_t limbs = digits.size() / 19 + 2;
    integer z;
    reserved(room(10 * limbs), z, nullptr, [&] {
        mp_limb_t* p = mpz_limbs_write(z.get(), static_cast<mp_size_t>(limbs));
        const mp_size_t n = mpn_set_str(p, reinterpret_cast<const unsigned char*>(values.data()),
                                        values.size(), 10);
        mpz_limbs_finish(z.get(), n);  // without the high zero limbs of leading zeros
    });
    return z;
}

void append_decimal(std::string& out, const integer& z) {
    const std::size_t old = out.size();
    // The digits (perhaps one too many), a sign and the terminating NUL.
    const std::size_t digits = mpz_sizeinbase(z.get(), 10);
    out.resize(old + digits + 2);
    integer unused;
    reserved(room(11 * z.limbs()), unused, nullptr,
             [&] { mpz_get_str(out.data() + old, 10, z.get()); });
    out.resize(old + std::strlen(out.data() + old));
}

integer gcd(const integer& a, const integer& b) {
    integer g;
    reserved(room(8 * (a.limbs() + b.limbs())), g, nullptr,
             [&] { mpz_gcd(g.get(), a.get(), b.get()); });
    return g;
}

void divide(const integer& n, const integer& d, integer& q, integer& r) {
    integer quotient, remainder;
    reserved(room(6 * (n.limbs() + d.limbs())), quotient, &remainder,
             [&] { mpz_tdiv_qr(quotient.get(), remainder.get(), n.get(), d.get()); });
    q = std::move(quotient);
    r = std::move(remainder);
}

integer shift_left(const integer& z, std::size_t bits) {
    integer r;
    reserved(room(2 * (z.limbs() + limbs_of_bits(bits))), r, nullptr,
             [&] { mpz_mul_2exp(r.get(), z.get(), static_cast<mp_bitcnt_t>(bits)); });
    return r;
}

integer shift_right(const integer& z, std::size_t bits) {
    integer r;
    reserved(room(2 * z.limbs()), r, nullptr,
             [&] { mpz_fdiv_q_2exp(r.get(), z.get(), static_cast<mp_bitcnt_t>(bits)); });
    return r;
}

integer low_bits(const integer& z, std::size_t bits) {
    integer r;
    reserved(room(2 * z.limbs() + 1), r, nullptr,
             [&] { mpz_fdiv_r_2exp(r.get(), z.get(), static_cast<mp_bitcnt_t>(bits)); });
    return r;
}

integer power_of_ten(std::uint32_t k) {
    integer z;
    // 10^k has fewer than 3.33 k bits.
    reserved(room(5 * limbs_of_bits(std::size_t{k} * 10 / 3 + 1)), z, nullptr,
             [&] { mpz_ui_pow_ui(z.get(), 10, k); });  // an unsigned long holds every uint32_t
    return z;
}

}  // namespace alembra::values::detail::gmp_backend

#endif
