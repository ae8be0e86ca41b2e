// Tests of the secant solver and the gas-law residuals: roots, iteration and
// call counts, the limits, the cases with no root, and the exact doubles the
// residuals produce.
#include "gas/rootsolve.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numbers/number.hpp"
#include "support/error.hpp"
#include "tests/support/numbers.hpp"

namespace alembra {

namespace {

using rootsolve::residual_function;
using rootsolve::secant_options;
using values::Number;

using test_support::dbl;
using test_support::random_bits;
using test_support::same_number;
using test_support::single;

// Wraps f so that every call is counted.
residual_function counted(residual_function f, int& calls) {
    return [f = std::move(f), &calls](const Number& x) {
        ++calls;
        return f(x);
    };
}

// 1 x 8.314472d0 x T - x V for one mole at 273.15 K in 22.4 L, the single
// floats widened to double by the arithmetic.
Number ideal_gas_at_stp(const Number& x) {
    return Number(1) * dbl(8.314472) * single(273.15f) - x * single(22.4f);
}

TEST(RootsolveDefaults, AccuracyKeepsItsBitPattern) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(rootsolve::default_accuracy),
              std::uint64_t{0x3CD4028000000001});
    const Number accuracy = secant_options{}.accuracy;
    EXPECT_TRUE(same_number(dbl(rootsolve::default_accuracy), accuracy));
    EXPECT_EQ(values::print_number(accuracy), "1.1107651257113995d-15");
    EXPECT_NE(accuracy, dbl(10.0 * 0x1p-53));
    EXPECT_EQ(secant_options{}.maximum_number_of_iterations, 50);
}

TEST(RootsolveDefaults, StartsFromTheAsymmetricBracket) {
    std::vector<std::string> arguments;
    rootsolve::rootsolve([&arguments](const Number& x) {
        arguments.push_back(values::print_number(x));
        return Number(200) - Number(4) * x;
    });
    const std::vector<std::string> expected = {"-1.0000001d7", "10000000.0d0", "-0.5d0", "50.0d0"};
    EXPECT_EQ(arguments, expected);
}

struct solve_case {
    const char* name;
    residual_function f;
    std::optional<Number> a, b;
    secant_options options;
    std::optional<Number> root;
    int iterations;
    int calls;
};

TEST(RootsolveSecantMethod, FindsRootsAndCountsIterations) {
    const auto square_minus_two = [](const Number& x) { return x * x - Number(2); };
    const std::optional<Number> none;  // a and b both absent: run rootsolve
    // clang-format off
    const std::vector<solve_case> cases = {
        {"first estimate exact", [](const Number& x) { return Number(200) - Number(4) * x; },
         none, none, {}, dbl(50.0), 1, 4},
        {"root beyond the bracket", [](const Number& x) { return x - Number(50000000); },
         none, none, {}, dbl(50000000.0), 1, 4},
        {"ideal gas needs a second step", ideal_gas_at_stp,
         none, none, {}, dbl(101.38830422897584), 2, 6},
        {"stops on accuracy", square_minus_two,
         dbl(0.0), dbl(10.0), {}, dbl(1.414213562373095), 13, 28},
        {"coarser accuracy stops sooner", square_minus_two,
         dbl(0.0), dbl(10.0), {.accuracy = dbl(1e-3)}, dbl(1.4142135623730796), 10, 22},
        // The first midpoint -1 is the root: both ends move to it, the
        // estimate then replaces a, and the next secant lands on -1.
        {"root at the midpoint moves both ends",
         [](const Number& x) { return x * x * x + x * x + x + Number(1); },
         dbl(-3.0), dbl(1.0), {}, dbl(-1.0), 2, 6},
        // The first step's |d| / (|m| + |x|) is exactly 0.923076923076923.
        {"step equal to the accuracy goes on", square_minus_two,
         dbl(0.0), dbl(10.0), {.accuracy = dbl(0.923076923076923)}, dbl(0.5769230769230771), 2, 6},
        {"stop in the last allowed iteration", square_minus_two,
         dbl(0.0), dbl(10.0), {.maximum_number_of_iterations = 13}, dbl(1.414213562373095), 13, 28},
        {"limit runs out with the last estimate", square_minus_two,
         dbl(0.0), dbl(10.0), {.maximum_number_of_iterations = 3}, dbl(1.1016949152542375), 3, 8},
        {"default limit runs out", square_minus_two,
         none, none, {}, dbl(857.7834920008397), 50, 102},
        {"limit zero takes no step", square_minus_two,
         dbl(0.0), dbl(10.0), {.maximum_number_of_iterations = 0}, none, 0, 2},
    };
    // clang-format on
    for (const solve_case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        const residual_function f = counted(c.f, calls);
        const rootsolve::secant_result result =
            c.a ? rootsolve::secant_method(f, *c.a, *c.b, c.options) : rootsolve::rootsolve(f);
        EXPECT_TRUE(same_number(c.root, result.estimate));
        EXPECT_EQ(result.iterations, c.iterations);
        EXPECT_EQ(calls, c.calls);
    }
}

struct no_root_case {
    const char* name;
    residual_function f;
    Number a, b;
    int iterations;
};

TEST(RootsolveSecantMethod, ReportsNoRootWithoutThrowing) {
    const std::vector<no_root_case> cases = {
        {"zero multiplies the unknown", rootsolve::boyle({.p1 = 100, .v1 = 2, .v2 = 0}),
         dbl(rootsolve::rootsolve_lower_start), dbl(rootsolve::rootsolve_upper_start), 0},
        {"exact constant residual", [](const Number&) { return Number(7); }, dbl(-1.0), dbl(1.0),
         0},
        {"ends coincide", [](const Number& x) { return x - Number(1); }, dbl(2.0), dbl(2.0), 0},
        // f(-2) = -2, f(2) = 2, so the estimate is the midpoint 0, where f is 4.
        {"midpoint and estimate both zero", [](const Number& x) { return x + Number(4) - x * x; },
         dbl(-2.0), dbl(2.0), 0},
        {"residual overflows", [](const Number& x) { return x * dbl(1e302); },
         dbl(rootsolve::rootsolve_lower_start), dbl(rootsolve::rootsolve_upper_start), 0},
        // f stays finite, but fm x fa in the sign test does not.
        {"sign test overflows", [](const Number& x) { return x * x * x * dbl(1e150) - dbl(1e150); },
         dbl(rootsolve::rootsolve_lower_start), dbl(rootsolve::rootsolve_upper_start), 0},
        // After one step the bracket is -9 to 1 with the residual 4 at both
        // ends, so the second slope is zero.
        {"flat after the first step",
         [](const Number& x) { return x < Number(1) ? Number(4) : Number(4) + x - Number(1); },
         dbl(-1.0), dbl(3.0), 1},
    };
    for (const no_root_case& c : cases) {
        SCOPED_TRACE(c.name);
        rootsolve::secant_result result;
        EXPECT_NO_THROW(result = rootsolve::secant_method(c.f, c.a, c.b));
        EXPECT_TRUE(same_number(std::nullopt, result.estimate));
        EXPECT_EQ(result.iterations, c.iterations);
    }
}

TEST(RootsolveSecantMethod, PassesOnErrorsThatAreNotArithmetic) {
    const residual_function f = [](const Number&) -> Number {
        values::raise<values::type_error>("not a number");
    };
    EXPECT_THROW(rootsolve::rootsolve(f), values::type_error);
}

struct gas_case {
    const char* name;
    residual_function f;
    Number root;
};

TEST(RootsolveGasLaws, SolveForTheAbsentQuantity) {
    const std::vector<gas_case> cases = {
        {"boyle for p2", rootsolve::boyle({.p1 = 100, .v1 = 2, .v2 = 4}), dbl(50.0)},
        {"charles for t2", rootsolve::charles({.t1 = 300, .v1 = 2, .v2 = 4}), dbl(600.0)},
        {"ideal gas for p",
         rootsolve::ideal_gas({.v = single(22.4f), .n = 1, .temp = single(273.15f)}),
         dbl(101.38830422897584)},
        {"ideal gas with r given", rootsolve::ideal_gas({.v = 4, .n = 1, .temp = 300, .r = 2}),
         dbl(150.0)},
        {"combined for v1",
         rootsolve::combined_gas(
             {.p1 = 100, .p2 = 100, .v2 = 4, .n1 = 1, .t1 = 300, .n2 = 1, .t2 = 600}),
         dbl(2.0)},
    };
    for (const gas_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(same_number(c.root, rootsolve::rootsolve(c.f).estimate));
    }
}

struct constant_case {
    const char* name;
    residual_function f;
    Number value;
};

// With every quantity given the residual ignores x. Distinct values show which
// quantity pairs with which; the float rows show the products are formed left
// to right, since any other grouping rounds differently.
TEST(RootsolveGasLaws, EveryQuantityGivenGivesAConstant) {
    // clang-format off
    const std::vector<constant_case> cases = {
        {"boyle", rootsolve::boyle({.p1 = 1, .v1 = 2, .p2 = 3, .v2 = 4}), Number(-10)},
        {"charles", rootsolve::charles({.t1 = 1, .v1 = 2, .t2 = 3, .v2 = 4}), Number(2)},
        {"ideal gas", rootsolve::ideal_gas({.p = 1, .v = 2, .n = 3, .temp = 4, .r = 5}),
         Number(58)},
        {"ideal gas exact r",
         rootsolve::ideal_gas({.p = 1, .v = 1, .n = 1, .temp = 1, .r = Number::ratio(1, 3)}),
         Number::ratio(-2, 3)},
        {"ideal gas default r", rootsolve::ideal_gas({.p = 0, .v = 0, .n = 1, .temp = 1}),
         dbl(8.314472)},
        {"combined", rootsolve::combined_gas({.p1 = 1, .v1 = 2, .p2 = 3, .v2 = 4,
                                              .n1 = 5, .t1 = 6, .n2 = 7, .t2 = 8}),
         Number(-248)},
        {"ideal gas (n r) temp",
         rootsolve::ideal_gas({.p = 0, .v = 0, .n = dbl(1.1), .temp = single(273.15f)}),
         dbl(2498.20777365774)},
        {"combined ((p1 v1) n2) t2",
         rootsolve::combined_gas({.p1 = dbl(0.1), .v1 = dbl(0.1), .p2 = 0, .v2 = 0,
                                  .n1 = 0, .t1 = 0, .n2 = dbl(0.1), .t2 = dbl(0.3)}),
         dbl(0.0003000000000000001)},
        {"combined ((n1 t1) p2) v2",
         rootsolve::combined_gas({.p1 = 0, .v1 = 0, .p2 = dbl(0.1), .v2 = dbl(0.3),
                                  .n1 = dbl(0.1), .t1 = dbl(0.1), .n2 = 0, .t2 = 0}),
         dbl(-0.0003000000000000001)},
    };
    // clang-format on
    const std::vector<Number> arguments = {dbl(-10000001.0), Number(0), Number::ratio(1, 2),
                                           single(1e30f)};
    for (const constant_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Number& x : arguments) {
            SCOPED_TRACE(values::print_number(x));
            EXPECT_TRUE(same_number(c.value, c.f(x)));
        }
    }
}

// The double path gives the generic path's estimate, bit for bit, and its
// count, over residuals of every shape the laws have, with the absent factor
// at every place and factors of every kind: the entries a dialogue reads
// (small integers, decimals, ratios), doubles, zeros (no slope), and values
// whose products overflow or that no double holds (no root).
TEST(RootsolveGasLaws, DoublePathAgreesWithTheGeneralPath) {
    random_bits bits(0x6A5F00D5u);
    auto factor = [&bits]() -> Number {
        const auto small = static_cast<std::int64_t>(bits.below(2000)) - 200;
        switch (bits.below(12)) {
            case 0:
                return Number(0);
            case 1:
                return Number::ratio(small, 1 + static_cast<std::int64_t>(bits.below(999)));
            case 2:
                return dbl(static_cast<double>(small) / 7.0);
            case 3:
                return single(bits.below(2) != 0 ? 3e38f : 1e-30f);
            case 4:
                return Number::power_of_ten(bits.below(2) != 0 ? 400 : 30);
            case 5:
            case 6:
            case 7:
                return single(static_cast<float>(small) +
                              static_cast<float>(bits.below(100)) / 100);
            default:
                return Number(small);
        }
    };
    const std::pair<std::size_t, std::size_t> shapes[] = {{2, 2}, {3, 2}, {4, 4}};
    for (int round = 0; round < 3000; ++round) {
        const auto [left_size, right_size] = shapes[bits.below(3)];
        rootsolve::residual_products p{.left_size = left_size, .right_size = right_size};
        for (std::size_t k = 0; k < left_size; ++k) p.left[k] = factor();
        for (std::size_t k = 0; k < right_size; ++k) p.right[k] = factor();
        const std::size_t absent = bits.below(left_size + right_size);
        (absent < left_size ? p.left[absent] : p.right[absent - left_size]).reset();
        const rootsolve::secant_result general = rootsolve::rootsolve(rootsolve::residual_of(p));
        const rootsolve::secant_result fast = rootsolve::rootsolve_products(p);
        SCOPED_TRACE(round);
        EXPECT_TRUE(same_number(general.estimate, fast.estimate));
        EXPECT_EQ(general.iterations, fast.iterations);
    }
}

}  // namespace
}  // namespace alembra
