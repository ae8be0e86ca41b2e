// Reading, printing, contagion, comparison and rounding of numbers.
#include "numbers/number.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "numbers/number_ops.hpp"
#include "support/error.hpp"
#include "tests/support/numbers.hpp"

namespace alembra {

namespace values {
namespace {

using test_support::dbl;
using test_support::describe;
using test_support::random_bits;
using test_support::single;

// An integer of any size, from its decimal digits.
Number big(const std::string& digits) { return Number::from_decimal(digits).value(); }

// 2^k, exactly, for k of either sign.
Number two_to(int k) {
    if (k < 0) return Number::ratio(1, two_to(-k));
    Number result(1), base(2);
    for (; k > 0; k >>= 1) {
        if (k & 1) result = result * base;
        base = base * base;
    }
    return result;
}

// The exact value of a finite float.
template <class F>
Number exact_of(F f) {
    int e;
    const double m = std::frexp(static_cast<double>(f), &e);  // f == m * 2^e
    return Number(static_cast<std::int64_t>(std::ldexp(m, 53))) * two_to(e - 53);
}

struct read_case {
    const char* text;
    const char* expected;  // kind and printed form, or "nothing"
};

TEST(NumberReading, TokenForms) {
    const read_case cases[] = {
        {"36", "integer 36"},
        {"-4", "integer -4"},
        {"+7", "integer 7"},
        {"12.", "integer 12"},
        {"-12.", "integer -12"},
        {"3/4", "ratio 3/4"},
        {"4/2", "integer 2"},
        {"2/4", "ratio 1/2"},
        {"-6/4", "ratio -3/2"},
        {"0.5", "single 0.5"},
        {".5", "single 0.5"},
        {"-.5", "single -0.5"},
        {"273.15", "single 273.14999"},
        {"12.0", "single 12.0"},
        {"1e3", "single 1000.0"},
        {"5.e3", "single 5000.0"},
        {"2.5E-4", "single 2.5000001e-4"},
        {"4.8828125e-4", "single 4.8828125e-4"},
        {"1f2", "single 100.0"},
        {"1s2", "single 100.0"},
        {"1.5d0", "double 1.5d0"},
        {"1d3", "double 1000.0d0"},
        {"12d0", "double 12.0d0"},
        {"1L3", "double 1000.0d0"},
        {".5e1", "single 5.0"},
        {"99999999999999999999", "integer 99999999999999999999"},
        {"  7 apples", "integer 7"},
        {"12 kPa", "integer 12"},
        {"7)", "integer 7"},
        {"7,8", "integer 7"},
        {"\t42\n", "integer 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(read_number(c.text)), c.expected);
    }
}

TEST(NumberReading, NotNumbers) {
    const char* cases[] = {"",      "   ",   "1/0",   "+",    "-",     ".",   "..",
                           "(7)",   "12abc", "abc",   "1/-2", "1.5.",  "1e",  "1e+",
                           ".e3",   "e3",    "1/2/3", "/",    "1.2.3", "--1", "1e39",
                           "1d400", "1/2.0", "0x10",  "1..5"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(describe(read_number(c)), "nothing");
    }
}

// The one-pass reader of short tokens gives what the general reader gives,
// kind and bits, on generated tokens around its limits: up to 20 digits on
// each side (18 is its bound), decimals near 2^24 and ten places, zeros,
// signs, and every kind of character after the token.
TEST(NumberReading, CommonTokensAgreeWithTheGeneralPath) {
    random_bits bits(0x5EED0F7E57u);
    auto digits = [&bits](std::size_t most) {
        std::string d(bits.below(most + 1), '0');
        for (char& c : d) c = static_cast<char>('0' + bits.below(bits.below(4) == 0 ? 2 : 10));
        return d;
    };
    const char* const signs[] = {"", "", "-", "+"};
    const char* const middles[] = {"", ".", "/", ".", "..", "/-"};
    const char* const ends[] = {"", "", " kg", ")", "e3", "d0", "x", ".", ",", "\t1"};
    for (int i = 0; i < 200000; ++i) {
        std::string text = bits.below(8) == 0 ? " " : "";
        text += signs[bits.below(4)];
        const bool near_2_24 = bits.below(8) == 0;
        if (near_2_24) {  // 2^24 is 16777216: a decimal of 8 digits about it
            text += std::to_string(16777200 + bits.below(40));
            text.insert(text.size() - bits.below(9), ".");
        } else {
            text += digits(20);
            text += middles[bits.below(6)];
            text += digits(bits.below(2) == 0 ? 11 : 20);
        }
        text += ends[bits.below(10)];
        SCOPED_TRACE(text);
        const std::optional<Number> general = detail::read_number_in_general(text);
        const std::optional<Number> read = read_number(text);
        ASSERT_EQ(general.has_value(), read.has_value());
        if (general) {
            ASSERT_TRUE(identical(*general, *read)) << describe(read);
        }
    }
}

// A token may have up to max_number_digits digits, all counted; one more and
// it is no number, whatever its value.
TEST(NumberReading, DigitBound) {
    const std::size_t max = max_number_digits;
    auto zeros = [](std::size_t n) { return std::string(n, '0'); };
    struct bound_case {
        const char* form;
        std::string text;
        const char* expected;
    };
    const bound_case cases[] = {
        {"integer at the bound", zeros(max - 2) + "12", "integer 12"},
        {"integer past it", zeros(max - 1) + "12", "nothing"},
        {"negative integer at the bound", "-" + zeros(max - 1) + "7", "integer -7"},
        {"ratio at the bound", "1/" + zeros(max - 2) + "2", "ratio 1/2"},
        {"ratio past it", "1/" + zeros(max - 1) + "2", "nothing"},
        {"float at the bound", "5." + zeros(max - 1), "single 5.0"},
        {"float past it", "5." + zeros(max), "nothing"},
        {"exponent at the bound", "1e" + zeros(max - 2) + "3", "single 1000.0"},
        {"exponent past it", "1e" + zeros(max - 1) + "3", "nothing"},
        {"a count of digits past it after the token", "12 " + zeros(max + 1), "integer 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(describe(read_number(c.text)), c.expected);
    }
    EXPECT_EQ(describe(Number::from_decimal(zeros(max - 1) + "9")), "integer 9");
    EXPECT_EQ(describe(Number::from_decimal(zeros(max) + "9")), "nothing");
    EXPECT_EQ(describe(Number::from_decimal("+" + zeros(max - 1) + "9")), "integer 9");
    // Well inside the bound, a value of thousands of digits is kept exactly.
    const std::string nines(5000, '9');
    EXPECT_EQ(print_number(read_number(nines).value()), nines);
    EXPECT_EQ(print_number(read_number("-1/" + nines).value()), "-1/" + nines);
}

TEST(NumberConstruction, FromDecimalRatioAndPowersOfTen) {
    const read_case accepted[] = {
        {"0", "integer 0"},
        {"-0", "integer 0"},
        {"+42", "integer 42"},
        {"-007", "integer -7"},
        {"999999999999999999", "integer 999999999999999999"},
        {"-9223372036854775808", "integer -9223372036854775808"},
        {"340282366920938463463374607431768211456",
         "integer 340282366920938463463374607431768211456"},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(Number::from_decimal(c.text)), c.expected);
    }
    for (const char* text : {"", "+", "-", "1.5", "1/2", " 1", "1 ", "0x1", "--1", "1e3"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(describe(Number::from_decimal(text)), "nothing");
    }
    struct made_case {
        Number value;
        const char* expected;
    };
    const made_case made[] = {
        {Number::ratio(6, 4), "ratio 3/2"},
        {Number::ratio(4, -2), "integer -2"},
        {Number::ratio(-3, -9), "ratio 1/3"},
        {Number::ratio(big("340282366920938463463374607431768211456"), two_to(100)),
         "integer 268435456"},
        {Number::ratio(two_to(200), 6),
         "ratio 803469022129495137770981046170581301261101496891396417650688/3"},
        // Terms past 128 bits with a term of one word, 0 or 1 among them, and
        // with both terms that large.
        {Number::ratio(two_to(200) * Number(-3), 9),
         "ratio -1606938044258990275541962092341162602522202993782792835301376/3"},
        {Number::ratio(0, two_to(200)), "integer 0"},
        {Number::ratio(-1, two_to(200)),
         "ratio -1/1606938044258990275541962092341162602522202993782792835301376"},
        {Number::ratio(two_to(200), two_to(198) * Number(3)), "ratio 4/3"},
        {Number::ratio(two_to(200) * Number(3), two_to(130) * Number(9)),
         "ratio 1180591620717411303424/3"},
        {Number::power_of_ten(0), "integer 1"},
        {Number::power_of_ten(24), "integer 1000000000000000000000000"},
        {Number::power_of_ten(-24), "ratio 1/1000000000000000000000000"},
        {Number::power_of_ten(39), "integer 1000000000000000000000000000000000000000"},
        {Number::power_of_ten(-39), "ratio 1/1000000000000000000000000000000000000000"},
    };
    for (const auto& c : made) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(describe(c.value), c.expected);
    }
    EXPECT_EQ(print_number(Number::power_of_ten(3000)), "1" + std::string(3000, '0'));
    EXPECT_THROW(Number::ratio(big("123456789012345678901234567890"), 0), arithmetic_error);
    EXPECT_THROW(Number::power_of_ten(static_cast<int>(max_number_digits) + 1), arithmetic_error);
    EXPECT_THROW(Number::power_of_ten(-static_cast<int>(max_number_digits) - 1), arithmetic_error);
}

struct print_case {
    Number value;
    const char* printed;
};

TEST(NumberPrinting, PrintedForms) {
    const print_case cases[] = {
        {Number(3000), "3000"},
        {Number(-4), "-4"},
        {Number::ratio(3, 250), "3/250"},
        {Number::ratio(9, 2000000000000), "9/2000000000000"},
        {Number::ratio(-1, 2), "-1/2"},
        // Past 64 bits, up to 127 bits and beyond, where the big backend takes over.
        {big("-18446744073709551617"), "-18446744073709551617"},
        {big("10000000000000000000000000000"), "10000000000000000000000000000"},
        {big("170141183460469231731687303715884105727"), "170141183460469231731687303715884105727"},
        {big("170141183460469231731687303715884105728"), "170141183460469231731687303715884105728"},
        {Number::ratio(1, big("1000000000000000000000000")), "1/1000000000000000000000000"},
        {Number::ratio(big("-100000000000000000000000000007"), 10),
         "-100000000000000000000000000007/10"},
        {single(39.948f), "39.948002"},
        {single(0.89f), "0.88999999"},
        {single(1.00794f), "1.0079401"},
        {single(4.216f), "4.2160001"},
        {single(273.15f), "273.14999"},
        {single(8.3144722f), "8.3144722"},
        {single(26.981541f), "26.981541"},
        {single(162.5f), "162.5"},
        {single(120.0f), "120.0"},
        {single(0.0f), "0.0"},
        {single(-0.0f), "0.0"},
        {single(-2.5f), "-2.5"},
        {single(10000000.0f), "10000000.0"},
        {single(1e8f), "1.0e8"},
        {single(0.00048828125f), "4.8828125e-4"},
        {single(1.5e-7f), "1.5000001e-7"},
        // Every layout of a single's digits: around the point, padded with
        // zeros on either side, at the ends of the positional range, and a
        // subnormal (printed by the general conversion).
        {single(0.001f), "0.001"},
        {single(0.0015f), "0.0015"},
        {single(0.0625f), "0.0625"},
        {single(100.0f), "100.0"},
        {single(-1234.5f), "-1234.5"},
        {single(9999999.0f), "9999999.0"},
        {single(3.4028235e38f), "3.4028235e38"},
        {single(1e-20f), "9.9999997e-21"},
        {single(1e-40f), "9.9999461e-41"},
        {dbl(10.0), "10.0d0"},
        {dbl(0.5), "0.5d0"},
        {dbl(8.314472), "8.314472d0"},
        {dbl(10000000.0), "10000000.0d0"},
        {dbl(10000001.0), "1.0000001d7"},
        {dbl(-10000001.0), "-1.0000001d7"},
        {dbl(0.000001), "1.0d-6"},
        {dbl(1.1107651257113995e-16), "1.1107651257113995d-16"},
        {dbl(101.38830422897584), "101.38830422897584d0"},
        {dbl(0.1), "0.1d0"},
        {dbl(0.0), "0.0d0"},
        {dbl(1e300), "1.0d300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(print_number(c.value), c.printed);
    }
}

TEST(NumberPrinting, ExactValuesAsSingles) {
    const print_case cases[] = {
        {to_single(Number::ratio(1, 1000)), "0.001"},
        {to_single(Number::ratio(1, 10000)), "9.9999997e-5"},
        {to_single(Number::ratio(1, 2000)), "5.0000002e-4"},
        {to_single(Number(227)), "227.0"},
        {to_single(Number(3470)), "3470.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(print_number(c.value), c.printed);
    }
}

// Printing and reading back gives the same kind and the same bits.
TEST(NumberPrinting, RoundTrip) {
    const Number cases[] = {single(39.948f),
                            single(1e-30f),
                            single(3.4e38f),
                            single(1.0e-45f),
                            dbl(1.1107651257113995e-16),
                            dbl(-10000001.0),
                            dbl(2.2250738585072014e-308),
                            dbl(1.7976931348623157e308),
                            Number::ratio(-7, 3),
                            big("123456789012345678901234567890")};
    for (const auto& n : cases) {
        std::string printed = print_number(n);
        SCOPED_TRACE(printed);
        auto back = read_number(printed);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(identical(*back, n));
    }
}

// Integers of any size print as their digits and read back as themselves,
// at the sizes where the conversions split a number in parts and with runs
// of zeros where the parts meet.
TEST(NumberPrinting, BigIntegersAtEverySize) {
    for (std::size_t length :
         std::initializer_list<std::size_t>{19, 20, 1023, 1024, 1025, 2048, 2049, 4097, 30000}) {
        for (char middle : {'0', '9'}) {
            std::string digits = "7" + std::string(length - 2, middle) + "3";
            digits[length / 2] = '5';
            SCOPED_TRACE(std::to_string(length) + " digits, " + middle);
            const Number n = big(digits);
            EXPECT_EQ(print_number(n), digits);
            EXPECT_EQ(print_number(-n), "-" + digits);
            EXPECT_TRUE(identical(read_number(digits).value(), n));
        }
    }
    // 10^k - 1 and 10^k: all nines, then a one and all zeros; past 8,192
    // bits the halves are split by a reciprocal, whose estimate these put
    // at its edges.
    for (int k : {4096, 20000, 40960}) {
        SCOPED_TRACE(k);
        const Number p = Number::power_of_ten(k);
        const auto digits = static_cast<std::size_t>(k);
        EXPECT_EQ(print_number(p - 1), std::string(digits, '9'));
        EXPECT_EQ(print_number(p), "1" + std::string(digits, '0'));
        EXPECT_EQ(print_number(p * p - 1), std::string(2 * digits, '9'));
        EXPECT_EQ(print_number(Number::ratio(p + 1, p)),
                  "1" + std::string(digits - 1, '0') + "1/1" + std::string(digits, '0'));
    }
}

TEST(NumberArithmetic, Contagion) {
    struct op_case {
        Number result;
        const char* expected;
    };
    const op_case cases[] = {
        {Number(2) + Number(3), "integer 5"},
        {Number(6) / Number(4), "ratio 3/2"},
        {Number(4) / Number(2), "integer 2"},
        {Number(12) * Number::ratio(1, 1000), "ratio 3/250"},
        {Number::ratio(1, 2) + Number::ratio(1, 2), "integer 1"},
        {Number(1) + single(0.5f), "single 1.5"},
        {single(0.5f) + Number(1), "single 1.5"},
        {Number::ratio(1, 2) * single(3.0f), "single 1.5"},
        {Number(1) + dbl(0.5), "double 1.5d0"},
        {Number::ratio(1, 2) - dbl(0.25), "double 0.25d0"},
        {single(0.5f) + dbl(0.25), "double 0.75d0"},
        {dbl(0.25) * single(2.0f), "double 0.5d0"},
        // An integer meets a float as the nearest float of its kind.
        {Number(16777217) * single(1.0f), "single 1.6777216e7"},
        {dbl(0.5) * Number(INT64_MAX), "double 4.611686018427388d18"},
        {Number(0) * single(2.5f), "single 0.0"},
        {Number::ratio(3, 250) / single(2.0158801f), "single 0.005952735"},
        {Number(INT64_MAX) + Number(1), "integer 9223372036854775808"},
        {Number(INT64_MIN) / Number(-1), "integer 9223372036854775808"},
        {Number(INT64_MIN) - Number(1), "integer -9223372036854775809"},
        {big("9223372036854775808") - Number(1), "integer 9223372036854775807"},
        {-Number(INT64_MIN), "integer 9223372036854775808"},
        // Around the 127-bit limit of the terms held without the big backend.
        {big("170141183460469231731687303715884105727") + Number(1),
         "integer 170141183460469231731687303715884105728"},
        {big("-170141183460469231731687303715884105727") - Number(1),
         "integer -170141183460469231731687303715884105728"},
        {big("170141183460469231731687303715884105728") - Number(1),
         "integer 170141183460469231731687303715884105727"},
        {big("13043817825332782212") * big("13043817825332782212"),
         "integer 170141183460469231722567801800623612944"},
        {Number::ratio(5, big("1000000000000000000000000")) * big("1000000000000000000000000"),
         "integer 5"},
        {Number::ratio(1, big("10000000000000000000000000000000000000")) / Number(100),
         "ratio 1/1000000000000000000000000000000000000000"},
        {Number(std::uint64_t{18446744073709551615u}), "integer 18446744073709551615"},
        {abs(Number::ratio(-1, 2)), "ratio 1/2"},
        {abs(single(-2.0f)), "single 2.0"},
        {increment(Number::ratio(1, 2)), "ratio 3/2"},
        {decrement(dbl(1.5)), "double 0.5d0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(describe(c.result), c.expected);
    }
    EXPECT_EQ(big("9223372036854775807").to_int64(), INT64_MAX);
}

// A single-float operation is one binary32 operation on the operands as
// singles, never a double operation rounded afterwards.
TEST(NumberArithmetic, SingleArithmeticIsBinary32) {
    float a = 16777216.0f;  // 2^24
    Number sum = single(a) + Number(1);
    EXPECT_EQ(sum.single_value(), a);  // 2^24 + 1 rounds back to 2^24 in binary32
    float third = 1.0f / 3.0f;
    EXPECT_EQ((Number(1) / single(3.0f)).single_value(), third);
}

TEST(NumberArithmetic, Errors) {
    EXPECT_THROW(Number(1) / Number(0), arithmetic_error);
    EXPECT_THROW(Number::ratio(1, 2) / Number(0), arithmetic_error);
    EXPECT_THROW(single(1.0f) / Number(0), arithmetic_error);
    EXPECT_THROW(dbl(1.0) / dbl(0.0), arithmetic_error);
    EXPECT_THROW(single(3e38f) * single(10.0f), arithmetic_error);
    EXPECT_THROW(dbl(1e308) * Number(10), arithmetic_error);
    EXPECT_THROW(big("1" + std::string(40, '0')) * single(1.0f), arithmetic_error);
    EXPECT_THROW(Number::ratio(1, 0), arithmetic_error);
    EXPECT_THROW(Number::single_float(std::numeric_limits<float>::infinity()), arithmetic_error);
    EXPECT_THROW(Number::double_float(std::nan("")), arithmetic_error);
    EXPECT_THROW(to_single(dbl(1e39)), arithmetic_error);
    EXPECT_THROW(Number::ratio(single(1.0f), 2), type_error);
    EXPECT_THROW(Number::ratio(2, Number::ratio(1, 2)), type_error);
}

// Two floats of one kind, or a float with a 64-bit integer, are worked out
// by the operators in line; every pair gives what the general arithmetic
// gives: the same kind and bits, or the same error.
TEST(NumberArithmetic, InlineFloatPathAgreesWithTheGeneralPath) {
    using detail::number_ops;
    random_bits bits(0xC0FFEE1234567u);
    // Floats of every size, often small integers or ones near the top of the
    // range (overflow) and now and then zero (division by zero); integers of
    // every bit length, past 2^24 and 2^53 where floats lose them.
    auto make_float = [&bits]<class F>(F) -> Number {
        F f;
        switch (bits.below(4)) {
            case 0:
                f = static_cast<F>(static_cast<std::int64_t>(bits.below(2001)) - 1000);
                break;
            case 1:
                f = std::numeric_limits<F>::max() / static_cast<F>(1 + bits.below(4));
                break;
            default:
                do {
                    if constexpr (std::is_same_v<F, float>) {
                        const auto raw = static_cast<std::uint32_t>(bits.next());
                        std::memcpy(&f, &raw, sizeof f);
                    } else {
                        const std::uint64_t raw = bits.next();
                        std::memcpy(&f, &raw, sizeof f);
                    }
                } while (!std::isfinite(f));
        }
        if constexpr (std::is_same_v<F, float>) {
            return single(f);
        } else {
            return dbl(f);
        }
    };
    auto make_integer = [&bits]() -> Number {
        const auto length = static_cast<int>(bits.below(64));
        auto v = static_cast<std::int64_t>(bits.next() >> (63 - length) >> 1);
        if (bits.below(4) == 0 && length > 54) {
            // Just past halfway between two singles: rounded to a double
            // first, it would become the halfway point and round to even.
            v = static_cast<std::int64_t>((bits.next() | (std::uint64_t{1} << 63)) >> 1);
            v >>= 63 - length;
            const int drop = length - 24;  // the bits a single cannot hold
            v = (v >> drop << drop) | (std::int64_t{1} << (drop - 1)) | 1;
        }
        if (bits.below(2) != 0) v = -v;
        if (bits.below(50) == 0) v = bits.below(2) != 0 ? INT64_MIN : INT64_MAX;
        return Number(v);
    };
    auto make = [&](int k) {
        switch (k) {
            case 0:
                return make_float(0.0f);
            case 1:
                return make_float(0.0);
            default:
                return make_integer();
        }
    };
    // What an operation gives: the kind and printed value, with a float's
    // bits (a single's printed form may not tell two apart), or the error.
    auto outcome = [](auto&& operation) -> std::string {
        try {
            const Number result = operation();
            std::string text = describe(result);
            if (result.kind() == kind::single_float) {
                const float f = result.single_value();
                std::uint32_t raw;
                std::memcpy(&raw, &f, sizeof raw);
                text += " bits " + std::to_string(raw);
            } else if (result.kind() == kind::double_float) {
                const double d = result.double_value();
                std::uint64_t raw;
                std::memcpy(&raw, &d, sizeof raw);
                text += " bits " + std::to_string(raw);
            }
            return text;
        } catch (const arithmetic_error& e) {
            return std::string("arithmetic_error: ") + e.what();
        }
    };
    using op = number_ops::op;
    for (int i = 0; i < 20000; ++i) {
        // Every pair of kinds that the in-line path takes, and a single with
        // a double, which it leaves to the general path.
        const int ka = i % 3, kb = (i / 3) % 3;
        const Number a = make(ka), b = make(kb);
        SCOPED_TRACE(describe(a) + " and " + describe(b));
        EXPECT_EQ(outcome([&] { return a + b; }),
                  outcome([&] { return number_ops::arithmetic(op::add, a, b); }));
        EXPECT_EQ(outcome([&] { return a - b; }),
                  outcome([&] { return number_ops::arithmetic(op::sub, a, b); }));
        EXPECT_EQ(outcome([&] { return a * b; }),
                  outcome([&] { return number_ops::arithmetic(op::mul, a, b); }));
        EXPECT_EQ(outcome([&] { return a / b; }),
                  outcome([&] { return number_ops::arithmetic(op::div, a, b); }));
        if (HasFailure()) break;
    }
}

TEST(NumberArithmetic, ScalingByPowersOfTenAgreesWithTheProduct) {
    using detail::number_ops;
    random_bits bits(0x5CA1ED10u);
    // A term of up to 127 bits, often with factors 2 and 5 that cancel
    // against the power (or more of them than the power has).
    auto term = [&bits]() -> Number {
        Number t(static_cast<std::int64_t>(bits.next() >> (1 + bits.below(63))) + 1);
        t = t * Number::power_of_ten(static_cast<int>(bits.below(30)));
        t = t * two_to(static_cast<int>(bits.below(40)));
        // Now and then past 127 bits, where only the product can go.
        if (bits.below(4) == 0) t = t * big("170141183460469231731687303715884105727");
        return t;
    };
    auto make = [&]() -> Number {
        switch (bits.below(8)) {
            case 0:
                return single(static_cast<float>(bits.below(100000)) / 7.0f);
            case 1:
                return dbl(static_cast<double>(bits.below(100000)) / 7.0);
            case 2:
                return Number(0);
            case 3:
                return Number(bits.below(2) != 0 ? INT64_MIN : INT64_MAX);
            case 4:
                return term();
            default: {
                const Number r = Number::ratio(term(), term());
                return bits.below(2) != 0 ? -r : r;
            }
        }
    };
    for (int i = 0; i < 20000; ++i) {
        const Number n = make();
        const int exponent = static_cast<int>(bits.below(91)) - 45;
        SCOPED_TRACE(describe(n) + " by 10^" + std::to_string(exponent));
        // The kind, value and representation, or the error (a float past
        // its range).
        auto outcome = [](auto&& operation) -> std::string {
            try {
                const Number result = operation();
                return describe(result) + " held as " +
                       std::to_string(number_ops::of(result).index());
            } catch (const arithmetic_error& e) {
                return std::string("arithmetic_error: ") + e.what();
            }
        };
        ASSERT_EQ(outcome([&] { return scaled_by_power_of_ten(n, exponent); }),
                  outcome([&] { return n * Number::power_of_ten(exponent); }));
    }
}

TEST(NumberComparison, AcrossKinds) {
    EXPECT_TRUE(Number(0) == single(0.0f));
    EXPECT_TRUE(Number(0) == dbl(0.0));
    EXPECT_TRUE(Number(12) == single(12.0f));
    EXPECT_TRUE(Number::ratio(1, 2) == dbl(0.5));
    // 0.1 as a single is not exactly 1/10; comparison is exact.
    EXPECT_FALSE(single(0.1f) == Number::ratio(1, 10));
    EXPECT_TRUE(single(0.1f) > Number::ratio(1, 10));
    EXPECT_FALSE(single(0.1f) == dbl(0.1));
    EXPECT_TRUE(big("100000000000000000000") > dbl(1e19));
    EXPECT_TRUE(big("100000000000000000000") == dbl(1e20));
    EXPECT_TRUE(Number(-3) < Number::ratio(-5, 2));
    EXPECT_TRUE(single(-0.0f).is_zero());
    EXPECT_FALSE(Number::ratio(1, 1000).is_zero());
}

TEST(NumberComparison, IdentityOfKindAndValue) {
    EXPECT_TRUE(identical(single(18.01528f), single(18.01528f)));
    EXPECT_FALSE(identical(single(2.0f), Number(2)));
    EXPECT_FALSE(identical(single(2.0f), dbl(2.0)));
    EXPECT_FALSE(identical(Number(2), dbl(2.0)));
    EXPECT_TRUE(identical(Number::ratio(1, 2), Number::ratio(2, 4)));
    EXPECT_EQ(identity_hash(single(18.01528f)), identity_hash(single(18.01528f)));
    // Identical exact values hash alike however they were made, at every size.
    const std::pair<Number, Number> same[] = {
        {two_to(100), big("1267650600228229401496703205376")},
        {Number::power_of_ten(40), big("1" + std::string(40, '0'))},
        {-Number::power_of_ten(40), big("-1" + std::string(40, '0'))},
        {Number::ratio(3, two_to(70)), Number::ratio(6, two_to(71))},
        {Number::ratio(3, two_to(700)), two_to(-700) * 3},
    };
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(print_number(a));
        EXPECT_TRUE(identical(a, b));
        EXPECT_EQ(identity_hash(a), identity_hash(b));
    }
}

std::uint64_t bits_of(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Conversion of exact values rounds to nearest, ties to even, whatever their
// size: the halfway cases are where truncating conversions go wrong.
TEST(NumberConversion, RoundsToNearestEven) {
    const Number two53 = two_to(53);
    struct double_case {
        Number exact;
        double expected;
    };
    const double_case doubles[] = {
        {two53 + 1, 9007199254740992.0},  // tie, to even (down)
        {two53 + 3, 9007199254740996.0},  // tie, to even (up)
        {two_to(153) + two_to(100) + 1, std::ldexp(9007199254740994.0, 100)},
        {Number::ratio(1, 3), 1.0 / 3.0},
        {Number::ratio(2, 3), 2.0 / 3.0},
        {two_to(-1074), 4.9406564584124654e-324},
        {two_to(-1075), 0.0},  // tie with zero, to even
        {3 * two_to(-1076), 4.9406564584124654e-324},
        {two_to(-1000) / 10, 0x1p-1000 / 10},
        // Terms past 64 bits and within 127, rounded without the big backend.
        {Number::ratio(two_to(53) + 1, two_to(70)), 0x1p-17},                // tie, to even (down)
        {Number::ratio(two_to(53) + 3, two_to(70)), 0x1.0000000000002p-17},  // tie, up
        {Number::ratio(1, two_to(127) - 1), 0x1p-127},
        {Number::ratio(two_to(126) - 1, 3), 0x1.5555555555555p+124},
    };
    for (const auto& c : doubles) {
        SCOPED_TRACE(print_number(c.exact));
        EXPECT_EQ(bits_of(to_float64(c.exact)), bits_of(c.expected));
    }
    struct single_case {
        Number exact;
        float expected;
    };
    const single_case singles[] = {
        {Number(16777217), 16777216.0f},
        {Number(16777219), 16777220.0f},
        {big("340282356779733661637539395458142568447"), 3.40282347e38f},
        {Number::ratio(1, 10), 0.1f},
        {Number::ratio(1, 3), 1.0f / 3.0f},
        {two_to(-149), 1.4e-45f},
        {two_to(-150), 0.0f},
        {Number::ratio(1, big("1000000000000000000000000000000000000000000000000000")), 0.0f},
        {Number::ratio(-1, 10000), -1.0e-4f},
        // Ties and near-ties of ratios whose terms a double holds exactly.
        {Number::ratio(16777217, 2), 8388608.0f},
        {Number::ratio(16777219, 2), 8388610.0f},
        {Number::ratio((std::int64_t{16777217} << 28) + 1, std::int64_t{1} << 29), 8388609.0f},
        {Number::ratio((std::int64_t{16777217} << 28) - 1, std::int64_t{1} << 29), 8388608.0f},
        {Number::ratio(-((std::int64_t{1} << 53) - 1), 3), -3002399841058816.0f},
        // Terms past 64 bits and within 127: ties, a subnormal, the largest.
        {Number::ratio(16777217, two_to(70)), 0x1p-46f},
        {Number::ratio(16777219, two_to(70)), 0x1.000004p-46f},
        {Number::ratio(-1, two_to(127) - 1), -0x1p-127f},
        {Number::ratio(3, two_to(127) - 1), 0x1.8p-126f},
        {two_to(127) - 1, 0x1p127f},
    };
    for (const auto& c : singles) {
        SCOPED_TRACE(print_number(c.exact));
        EXPECT_EQ(bits_of(to_float32(c.exact)), bits_of(c.expected));
    }
    // Halfway between the largest single and 2^128 rounds to even, past the range.
    EXPECT_THROW(to_float32(big("340282356779733661637539395458142568448")), arithmetic_error);
    EXPECT_THROW(to_float64(two_to(1024)), arithmetic_error);
}

}  // namespace
}  // namespace values

namespace values {
namespace {

// The float nearest an exact ratio, checked against its neighbours in exact
// arithmetic, for ratios whose terms fill 64 bits (held in machine integers) and for
// larger ones: ties go to the even neighbour.
template <class F>
void expect_nearest(const Number& exact, F result) {
    const Number r = exact_of(result);
    const Number up = exact_of(std::nextafter(result, std::numeric_limits<F>::max()));
    const Number down = exact_of(std::nextafter(result, -std::numeric_limits<F>::max()));
    const Number here = abs(exact - r);
    EXPECT_LE(here, abs(exact - up));
    EXPECT_LE(here, abs(exact - down));
    if (here == abs(exact - up) || here == abs(exact - down)) {
        EXPECT_EQ(bits_of(result) & 1, 0u) << "a tie must round to even";
    }
}

// The conversions that say whether a value fits give what to_float32 and
// to_float64 give when it does, and nothing where those raise.
TEST(NumberConversion, NearestFloatSaysWhetherTheValueFits) {
    struct fit_case {
        Number n;
        bool fits_single;
        bool fits_double;
    };
    const fit_case cases[] = {
        {Number(3), true, true},
        {Number::ratio(1, 3), true, true},
        {big("1" + std::string(38, '0')), true, true},
        {big("1" + std::string(39, '0')), false, true},
        {Number::ratio(big("1" + std::string(60, '0')), 7), false, true},
        {Number::ratio(1, big("1" + std::string(400, '0'))), true, true},  // to zero
        {big("1" + std::string(309, '0')), false, false},
        {dbl(1e39), false, true},
        {dbl(-3e38), true, true},
        {single(3e38f), true, true},
        {two_to(127) - 1, true, true},
    };
    for (const fit_case& c : cases) {
        SCOPED_TRACE(describe(c.n));
        const std::optional<float> f = nearest_float32(c.n);
        const std::optional<double> d = nearest_float64(c.n);
        ASSERT_EQ(f.has_value(), c.fits_single);
        ASSERT_EQ(d.has_value(), c.fits_double);
        if (f) {
            EXPECT_EQ(bits_of(*f), bits_of(to_float32(c.n)));
        } else {
            EXPECT_THROW(to_float32(c.n), arithmetic_error);
        }
        if (d) {
            EXPECT_EQ(bits_of(*d), bits_of(to_float64(c.n)));
        } else {
            EXPECT_THROW(to_float64(c.n), arithmetic_error);
        }
    }
}

TEST(NumberConversion, RatiosRoundToNearestOverRandomTerms) {
    random_bits bits(0x9E3779B97F4A7C15u);
    auto next = [&bits] { return bits.next(); };
    for (int i = 0; i < 3000; ++i) {
        int bits_num = 1 + static_cast<int>(next() % 63),
            bits_den = 1 + static_cast<int>(next() % 63);
        std::int64_t num = static_cast<std::int64_t>(next() >> (64 - bits_num));
        std::int64_t den = static_cast<std::int64_t>(next() >> (64 - bits_den));
        if (den == 0) den = 7;
        if (i % 2) num = -num;
        Number big_num(num), big_den(den);
        if (i % 3 == 0) big_num = big_num * big("1000000000000000");  // past 64 bits
        if (i % 5 == 0) big_den = big_den * big("1000000000000000000000");
        if (i % 7 == 0 && i % 3 != 0) {  // now and then past 127 bits, within range
            big_num = big_num * two_to(70);
            big_den = big_den * two_to(40) + 1;
        }
        Number n = Number::ratio(big_num, big_den);
        SCOPED_TRACE(print_number(n));
        expect_nearest(n, to_float64(n));
        expect_nearest(n, to_float32(n));
    }
}

TEST(NumberConversion, WideRatiosRoundToNearest) {
    // Terms of every bit length up to 127, so that the quotient is anywhere
    // from 2^-127 (a single's subnormals) to 2^127.
    using detail::uint128;
    random_bits bits(0xB16B00B5u);
    auto term = [&bits]() -> Number {
        const uint128 raw = (uint128(bits.next()) << 64) | bits.next();
        uint128 t = raw >> (1 + bits.below(127));
        if (t == 0) t = 1;
        return Number(static_cast<std::uint64_t>(t >> 64)) * two_to(64) +
               Number(static_cast<std::uint64_t>(t));
    };
    for (int i = 0; i < 5000; ++i) {
        const Number n = Number::ratio(bits.below(2) != 0 ? term() : -term(), term());
        SCOPED_TRACE(print_number(n));
        expect_nearest(n, to_float32(n));
        expect_nearest(n, to_float64(n));
        if (HasFailure()) break;
    }
}

TEST(NumberArithmetic, SmallAndLargeRatiosAgree) {
    // The same sums and products with terms that fit 64 bits, with terms that
    // fit 128 bits and with terms that need the big backend give the same
    // exact results.
    const Number scales[] = {two_to(64), two_to(130)};
    const Number cases[] = {Number::ratio(3, 250), Number::ratio(-7, 9), Number(5),
                            Number::ratio(INT64_MAX, 3), Number(INT64_MIN)};
    for (const Number& big : scales) {
        for (const Number& a : cases) {
            for (const Number& b : cases) {
                SCOPED_TRACE(print_number(a) + " and " + print_number(b) + " scaled by " +
                             print_number(big));
                EXPECT_EQ(print_number(a + b), print_number((a * big + b * big) / big));
                EXPECT_EQ(print_number(a * b), print_number((a * big) * (b * big) / big / big));
                EXPECT_EQ(print_number(a / b), print_number((a * big) / (b * big)));
                EXPECT_EQ(print_number(a - b), print_number((a * big - b * big) / big));
                EXPECT_EQ(a < b, a * big < b * big);
                EXPECT_EQ(a == b, a / big == b / big);
            }
        }
    }
}

TEST(NumberArithmetic, ProductsOfLargeRatiosAreInLowestTerms) {
    // A product or quotient of ratios in lowest terms cancels what each
    // numerator shares with the other's denominator: the result must be the
    // one that reducing the products of the four terms gives.
    random_bits bits(5);
    // num/den read from its text, which reduces it in one place of its own.
    auto read_ratio = [](const Number& num, const Number& den) {
        const Number zero(0);
        const bool negative = (num < zero) != (den < zero);
        return read_number((negative ? "-" : "") + print_number(num < zero ? -num : num) + "/" +
                           print_number(den < zero ? -den : den))
            .value();
    };
    auto term = [&](int words) {  // a positive integer of about 64 * words bits
        Number t(1 + bits.below(1000));
        for (int i = 0; i < words; ++i) t = t * two_to(64) + Number(bits.next());
        return t;
    };
    for (int i = 0; i < 60; ++i) {
        const int words = 1 + static_cast<int>(bits.below(40));
        const Number g = term(1 + static_cast<int>(bits.below(20))), h = term(1);
        // a shares g with d and c shares h with b, some of the time.
        Number a = term(words), b = term(words), c = term(static_cast<int>(bits.below(3))),
               d = term(words);
        if (bits.below(2)) {
            a = a * g;
            d = d * g;
        }
        if (bits.below(2)) {
            c = c * h;
            b = b * h;
        }
        if (bits.below(3) == 0) a = -a;
        if (bits.below(3) == 0) d = -d;
        if (i % 10 == 0) a = Number(0);
        if (i % 10 == 1) d = Number(1);  // a ratio times an integer
        if (i % 10 == 2) c = b * d;      // a product that is an integer
        const Number x = Number::ratio(a, b), y = Number::ratio(c, d);
        SCOPED_TRACE(i);
        const Number product = x * y, expected_product = read_ratio(a * c, b * d);
        EXPECT_EQ(product.kind(), expected_product.kind());
        EXPECT_EQ(print_number(product), print_number(expected_product));
        if (!(a == Number(0))) {
            const Number quotient = y / x, expected_quotient = read_ratio(c * b, d * a);
            EXPECT_EQ(quotient.kind(), expected_quotient.kind());
            EXPECT_EQ(print_number(quotient), print_number(expected_quotient));
        }
    }
}

}  // namespace
}  // namespace values

namespace values {
namespace {

// The significant digits and decimal exponent of a printed float.
std::pair<std::string, int> digits_of_printed(std::string printed) {
    if (!printed.empty() && printed[0] == '-') printed.erase(0, 1);
    std::size_t marker = printed.find_first_of("ed");
    int exponent = 0;
    std::string mantissa = printed;
    if (marker != std::string::npos) {
        exponent = std::stoi(printed.substr(marker + 1));
        mantissa = printed.substr(0, marker);
    }
    std::size_t point = mantissa.find('.');
    std::string digits = mantissa.substr(0, point) + mantissa.substr(point + 1);
    int first_exponent = static_cast<int>(point) - 1 + exponent;
    std::size_t lead = digits.find_first_not_of('0');
    first_exponent -= static_cast<int>(lead);
    digits.erase(0, lead);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return {digits, first_exponent};
}

// Single floats print the eight significant digits of their exact value,
// as a correctly rounded decimal conversion gives them, across the range.
TEST(NumberPrinting, SingleDigitsMatchCorrectRounding) {
    // Random bits across the range; then small odd multiples of powers of
    // two, whose decimal digits end in 5 and are now and then exactly half
    // way at the eighth digit (2^-12 is 0.000244140625).
    std::vector<float> floats;
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &state, sizeof f);
        floats.push_back(f);
    }
    for (int m = 1; m < 4096; m += 2) {
        for (int e = -60; e <= 60; ++e) floats.push_back(std::ldexp(static_cast<float>(m), e));
    }
    // Every float on either side of each power of ten around the usual
    // magnitudes (where the digits may round up to the next power), and a
    // run from 2^20 up, where a quarter or three quarters is exactly half
    // way at the eighth digit.
    for (float power = 1e-4f; power <= 1e9f; power *= 10) {
        float below = power, above = power;
        for (int k = 0; k < 2000; ++k) {
            floats.push_back(below = std::nextafter(below, 0.0f));
            floats.push_back(above = std::nextafter(above, 2e9f));
        }
    }
    for (float f = 1048576.0f; f < 1048576.0f + 4096; f = std::nextafter(f, 2e9f)) {
        floats.push_back(f);
    }
    for (float f : floats) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        if (!std::isfinite(f) || f == 0.0f) continue;
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific, 7);
        std::string reference(buf, end);
        std::string printed = print_number(Number::single_float(f));
        auto expected = digits_of_printed(reference);
        auto got = digits_of_printed(printed);
        if (expected != got) {
            ADD_FAILURE() << "bits " << bits << ": printed " << printed << ", expected "
                          << reference;
            break;
        }
    }
}

}  // namespace
}  // namespace values

namespace values {
namespace {

// What read_number must give for a float text, by the standard library's
// correctly rounded reading: the text's kind and bits, or nothing when the
// value is past the range or a nonzero value rounds to zero.
template <class F>
std::string reference_reading(const std::string& text) {
    std::string standard = text;
    std::size_t marker = standard.find_first_of("ed");
    if (marker != std::string::npos) standard[marker] = 'e';
    F value{};
    const char* end = standard.data() + standard.size();
    auto [stop, ec] = std::from_chars(standard.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || stop != end) return "nothing";
    if (value == F(0)) value = F(0);  // "-0.0" is read as zero
    if constexpr (std::is_same_v<F, float>) {
        return describe(Number::single_float(value));
    } else {
        return describe(Number::double_float(value));
    }
}

// The texts at which reading a float is hardest: the exact decimal value of
// the point halfway between a float and the next (a tie), and texts just above
// and just below it, both close and past the 800th significant digit.
template <class F>
std::vector<std::string> halfway_texts(F f, char marker) {
    const F next = std::nextafter(f, std::numeric_limits<F>::infinity());
    if (!std::isfinite(next)) return {};
    // Every float is a multiple of 2^-1074, so times 10^1080 the halfway
    // point is an integer.
    constexpr int scale = 1080;
    const Number mid = (exact_of(f) + exact_of(next)) / 2;
    const std::string digits = print_number(mid * Number::power_of_ten(scale));
    auto text = [marker](const std::string& d, int exponent) {
        return d + marker + std::to_string(exponent);
    };
    const Number far = Number::power_of_ten(900);
    return {
        text(digits, -scale),
        text(digits + "1", -scale - 1),
        text(print_number(mid * Number::power_of_ten(scale + 1) - 1), -scale - 1),
        text(digits + std::string(900, '0') + "1", -scale - 901),
        text(print_number(mid * Number::power_of_ten(scale) * far - 1), -scale - 900),
        text(digits + std::string(900, '0'), -scale - 900),
    };
}

#if defined(__cpp_lib_to_chars)
// The printed digits and the reading of floats, on whichever path the number
// layer was built with, agree with the standard library's conversions: these
// tests hold the portable path to them.
TEST(NumberFloatTexts, DoubleDigitsAreTheShortest) {
    random_bits bits(0x2545F4914F6CDD1Du);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t state = bits.next();
        double d;
        std::memcpy(&d, &state, sizeof d);
        if (!std::isfinite(d) || d == 0.0) continue;
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
        std::string reference(buf, end);
        std::string printed = print_number(Number::double_float(d));
        if (digits_of_printed(reference) != digits_of_printed(printed)) {
            ADD_FAILURE() << "bits " << state << ": printed " << printed << ", expected "
                          << reference;
            break;
        }
    }
}

TEST(NumberFloatTexts, ReadingEdges) {
    const char* cases[] = {
        "7e-46",
        "7.1e-46",
        "1e-45",
        "1.17549435e-38",
        "3.4028235e38",
        "3.40282357e38",
        "3.4028235677973366e38",
        "1e-50",
        "0e999",
        "0.0000e-99999999999999",
        "2.4703282292062327d-324",
        "2.4703282292062328d-324",
        "5d-324",
        "1.7976931348623157d308",
        "1.7976931348623158d308",
        "1.797693134862315807d308",
        "1d309",
        "1d-400",
        "-0.0",
        "-0d0",
        "123456789012345678901234567890e-20",
        "0.000000000000000000000000000000000000000000001e1",
        "1e99999999999999999999",
        "4.9406564584124654d-324",
        "2.2250738585072011d-308",
        "2.2250738585072012d-308",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const bool is_double = std::string(c).find('d') != std::string::npos;
        EXPECT_EQ(describe(read_number(c)),
                  is_double ? reference_reading<double>(c) : reference_reading<float>(c));
    }
    // A tie just past the largest single rounds to even: past the range.
    for (const std::string& text : halfway_texts(std::numeric_limits<float>::max() * 0.5f, 'e')) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(describe(read_number(text)), reference_reading<float>(text));
    }
}

template <class F>
void expect_halfway_texts_read_alike(std::uint64_t seed, char marker, int count) {
    random_bits generator(seed);
    for (int i = 0; i < count; ++i) {
        const std::uint64_t state = generator.next();
        F f;
        if constexpr (std::is_same_v<F, float>) {
            auto bits = static_cast<std::uint32_t>(state >> 33);  // positive
            std::memcpy(&f, &bits, sizeof f);
        } else {
            std::uint64_t bits = state >> 1;
            std::memcpy(&f, &bits, sizeof f);
        }
        if (!std::isfinite(f)) continue;
        for (const std::string& text : halfway_texts(f, marker)) {
            const std::string expected = reference_reading<F>(text);
            const std::string got = describe(read_number(text));
            if (got != expected) {
                ADD_FAILURE() << text << ": read " << got << ", expected " << expected;
                return;
            }
        }
    }
}

TEST(NumberFloatTexts, HalfwayPointsReadAsCorrectlyRounded) {
    expect_halfway_texts_read_alike<float>(0x9E3779B97F4A7C15u, 'e', 300);
    expect_halfway_texts_read_alike<double>(0xD1B54A32D192ED03u, 'd', 300);
}

TEST(NumberFloatTexts, ShortTextsReadAsCorrectlyRounded) {
    random_bits bits(88172645463325252u);
    auto next = [&bits](std::uint64_t bound) { return bits.below(bound); };
    for (int i = 0; i < 20000; ++i) {
        const bool is_double = i % 2 == 1;
        std::string text = next(2) ? "-" : "";
        const std::size_t length = 1 + next(25);
        const std::size_t point = next(length + 1);
        for (std::size_t j = 0; j < length; ++j) {
            if (j == point) text += '.';
            text += static_cast<char>('0' + next(10));
        }
        if (point == length) text += ".0";
        const int range = is_double ? 680 : 100;
        text += is_double ? 'd' : 'e';
        text += std::to_string(static_cast<int>(next(static_cast<std::uint64_t>(range))) -
                               range / 2 - static_cast<int>(point));
        const std::string expected =
            is_double ? reference_reading<double>(text) : reference_reading<float>(text);
        const std::string got = describe(read_number(text));
        if (got != expected) {
            ADD_FAILURE() << text << ": read " << got << ", expected " << expected;
            break;
        }
    }
}
#endif

// Numbers in use on several threads at once give what they give on one: the
// number layer keeps no storage of its own between calls.
TEST(NumberThreads, ConcurrentUseGivesTheSameResults) {
    auto work = [](int seed) {
        std::string out;
        for (int i = 1; i <= 200; ++i) {
            const Number big_ratio =
                Number::ratio(two_to(100 + i) + seed, Number(3) * two_to(i) + 1);
            out += print_number(to_double(big_ratio)) + ' ' + print_number(to_single(big_ratio));
            out += ' ' + print_number(big_ratio * big_ratio - Number::power_of_ten(40 + i));
            out += ' ' +
                   print_number(
                       read_number(std::to_string(i) + ".125e-" + std::to_string(i % 40)).value());
            out +=
                ' ' + print_number(
                          read_number(std::to_string(i) + "d-" + std::to_string(100 + i)).value());
            out += '\n';
        }
        return out;
    };
    constexpr int thread_count = 4;
    std::vector<std::string> expected, got(thread_count);
    for (int t = 0; t < thread_count; ++t) expected.push_back(work(t));
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&got, &work, t] { got[static_cast<std::size_t>(t)] = work(t); });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < thread_count; ++t) {
        EXPECT_EQ(got[static_cast<std::size_t>(t)], expected[static_cast<std::size_t>(t)]);
    }
}

}  // namespace
}  // namespace values
}  // namespace alembra
