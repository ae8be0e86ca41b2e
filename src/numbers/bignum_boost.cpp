// Greatest common divisors and division on the Boost backend. Boost's own gcd is the binary
// algorithm, which shifts the whole of the larger operand once for every bit
// it removes: quadratic with a large constant, seconds for the terms of one
// ratio near the digit bound. This one is Lehmer's: Euclid's steps are found
// from the leading 128 bits of the operands alone, a word-sized matrix at a
// time, and each matrix is applied to the whole operands in one pass.
#if ALEMBRA_BIGNUM_BOOST

#include "numbers/bignum_boost.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace alembra::values::detail::boost_backend {

namespace {

using limb = std::uint64_t;
using double_limb = wide_uint;
using signed_double_limb = wide_int;
constexpr limb limb_max = UINT64_MAX;

// A magnitude as 64-bit limbs, least significant first, no zero limb on top
// (zero is the empty vector).
using limbs = std::vector<limb>;

void trim(limbs& a) {
    while (!a.empty() && a.back() == 0) a.pop_back();
}

limbs to_limbs(const integer& z) {
    limbs out;
    out.reserve(bit_length(z) / 64 + 1);
    const integer m = boost::multiprecision::abs(z);
    boost::multiprecision::export_bits(m, std::back_inserter(out), 64, false);
    trim(out);
    return out;
}

integer from_limbs(const limbs& a) {
    integer z;
    if (a.empty()) return z;
    boost::multiprecision::import_bits(z, a.begin(), a.end(), 64, false);
    return z;
}

std::size_t bits_of(const limbs& a) {
    if (a.empty()) return 0;
    return 64 * a.size() - static_cast<std::size_t>(__builtin_clzll(a.back()));
}

// -1, 0 or 1 as a < b, a == b, a > b.
int compare(const limbs& a, const limbs& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// The 128 bits of a from bit s up: floor(a / 2^s) mod 2^128.
double_limb bits_from(const limbs& a, std::size_t s) {
    const std::size_t i = s / 64;
    const unsigned r = static_cast<unsigned>(s % 64);
    auto at = [&](std::size_t j) { return j < a.size() ? a[j] : limb{0}; };
    double_limb x = (double_limb(at(i + 2)) << 64 | at(i + 1));
    if (r == 0) return x << 64 | at(i);
    // The bits past 128 fall off; they are zero when a < 2^(s + 128).
    return (x << (64 - r)) | (at(i) >> r);
}

double_limb gcd_of(double_limb a, double_limb b) {
    while (b != 0) a = std::exchange(b, a % b);
    return a;
}

// The matrix of a run of Euclid's steps, as the magnitudes of its entries:
// the pair (a, b) becomes (a0 a - b0 b, b1 b - a1 a) after an even number of
// steps, (b0 b - a0 a, a1 a - b1 b) after an odd one. Its determinant is ±1,
// so the gcd stays.
struct cofactors {
    limb a0, b0, a1, b1;
    bool even;
};

// The longest run of Euclid's steps on (x, y), x >= y > 0 the leading bits of
// a pair of operands at one shift, whose quotients are also those of the
// operands themselves (Jebelean's condition: each remainder at least its
// cofactors, and the gap between consecutive remainders at least the sum of
// theirs), with every cofactor under 2^64. Nothing when not even the first
// step qualifies.
std::optional<cofactors> lehmer_steps(double_limb x, double_limb y) {
    // Invariant: r0 and r1 are the remainders of the rows (u0, v0) and
    // (u1, v1) of the matrix below, applied to (x, y) with the signs above.
    double_limb r0 = x, r1 = y;
    double_limb u0 = 1, v0 = 0, u1 = 0, v1 = 1;
    bool even = true;
    while (r1 != 0) {
        const double_limb q = r0 - r1 < r1 ? 1 : r0 / r1;  // mostly 1
        if (q > limb_max) break;                           // a cofactor past 64 bits
        const double_limb r2 = r0 - q * r1;
        const double_limb u2 = u0 + q * u1, v2 = v0 + q * v1;
        if (u2 > limb_max || v2 > limb_max) break;
        if (r2 < std::max(u2, v2) || r1 - r2 < std::max(u2 + u1, v2 + v1)) break;
        r0 = r1;
        r1 = r2;
        u0 = std::exchange(u1, u2);
        v0 = std::exchange(v1, v2);
        even = !even;
    }
    if (v0 == 0) return std::nullopt;  // still the identity
    return cofactors{static_cast<limb>(u0), static_cast<limb>(v0), static_cast<limb>(u1),
                     static_cast<limb>(v1), even};
}

// d <- |top 2^(64 n) + d|, d of n limbs. True when the value was negative.
bool set_magnitude(limbs& d, std::size_t n, signed_double_limb top) {
    const bool negative = top < 0;
    if (negative) {
        // Only when the leading bits chose a wrong quotient, which Jebelean's
        // condition rules out; any unimodular matrix keeps the gcd, though.
        // -(top 2^(64n) + d) = (-top - 1) 2^(64n) + (2^(64n) - d).
        limb carry = 1;
        for (std::size_t i = 0; i < n; ++i) {
            const limb v = ~d[i] + carry;
            carry = carry != 0 && v == 0;
            d[i] = v;
        }
        top = -top - 1 + static_cast<signed_double_limb>(carry);
    }
    if (top != 0) d.push_back(static_cast<limb>(top));
    trim(d);
    return negative;
}

// out[0..n) <- the n low limbs of p x - q y, its top (under 2^65 in
// magnitude) given back: one row of a matrix over the limbs of x and y.
// out may be x or y.
signed_double_limb row(limb* out, const limb* x, const limb* y, std::size_t n, limb p, limb q) {
    signed_double_limb carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double_limb s = double_limb(p) * x[i], t = double_limb(q) * y[i];
        const signed_double_limb d = carry + static_cast<limb>(s) - static_cast<limb>(t);
        out[i] = static_cast<limb>(d);
        carry = (d >> 64) + static_cast<limb>(s >> 64) - static_cast<limb>(t >> 64);
    }
    return carry;
}

// (a, b) <- the matrix m applied to (a, b), with spare as room for a row.
// False when a row came out negative and was negated (see set_magnitude).
// Precondition: b.size() <= a.size().
bool apply(limbs& a, limbs& b, limbs& spare, const cofactors& m) {
    const std::size_t n = a.size();
    b.resize(n, 0);
    spare.resize(n);
    signed_double_limb top_a, top_b;
    if (m.even) {
        top_a = row(spare.data(), a.data(), b.data(), n, m.a0, m.b0);
        top_b = row(b.data(), b.data(), a.data(), n, m.b1, m.a1);
    } else {
        top_a = row(spare.data(), b.data(), a.data(), n, m.b0, m.a0);
        top_b = row(b.data(), a.data(), b.data(), n, m.a1, m.b1);
    }
    a.swap(spare);
    const bool negated_a = set_magnitude(a, n, top_a);
    const bool negated_b = set_magnitude(b, n, top_b);
    return !negated_a && !negated_b;
}

// q and r of u / v, v nonzero, by the schoolbook method (Knuth's algorithm
// D): a quotient limb at a time from the leading limbs, at most two too
// large, each checked by one multiply-and-subtract over v's limbs. In time
// the product of the lengths of quotient and divisor. (Boost's own division
// subtracts over the whole remainder for every limb of the quotient.)
void divide_limbs(const limbs& u, const limbs& v, limbs& q, limbs& r) {
    if (compare(u, v) < 0) {
        q.clear();
        r = u;
        return;
    }
    const std::size_t n = v.size(), m = u.size() - n;
    q.assign(m + 1, 0);
    if (n == 1) {
        double_limb rest = 0;
        for (std::size_t j = u.size(); j-- > 0;) {
            const double_limb x = rest << 64 | u[j];
            q[j] = static_cast<limb>(x / v[0]);
            rest = x % v[0];
        }
        trim(q);
        r.assign(1, static_cast<limb>(rest));
        trim(r);
        return;
    }
    // Both shifted so that v's top bit is set, which keeps each estimate
    // within two of the true limb.
    const auto shift = static_cast<unsigned>(__builtin_clzll(v.back()));
    auto shifted = [shift](const limbs& x, std::size_t size) {
        limbs out(size, 0);
        for (std::size_t i = 0; i < x.size(); ++i) {
            out[i] |= x[i] << shift;
            if (shift != 0 && i + 1 < size) out[i + 1] = x[i] >> (64 - shift);
        }
        return out;
    };
    const limbs vn = shifted(v, n);
    limbs un = shifted(u, u.size() + 1);
    const limb top = vn[n - 1], next = vn[n - 2];
    for (std::size_t j = m + 1; j-- > 0;) {
        const double_limb x = double_limb(un[j + n]) << 64 | un[j + n - 1];
        double_limb qhat = x / top, rhat = x % top;
        while (qhat > limb_max ||
               (rhat <= limb_max && qhat * next > (rhat << 64 | un[j + n - 2]))) {
            --qhat;
            rhat += top;
        }
        // un[j .. j + n] -= qhat vn
        limb carry = 0, borrow = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double_limb p = qhat * vn[i] + carry;
            carry = static_cast<limb>(p >> 64);
            const auto low = static_cast<limb>(p);
            const limb t = un[i + j] - low;
            const limb t2 = t - borrow;
            borrow = (un[i + j] < low) | (t < borrow);
            un[i + j] = t2;
        }
        const limb head = un[j + n];
        un[j + n] = head - carry - borrow;
        if (double_limb(head) < double_limb(carry) + borrow) {  // one too many: add v back
            --qhat;
            limb c = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double_limb t = double_limb(un[i + j]) + vn[i] + c;
                un[i + j] = static_cast<limb>(t);
                c = static_cast<limb>(t >> 64);
            }
            un[j + n] += c;
        }
        q[j] = static_cast<limb>(qhat);
    }
    trim(q);
    r.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        r[i] = un[i] >> shift;
        if (shift != 0) r[i] |= un[i + 1] << (64 - shift);
    }
    trim(r);
}

// a mod b, b nonzero.
limbs remainder(const limbs& a, const limbs& b) {
    limbs q, r;
    divide_limbs(a, b, q, r);
    return r;
}

// gcd(a, b) of two magnitudes.
limbs lehmer_gcd(limbs a, limbs b) {
    limbs spare;
    for (;;) {
        if (compare(a, b) < 0) std::swap(a, b);
        if (b.empty()) return a;
        if (a.size() <= 2) {
            auto value = [](const limbs& v) {
                return (v.size() > 1 ? double_limb(v[1]) << 64 : 0) | v[0];
            };
            const double_limb g = gcd_of(value(a), value(b));
            limbs out{static_cast<limb>(g), static_cast<limb>(g >> 64)};
            trim(out);
            return out;
        }
        const std::size_t n = bits_of(a);
        std::optional<cofactors> m;
        // A quotient of 64 bits or more is no matrix of words: one division.
        if (n - bits_of(b) < 64) m = lehmer_steps(bits_from(a, n - 128), bits_from(b, n - 128));
        if (m) {
            apply(a, b, spare, *m);
        } else {
            a = remainder(a, b);
        }
    }
}

// out <- p x + q y, of x.size() limbs and its top given back; y no longer
// than x, out of x's length and no alias of y unless it is x.
double_limb row_sum(limbs& out, const limbs& x, const limbs& y, limb p, limb q) {
    const std::size_t n = x.size();
    out.resize(n);
    double_limb carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double_limb s = double_limb(p) * x[i] + static_cast<limb>(carry);
        const double_limb t = double_limb(q) * (i < y.size() ? y[i] : 0) + static_cast<limb>(s);
        out[i] = static_cast<limb>(t);
        carry = (carry >> 64) + (s >> 64) + (t >> 64);
    }
    return carry;
}

void append_top(limbs& out, double_limb top) {
    out.push_back(static_cast<limb>(top));
    out.push_back(static_cast<limb>(top >> 64));
    trim(out);
}

// x y. Boost's Karatsuba splits the longer factor in halves and multiplies
// each by the shorter as if it were as long, three products where two would
// do: past twice the shorter's length, the longer is cut into pieces of the
// shorter's length instead, each multiplied alone.
integer multiply(const integer& x, const integer& y) {
    const bool x_longer = bit_length(x) >= bit_length(y);
    const integer& longer = x_longer ? x : y;
    const integer& shorter = x_longer ? y : x;
    const std::size_t piece = (bit_length(shorter) + 63) / 64 * 64;
    if (piece < 64 * 64 || bit_length(longer) < 2 * piece) return x * y;
    const integer rest = boost::multiprecision::abs(longer);
    const integer mask = (integer(1) << piece) - 1;
    integer sum = 0;
    for (std::size_t at = 0; at < bit_length(rest); at += piece) {
        sum += integer((integer((rest >> at) & mask) * shorter) << at);
    }
    return longer.sign() < 0 ? integer(-sum) : sum;
}

// The matrix of a run of Euclid's steps on whole integers: (a, b) becomes
// (m00 a + m01 b, m10 a + m11 b). Every one built here is a product of
// matrices of determinant ±1.
struct matrix {
    integer m00 = 1, m01 = 0, m10 = 0, m11 = 1;
};

matrix product(const matrix& x, const matrix& y) {
    return {x.m00 * y.m00 + x.m01 * y.m10, x.m00 * y.m01 + x.m01 * y.m11,
            x.m10 * y.m00 + x.m11 * y.m10, x.m10 * y.m01 + x.m11 * y.m11};
}

// (a, b) <- m (a, b), given (top_a, top_b) = m (a >> k, b >> k): only the
// low k bits are left to multiply. Then each row that came out negative is
// negated and the rows swapped when a < b, in m too: afterwards a >= b >= 0.
// Precondition: a, b >= 0.
void apply(matrix& m, integer& a, integer& b, const integer& top_a, const integer& top_b,
           std::size_t k) {
    const integer low_a = low_bits(a, k), low_b = low_bits(b, k);
    integer na = (top_a << k) + multiply(m.m00, low_a) + multiply(m.m01, low_b);
    integer nb = (top_b << k) + multiply(m.m10, low_a) + multiply(m.m11, low_b);
    if (na.sign() < 0) {
        na = -na;
        m.m00 = -m.m00;
        m.m01 = -m.m01;
    }
    if (nb.sign() < 0) {
        nb = -nb;
        m.m10 = -m.m10;
        m.m11 = -m.m11;
    }
    if (na < nb) {
        na.swap(nb);
        m.m00.swap(m.m10);
        m.m01.swap(m.m11);
    }
    a = std::move(na);
    b = std::move(nb);
}

// Operands of at most this many bits are reduced by Lehmer's steps alone.
constexpr std::size_t base_bits = 64 * 64;

// Lehmer's steps on (a, b), a >= b, until b has at most `target` bits, a
// quotient of a word or more comes, or the leading bits tell no more; the
// matrix of the steps taken, or nothing when a row came out negative (a and
// b are still a pair of the same gcd then).
std::optional<matrix> lehmer_half(integer& a, integer& b, std::size_t target) {
    limbs la = to_limbs(a), lb = to_limbs(b), spare;
    // The magnitudes of the matrix's entries, whose signs alternate:
    // (a, b) = sign (u00 a0 - u01 b0, u11 b0 - u10 a0), sign = 1 when even.
    limbs u00{1}, u01, u10, u11{1}, t0, t1;
    bool even = true, clean = true;
    while (bits_of(lb) > target) {
        const std::size_t n = bits_of(la);
        if (n - bits_of(lb) >= 64) break;
        const std::optional<cofactors> w =
            lehmer_steps(bits_from(la, n - 128), bits_from(lb, n - 128));
        if (!w) break;
        if (!apply(la, lb, spare, *w)) {
            clean = false;
            break;
        }
        // u <- |w| u, row by row: (u00, u01) <- a0 (u00, u01) + b0 (u10, u11),
        // (u10, u11) <- a1 (u00, u01) + b1 (u10, u11).
        auto combine = [&](limbs& out, const limbs& x, const limbs& y, limb p, limb q) {
            const limbs& longer = x.size() >= y.size() ? x : y;
            const limbs& shorter = x.size() >= y.size() ? y : x;
            const double_limb top = x.size() >= y.size() ? row_sum(out, longer, shorter, p, q)
                                                         : row_sum(out, longer, shorter, q, p);
            append_top(out, top);
        };
        combine(t0, u00, u10, w->a0, w->b0);
        combine(t1, u10, u00, w->b1, w->a1);
        u00.swap(t0);
        u10.swap(t1);
        combine(t0, u01, u11, w->a0, w->b0);
        combine(t1, u11, u01, w->b1, w->a1);
        u01.swap(t0);
        u11.swap(t1);
        even = even == w->even;
    }
    a = from_limbs(la);
    b = from_limbs(lb);
    if (!clean) return std::nullopt;
    matrix m{from_limbs(u00), -from_limbs(u01), -from_limbs(u10), from_limbs(u11)};
    if (!even) {
        m.m00 = -m.m00;
        m.m01 = -m.m01;
        m.m10 = -m.m10;
        m.m11 = -m.m11;
    }
    return m;
}

// Euclid's steps on (a, b), a >= b >= 0, until b has about half the bits a
// had, found from the upper half of the bits first and the upper part of
// what that leaves then (a half gcd): the matrix m of the steps when asked
// for, and then (a, b) = m (a, b) as they came; or nothing when some part
// could not say. a and b are a pair of the same gcd afterwards either way.
std::optional<matrix> half_gcd(integer& a, integer& b, bool want_matrix) {
    const std::size_t n = bit_length(a);
    const std::size_t target = n / 2 + 1;
    if (n <= base_bits) return lehmer_half(a, b, target);
    if (bit_length(b) <= target) return matrix{};
    const std::size_t k = n / 2;
    integer a1 = a >> k, b1 = b >> k;
    std::optional<matrix> m1 = half_gcd(a1, b1, true);
    if (!m1) return std::nullopt;
    apply(*m1, a, b, a1, b1, k);
    const std::size_t n2 = bit_length(a);
    if (bit_length(b) <= target || n2 >= n || 2 * target <= n2) return m1;
    const std::size_t k2 = 2 * target - n2;
    integer a2 = a >> k2, b2 = b >> k2;
    std::optional<matrix> m2 = half_gcd(a2, b2, true);
    if (!m2) return std::nullopt;
    apply(*m2, a, b, a2, b2, k2);
    if (!want_matrix) return matrix{};
    return product(*m2, *m1);
}

// Operands past this many bits are halved by half_gcd first.
constexpr std::size_t half_gcd_bits = 64 * 256;

// q and r of n / d, for n >= 0 and d > 0. A long quotient by a long divisor
// (a number divided by a gcd of half its length, say) goes by multiplications
// by the divisor's reciprocal: the schoolbook method's time is the product of
// their lengths.
void divide_magnitudes(const integer& n, const integer& d, integer& q, integer& r) {
    const std::size_t n_bits = bit_length(n), d_bits = bit_length(d);
    if (d_bits > decimal::schoolbook_bits && n_bits > d_bits + decimal::schoolbook_bits) {
        // Long division in blocks of k = d_bits - 1 bits of n, from the top.
        // Each step divides r 2^k + block < (r + 1) 2^k <= d 2^k <= d^2, as
        // Barrett's estimate needs, and leaves r < d for the next.
        const std::size_t k = d_bits - 1;
        const integer inverse = decimal::reciprocal(d);
        q = 0;
        r = 0;
        for (std::size_t i = (n_bits + k - 1) / k; i-- > 0;) {
            const integer block = low_bits(n >> (i * k), k);
            integer part;
            decimal::divide_by((r << k) + block, d, inverse, part, r);
            q = (q << k) + part;
        }
        return;
    }
    limbs lq, lr;
    divide_limbs(to_limbs(n), to_limbs(d), lq, lr);
    q = from_limbs(lq);
    r = from_limbs(lr);
}

limbs gcd_of_magnitudes(integer a, integer b) {
    for (;;) {
        if (a < b) a.swap(b);
        if (b.is_zero()) return to_limbs(a);
        const std::size_t n = bit_length(a);
        if (n <= half_gcd_bits) return lehmer_gcd(to_limbs(a), to_limbs(b));
        if (n - bit_length(b) < 64) {
            half_gcd(a, b, false);
            if (std::max(bit_length(a), bit_length(b)) < n) continue;
        }
        integer q, r;  // a quotient of a word or more, or no progress: one division
        divide_magnitudes(a, b, q, r);
        a = std::move(r);
    }
}

}  // namespace

integer gcd(const integer& a, const integer& b) {
    const bool a_small = bit_length(a) <= 64, b_small = bit_length(b) <= 64;
    if (a_small || b_small) {
        // One remainder brings the other side down to a word.
        const std::uint64_t word = to_uint64(a_small ? a : b);
        if (word == 0) return boost::multiprecision::abs(a_small ? b : a);
        const integer rest = boost::multiprecision::abs(a_small ? b : a) % word;
        return std::gcd(word, rest.convert_to<std::uint64_t>());
    }
    return from_limbs(
        gcd_of_magnitudes(boost::multiprecision::abs(a), boost::multiprecision::abs(b)));
}

void divide(const integer& n, const integer& d, integer& q, integer& r) {
    const int sn = n.sign(), sd = d.sign();
    divide_magnitudes(boost::multiprecision::abs(n), boost::multiprecision::abs(d), q, r);
    if (sn * sd < 0) q = -q;
    if (sn < 0) r = -r;
}

}  // namespace alembra::values::detail::boost_backend

#endif
