// Unit conversions, metric prefixes and the evaluation of whole query lines.
#include "amounts/conversions.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compounds/compound_names.hpp"
#include "compounds/compounds.hpp"
#include "elements/elements.hpp"
#include "grammar/parsing.hpp"
#include "selftest/builtin_checks.hpp"
#include "selftest/unittest.hpp"
#include "support/error.hpp"
#include "tests/support/numbers.hpp"
#include "text/format.hpp"

namespace alembra {

namespace conversions {
namespace {

using values::Number;

// Holds no state and no set-up, so a test starts with nothing from the ones before it except
// process-wide state, such as the report stream used by the last test.
class Conversions : public ::testing::Test {};

using test_support::describe;
using test_support::single;

// describe puts the kind in front of the printed value, so each row checks the kind as well as the
// digits. Integer arguments come back as singles, while the standard pressure stays an exact
// integer.
TEST_F(Conversions, GasAndTemperature) {
    struct value_case {
        const char* what;
        Number value;
        const char* expected;
    };
    // The conversions run while this array is built, before the loop sets a trace, so an exception
    // from one of them ends the test without naming its row. The single nearest 273.15 prints as
    // 273.14999, which is why 300 K gives 26.850006 and not 26.85.
    const value_case cases[] = {
        {"moles->liters 1", moles_to_liters(1), "single 22.419527"},
        {"liters->moles 1", liters_to_moles(1), "single 0.044603974"},
        {"moles->liters 1 at 298.15 K, 100000 Pa",
         moles_to_liters(1, {.temperature = single(298.15f), .pressure = Number(100000)}),
         "single 24.789597"},
        {"celcius->kelvin 0", celcius_to_kelvin(0), "single 273.14999"},
        {"celcius->kelvin 25", celcius_to_kelvin(25), "single 298.14999"},
        {"kelvin->celcius 273.15", kelvin_to_celcius(single(273.15f)), "single 0.0"},
        {"kelvin->celcius 300", kelvin_to_celcius(300), "single 26.850006"},
        {"R", molar_gas_constant(), "single 8.3144722"},
        {"standard pressure", standard_pressure(), "integer 101300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(c.value), c.expected);
    }
}

// Multipliers are exact, so scaling an integer never rounds: 4500 over 10^15 reduces to
// 9/2000000000000. The multiplier for "Y", 10^24, is beyond 64 bits and must still print every
// digit.
TEST_F(Conversions, PrefixesStayExact) {
    EXPECT_EQ(describe(prefixed_to_base("k", 3)), "integer 3000");
    EXPECT_EQ(describe(prefixed_to_base("f", 4500)), "ratio 9/2000000000000");
    EXPECT_EQ(describe(prefixed_to_base("da", 2)), "integer 20");
    EXPECT_EQ(describe(get_prefix_multiplier("Y")), "integer 1000000000000000000000000");
    EXPECT_EQ(describe(get_prefix_multiplier("y")), "ratio 1/1000000000000000000000000");
    // A try block is used because the message is checked too. FAIL leaves the test when nothing is
    // thrown. "K" must be rejected although "k" is a prefix, since case matters.
    try {
        get_prefix_multiplier("K");
        FAIL() << "no error for K";
    } catch (const values::error& e) {
        EXPECT_STREQ(e.what(), "Metric prefix \"K\" not found");
    }
}

TEST_F(Conversions, SplitUnit) {
    struct expected_split {
        const char* unit;
        Number amount;
        const char* base;
        const char* in_base;
    };
    // A unit that is already a base is kept whole: "mol" is not read as "m" and "ol". "dag" splits
    // after one letter, giving 1/10 of "ag" and not 10 of "g". A bare prefix leaves an empty base.
    // A single amount stays single: 1.5 "Mg" gives 1500000.0.
    const expected_split splits[] = {
        {"mg", 12, "g", "ratio 3/250"},
        {"mol", 2, "mol", "integer 2"},
        {"mmol", 12, "mol", "ratio 3/250"},
        {"kL", 2, "L", "integer 2000"},
        {"Mg", single(1.5f), "g", "single 1500000.0"},
        {"dag", 1, "ag", "ratio 1/10"},
        {"k", 1, "", "integer 1000"},
    };
    for (const auto& c : splits) {
        SCOPED_TRACE(c.unit);
        auto [base, in_base] = split_unit_and_return_base(c.unit, c.amount);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(describe(in_base), c.in_base);
    }
    // None of these begins with a known prefix, so the split throws. An unknown base behind a
    // valid prefix does not throw here.
    for (const char* unit : {"l", "lb", "Kg", "xg"}) {
        SCOPED_TRACE(unit);
        EXPECT_THROW(split_unit_and_return_base(unit, 1), values::simple_error);
    }
}

TEST_F(Conversions, UnknownBaseUnitsConvertToNothing) {
    compounds::compound h2 = compounds::parse_compound("H2");
    // "ag" and "" are bases that the split really returns, for "dag" and "k". The converters
    // answer them with an empty result and no exception, and "l" and "G" show that case counts
    // here too.
    for (const char* base : {"ag", "", "l", "G"}) {
        SCOPED_TRACE(base);
        EXPECT_FALSE(unit_to_grams(base, 1, h2));
        EXPECT_FALSE(unit_to_moles(base, 1, h2));
        EXPECT_FALSE(unit_to_liters(base, 1, h2));
    }
    // 3/250 g is 12 mg after the split, so this figure must match the moles in the first row of
    // ParseAmount.
    EXPECT_EQ(describe(unit_to_moles("g", Number::ratio(3, 250), h2)), "single 0.005952735");
    EXPECT_EQ(describe(unit_to_grams("L", 1, compounds::parse_compound("O2"))), "single 1.4272736");
}

TEST_F(Conversions, ParseAmount) {
    struct amount_case {
        query_parsing::query_parse_result query;
        const char* moles;
        const char* grams;
        const char* liters;
    };
    // The quantity measured in the unit's own base stays exact, and the other two become singles:
    // 12 mg gives the ratio 3/250 for grams but single moles and liters. "ml" has a valid prefix
    // and an unknown base, so all three quantities are empty. "5." reads as the integer 5.
    const amount_case cases[] = {
        {{"12", "mg", "H2"}, "single 0.005952735", "ratio 3/250", "single 0.1334575"},
        {{"12", "mmol", "H2"}, "ratio 3/250", "single 0.024190562", "single 0.26903433"},
        {{"2", "mol", "H2 O"}, "integer 2", "single 36.03056", "single 44.839054"},
        {{"1", "L", "O2"}, "single 0.044603974", "single 1.4272736", "integer 1"},
        {{"5", "kg", "Na Cl"}, "single 85.554214", "integer 5000", "single 1918.0848"},
        {{"5", "ml", "H2 O"}, "nothing", "nothing", "nothing"},
        {{"5.", "g", "H2"}, "single 2.4803061", "integer 5", "single 55.607288"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query.amount) + " " + std::string(c.query.units));
        amount a = parse_amount(c.query);
        EXPECT_EQ(describe(a.moles), c.moles);
        EXPECT_EQ(describe(a.grams), c.grams);
        EXPECT_EQ(describe(a.liters), c.liters);
    }
    // EXPECT_THROW also accepts types derived from the one named, so the values::error line is
    // looser than those naming a specific type.
    EXPECT_THROW(parse_amount({"5", "xg", "H2"}), values::simple_error);
    EXPECT_THROW(parse_amount({"1.2.3", "g", "H2"}), values::error);
    EXPECT_THROW(parse_amount({"12", "g", "5"}), values::arithmetic_error);
    EXPECT_THROW(parse_amount({"12", "g", "Xx"}), values::type_error);
    EXPECT_THROW(parse_amount({"12", "g", "H2.5"}), values::reader_error);
}

// The outcome of a conversion for comparing two paths: each quantity's kind
// and bits, or the kind of error raised.
std::string outcome_of(const std::function<conversion()>& convert) {
    try {
        const conversion c = convert();
        std::string text;
        for (const std::optional<Number>* q : {&c.moles, &c.grams, &c.liters}) {
            text += describe(*q);
            // The bits tell apart singles that compare equal, such as 0.0 and -0.0. Other kinds
            // are compared by their description alone. The test for an empty quantity must come
            // first, before it is dereferenced.
            if (*q && (*q)->kind() == values::kind::single_float) {
                text +=
                    " bits " + std::to_string(std::bit_cast<std::uint32_t>((*q)->single_value()));
            }
            text += "; ";
        }
        // Only the three error types below become text; any other exception leaves this function
        // and fails the test.
        return text;
    } catch (const values::arithmetic_error&) {
        return "arithmetic error";
    } catch (const values::simple_error&) {
        return "simple error";
    } catch (const values::type_error&) {
        return "type error";
    }
}

// The conversions by the units read once and in plain floats give what the
// operations one after another give, kind and bits or the same error, for
// amounts of every kind and size (overflow past a single included), every
// prefix and base unit and texts that are neither, and weights that are
// singles, zero, exact or absent.
TEST_F(Conversions, FloatPathAgreesWithTheGeneralPath) {
    using test_support::dbl;
    test_support::random_bits bits(0xA1E3B7A5u);
    const std::vector<std::string> units = {
        "g",  "mol", "L",  "mg", "kmol", "uL", "yg", "Yg",   "Emol", "zL", "dag", "dg", "damol",
        "ml", "kl",  "xg", "Kg", "k",    "G",  "Gg", "Mmol", "cL",   "hg", "",    "l",  "da",
    };
    // This and the weight maker draw from the same generator by reference, so adding or removing a
    // draw in either changes all the cases after it.
    auto amount = [&bits]() -> Number {
        const auto small = static_cast<std::int64_t>(bits.below(100000));
        switch (bits.below(8)) {
            case 0:
                // Adding 1 keeps the denominator from being zero, which Number::ratio rejects. A
                // ratio such as 4/2 comes out as an integer.
                return Number::ratio(small + 1, static_cast<std::int64_t>(bits.below(999)) + 1);
            case 1:
            case 2:
                return single(static_cast<float>(small) / 1000.0f);
            case 3:
                // 3e38 lies just under the largest single, about 3.4e38, so a tenfold scaling
                // already overflows. 1e-40 is below the smallest normal single and has reduced
                // precision.
                return single(bits.below(2) != 0 ? 3e38f : 1e-40f);
            case 4:
                return dbl(static_cast<double>(small) / 7.0);
            case 5:
                return Number::power_of_ten(bits.below(2) != 0 ? 40 : -46) * (small + 1);
            default:
                return Number(small);
        }
    };
    // Exact zero and single zero are separate cases because they take different routes through
    // Number's division, and both must end in the same error on either path.
    auto weight = [&bits]() -> std::optional<Number> {
        switch (bits.below(10)) {
            case 0:
                return std::nullopt;
            case 1:
                return Number(0);
            case 2:
                return single(0.0f);
            case 3:
                return single(bits.below(2) != 0 ? 3e30f : 1e-30f);
            default:
                // Ordinary weights run from 1 to about 1032; the added 1 keeps zero out of this
                // branch.
                return single(static_cast<float>(bits.below(100000)) / 97.0f + 1.0f);
        }
    };
    for (int i = 0; i < 20000; ++i) {
        const Number given = amount();
        const std::string& unit = units[bits.below(units.size())];
        const std::optional<Number> w = weight();
        SCOPED_TRACE(describe(given) + " " + unit + " of weight " + describe(w));
        // ASSERT stops at the first disagreement, so the trace shows one failing case and not
        // thousands.
        ASSERT_EQ(outcome_of([&] { return convert_amount(given, unit, w); }),
                  outcome_of([&] { return convert_amount_in_general(given, unit, w); }));
    }
}

TEST_F(Conversions, BuiltInChecksPass) {
    values::stream& out = unittest::report_output();
    // The stream is shared, so it is emptied first to keep earlier output out of the exact
    // comparison below.
    out.buffer().clear();
    EXPECT_TRUE(builtin_checks::test_temperature_conversions());
    EXPECT_TRUE(builtin_checks::check_metric_prefixes());
    // Copies the text before the buffer is cleared, so that nothing is left for later users of the
    // stream.
    std::string lines = out.buffer();
    out.buffer().clear();
    EXPECT_EQ(lines,
              "pass ... NIL: (= (CELCIUS->KELVIN 0) 273.14999)\n"
              "pass ... NIL: (= (KELVIN->CELCIUS 273.14999) 0.0)\n"
              "pass ... NIL: (= (PREFIXED->BASE \"k\" 3) 3000)\n"
              "pass ... NIL: (= (PREFIXED->BASE \"f\" 4500) 9/2000000000000)\n");
}

}  // namespace
}  // namespace conversions
}  // namespace alembra
