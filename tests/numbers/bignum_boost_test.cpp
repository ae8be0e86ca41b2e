// The Boost backend's own gcd and division, held against GMP's on random and
// adversarial operands, small and of about 100,000 digits.
#include "numbers/bignum_boost.hpp"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/numbers.hpp"

namespace alembra::values::detail::boost_backend {
namespace {

using test_support::random_bits;

// The same value in the other library, through its limbs.
mpz_class to_gmp(const integer& z) {
    std::vector<std::uint64_t> words;
    // The limbs hold only the magnitude, so the sign is taken off here and put back at the end.
    const integer m = boost::multiprecision::abs(z);
    boost::multiprecision::export_bits(m, std::back_inserter(words), 64, false);
    mpz_class out;
    // Both calls agree on 64-bit words, least significant first: false in export_bits and -1 here.
    // If one order changed alone, values of more than one word would arrive with their words
    // reversed.
    mpz_import(out.get_mpz_t(), words.size(), -1, sizeof(std::uint64_t), 0, 0, words.data());
    if (z.sign() < 0) out = -out;
    return out;
}

// The way back, with the same word size and order as to_gmp, so that a value survives the round
// trip.
integer from_gmp(const mpz_class& z) {
    // The extra word keeps the buffer from being empty for zero, whose mpz_size is 0; the resize
    // below then cuts it to the words mpz_export reports.
    std::vector<std::uint64_t> words(mpz_size(z.get_mpz_t()) + 1);
    std::size_t count = 0;
    mpz_export(words.data(), &count, -1, sizeof(std::uint64_t), 0, 0, z.get_mpz_t());
    words.resize(count);
    integer out;
    // Zero exports no words and leaves out at its initial 0.
    if (count > 0) boost::multiprecision::import_bits(out, words.begin(), words.end(), 64, false);
    // mpz_export ignores the sign, so it is restored from z.
    return sgn(z) < 0 ? integer(-out) : out;
}

// A number of about `bits` bits whose limbs lean towards the values that
// carries, borrows and quotient estimates go wrong at: all ones, zero, the
// top bit alone.
integer awkward(random_bits& bits_of, std::size_t bits) {
    const std::uint64_t special[] = {0, 1, UINT64_MAX, UINT64_MAX - 1, std::uint64_t{1} << 63};
    std::vector<std::uint64_t> words((bits + 63) / 64);
    for (std::uint64_t& w : words) {
        w = bits_of.below(3) == 0 ? special[bits_of.below(std::size(special))] : bits_of.next();
    }
    // Trims the top word to the requested length: for 100 bits there are two words, and a shift by
    // 28 leaves 36 bits in the upper one. At least one bit must be asked for, since back() needs a
    // word.
    if (bits % 64 != 0) words.back() >>= 64 - bits % 64;
    // The top word may have come out zero. Setting it to 1 keeps the word count and makes the
    // result nonzero, so it can serve as a divisor; the length may still fall short of the
    // request, down to 65 bits when 100 were asked for.
    if (words.back() == 0) words.back() = 1;
    integer out;
    boost::multiprecision::import_bits(out, words.begin(), words.end(), 64, false);
    return out;
}

// Unlike awkward, gives exactly the requested number of bits, which must be at least 1.
integer random_of(random_bits& bits_of, std::size_t bits) {
    std::vector<std::uint64_t> words((bits + 63) / 64);
    for (std::uint64_t& w : words) w = bits_of.next();
    if (bits % 64 != 0) words.back() >>= 64 - bits % 64;
    // Sets the highest bit asked for: with 100 bits, bit 35 of the second word, which is bit 99 of
    // the number.
    words.back() |= std::uint64_t{1} << ((bits - 1) % 64);
    integer out;
    boost::multiprecision::import_bits(out, words.begin(), words.end(), 64, false);
    return out;
}

// mpz_gcd never gives a negative result, so the backend's gcd must also drop the signs of its
// operands; with one operand zero, the answer is the other's magnitude.
void expect_gcd_as_gmp(const integer& a, const integer& b) {
    mpz_class expected;
    mpz_gcd(expected.get_mpz_t(), to_gmp(a).get_mpz_t(), to_gmp(b).get_mpz_t());
    EXPECT_TRUE(to_gmp(gcd(a, b)) == expected)
        << "operands of " << bit_length(a) << " and " << bit_length(b) << " bits";
}

// Division truncates towards zero and the remainder takes the numerator's sign: -7 by 2 gives -3
// and -1. The divisor must not be zero. Quotient and remainder are both compared, so an error in
// either one shows.
void expect_division_as_gmp(const integer& n, const integer& d) {
    mpz_class q, r;
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), to_gmp(n).get_mpz_t(), to_gmp(d).get_mpz_t());
    integer bq, br;
    divide(n, d, bq, br);
    EXPECT_TRUE(to_gmp(bq) == q && to_gmp(br) == r)
        << bit_length(n) << " bits by " << bit_length(d) << " bits, signs " << n.sign() << " "
        << d.sign();
}

mpz_class fibonacci(unsigned long k) {
    mpz_class f;
    mpz_fib_ui(f.get_mpz_t(), k);
    return f;
}

// The operands are built only when make is called, so the table itself holds no large numbers and
// a failure while building them falls under the case's name.
struct pair_case {
    const char* name;
    std::function<std::pair<integer, integer>()> make;
};

TEST(BoostBackendGcd, AdversarialPairsAgreeWithGmp) {
    // An integer rather than an int, so that the long shifts below are done in big arithmetic; two
    // << n is 2^(n+1). The lambdas capture it by reference, so it must outlive the table.
    const integer two = 2;
    // F(478497) has 100,000 digits; consecutive Fibonacci numbers take the
    // most Euclid steps for their size, every quotient 1.
    const pair_case cases[] = {
        {"consecutive Fibonacci, 100 digits",
         [] {
             return std::pair{from_gmp(fibonacci(480)), from_gmp(fibonacci(479))};
         }},
        {"consecutive Fibonacci, 100,000 digits",
         [] {
             return std::pair{from_gmp(fibonacci(478497)), from_gmp(fibonacci(478496))};
         }},
        {"Fibonacci two apart",
         [] {
             // The gcd of F(m) and F(n) is F(gcd(m, n)), here F(2) = 1.
             return std::pair{from_gmp(fibonacci(9002)), from_gmp(fibonacci(9000))};
         }},
        {"powers of two",
         [&] {
             return std::pair{integer(two << 5000), integer(two << 3000)};
         }},
        {"power of two and an odd number",
         [&] {
             return std::pair{integer(two << 4000), integer((two << 3900) + 1)};
         }},
        {"one side 1",
         [&] {
             return std::pair{integer((two << 9000) + 7), integer(1)};
         }},
        {"equal sides",
         [] {
             return std::pair{from_gmp(fibonacci(5000)), from_gmp(fibonacci(5000))};
         }},
        {"zero",
         [] {
             return std::pair{from_gmp(fibonacci(5000)), integer(0)};
         }},
        {"zero on the left",
         [] {
             return std::pair{integer(0), from_gmp(fibonacci(5000))};
         }},
        {"negatives",
         [] {
             // Neighbouring Fibonacci numbers are coprime, so the expected gcd is the shared
             // factor, a positive 12345.
             return std::pair{integer(-from_gmp(fibonacci(3001) * 12345)),
                              integer(-from_gmp(fibonacci(3000) * 12345))};
         }},
        {"a negative and a positive",
         [] {
             return std::pair{integer(-from_gmp(fibonacci(3001) * 3)),
                              from_gmp(fibonacci(2000) * 3)};
         }},
        {"one side a multiple of the other",
         [] {
             return std::pair{from_gmp(fibonacci(4000) * fibonacci(2000)),
                              from_gmp(fibonacci(2000))};
         }},
        {"a large common factor",
         [] {
             // g divides both products, so the Euclid steps must end at a value at least as long
             // as g instead of running down to a single word.
             const mpz_class g = fibonacci(20000) + 1;
             return std::pair{from_gmp(g * fibonacci(9001)), from_gmp(g * (fibonacci(9000) + 2))};
         }},
        {"quotient of thousands of bits",
         [&] {
             // The operands have 20,002 and 302 bits, so the very first quotient is about 19,700
             // bits long.
             return std::pair{integer((two << 20000) + 12345), integer((two << 300) + 99)};
         }},
        {"one side two words",
         [&] {
             return std::pair{integer((two << 50000) - 1), integer((two << 100) - 1)};
         }},
        {"both sides a word",
         [] {
             return std::pair{integer(UINT64_MAX), integer(UINT64_MAX - 2)};
         }},
        {"both sides two words",
         [&] {
             // 2^128 - 1 and 2^127 + 1 both fill their two words to the top bit; their gcd is 3.
             return std::pair{integer((two << 127) - 1), integer((two << 126) + 1)};
         }},
    };
    for (const pair_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [a, b] = c.make();
        // Each pair is tried in both orders, so the larger operand also comes second.
        expect_gcd_as_gmp(a, b);
        expect_gcd_as_gmp(b, a);
    }
}

TEST(BoostBackendGcd, RandomPairsAgreeWithGmp) {
    random_bits bits_of(21);
    for (int i = 0; i < 300; ++i) {
        // Lengths start at 65 bits, so the random operand always takes more than one word.
        const auto n = static_cast<std::size_t>(65 + bits_of.below(3000));
        const auto m = static_cast<std::size_t>(65 + bits_of.below(3000));
        const integer g = random_of(bits_of, 1 + bits_of.below(200));
        const bool shared = bits_of.below(2) == 0;
        integer a = random_of(bits_of, n), b = awkward(bits_of, m);
        // Unrelated random numbers mostly have a tiny gcd; multiplying both by g makes sure that
        // larger answers occur too.
        if (shared) {
            a *= g;
            b *= g;
        }
        expect_gcd_as_gmp(a, b);
    }
    // About 100,000 digits a side.
    for (int i = 0; i < 3; ++i) {
        const integer g = random_of(bits_of, 1000 + 20000 * static_cast<std::size_t>(i));
        expect_gcd_as_gmp(random_of(bits_of, 332193) * g, random_of(bits_of, 332000) * g);
    }
}

TEST(BoostBackendDivision, AgreesWithGmp) {
    random_bits bits_of(7);
    for (int i = 0; i < 2000; ++i) {
        const auto nbits = static_cast<std::size_t>(1 + bits_of.below(2000));
        // The divisor may be up to 64 bits longer than the numerator, so zero quotients occur
        // among the random cases.
        const auto dbits = static_cast<std::size_t>(1 + bits_of.below(nbits + 64));
        integer n = bits_of.below(2) ? awkward(bits_of, nbits) : random_of(bits_of, nbits);
        integer d = bits_of.below(2) ? awkward(bits_of, dbits) : random_of(bits_of, dbits);
        if (bits_of.below(4) == 0) n = -n;
        if (bits_of.below(4) == 0) d = -d;
        expect_division_as_gmp(n, d);
        // The quotient must be n and the remainder exactly 0; a quotient one too small would leave
        // a remainder of d's size.
        expect_division_as_gmp(n * d, d);  // exact
    }
    // Quotient limbs estimated one and two too large: a divisor with its top
    // bit alone, numerators just below its multiples.
    const integer two = 2;
    for (const integer& d :
         {integer(two << 127), integer((two << 191) + 1), integer((two << 255) - 1)}) {
        for (std::uint64_t k : {std::uint64_t{1}, std::uint64_t{3}, UINT64_MAX}) {
            // The quotient is k - 1 and the remainder d - 1, the largest possible; for k = 1 the
            // quotient is 0.
            expect_division_as_gmp(d * k - 1, d);
            // The product is shifted before 1 is taken off, so the quotient is k * 2^64 - 1, whose
            // lowest word is all ones.
            expect_division_as_gmp((d * k << 64) - 1, d);
            expect_division_as_gmp(d * d - 1, d);
        }
    }
    // 0 and numerators below the divisor.
    expect_division_as_gmp(0, two << 200);
    expect_division_as_gmp(two << 100, two << 200);
    // About 100,000 digits by about half of that.
    const integer big = random_of(bits_of, 332193), half = random_of(bits_of, 166000);
    expect_division_as_gmp(big, half);
    expect_division_as_gmp(big * half, half);
    // Long quotients by long divisors go in blocks of the divisor's length
    // less a bit: numerators at and around the blocks' edges, the remainder
    // at its largest, divisors with their top bit alone and all ones, and
    // many blocks.
    const std::size_t s = 8192 + 65;
    const integer one = 1;
    // s is 8257 bits, 129 whole words and one bit, so the first three divisors have a top word of
    // just 1.
    for (const integer& d : {integer(one << (s - 1)), integer((one << s) - 1),
                             integer((one << (s - 1)) + 1), random_of(bits_of, s + 1000)}) {
        const std::size_t k = bit_length(d) - 1;
        // Runs for 2 and 7 blocks only.
        for (std::size_t blocks = 2; blocks <= 7; blocks += 5) {
            // This numerator is exactly blocks * k one bits; the next is one bit longer and spills
            // into a further block.
            expect_division_as_gmp((one << (blocks * k)) - 1, d);
            expect_division_as_gmp(one << (blocks * k), d);
            expect_division_as_gmp((one << (blocks * k + 1)) - 1, d);
        }
        expect_division_as_gmp(d * d - 1, d);
        expect_division_as_gmp(d * d, d);
        // The quotient is -(d * d - 1) and the remainder -(d - 1), the largest magnitude with a
        // negative sign.
        expect_division_as_gmp(-(d * d * d - 1), d);
        // Nine blocks of random quotient with the largest remainder: dividing by -d negates the
        // quotient, while the remainder stays d - 1.
        expect_division_as_gmp(random_of(bits_of, 9 * k) * d + (d - 1), -d);
    }
}

}  // namespace
}  // namespace alembra::values::detail::boost_backend
