// Tests of compounds: formula weights (value and kind), printed forms, and
// the errors for elements the table does not hold.
#include "chemical_compounds/compounds.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "chemical_compounds/parsing.hpp"
#include "compound_names.hpp"
#include "compounds_table.hpp"
#include "periodic_table/elements.hpp"
#include "periodic_table/periodic_table.hpp"
#include "startup_order.hpp"
#include "values/error.hpp"
#include "values/format.hpp"
#include "values/number.hpp"

namespace {

using compounds::compound;
using compounds::formula_weight;
using compounds::parse_compound;
using compounds::pprint_compound_to_text;

// GoogleTest calls the set-up through the fixture named in TEST_F, so a test of compounds written
// with plain TEST would not bring the tables with it.
class Compounds : public ::testing::Test {
   protected:
    // Runs once before the first test of the suite, not before each one, so the tests share the
    // tables it builds and have to leave them unchanged.
    static void SetUpTestSuite() { startup_order::build_tables(); }
};

struct weight_case {
    std::string_view formula;
    std::string_view printed;
    std::string_view weight;
};

// Each formula is parsed once, and the same compound is then printed and weighed. An element's
// count of one is left out in print while a group's is written, so (O H) comes back as (O H)1. The
// weight is a single float, and the two orders of H2 S O4 end one float step apart: 98.079483 and
// 98.079475.
TEST_F(Compounds, WeightAndPrintedForm) {
    const weight_case cases[] = {
        {"H2 O", "H2 O", "18.01528"},
        {"O H2", "O H2", "18.01528"},
        {"C6 H12 O6", "C6 H12 O6", "180.15768"},
        {"Na Cl", "Na Cl", "58.442474"},
        // The order of the additions decides the last bit.
        {"H2 S O4", "H2 S O4", "98.079483"},
        {"S O4 H2", "S O4 H2", "98.079475"},
        {"Ca (O H)2", "Ca (O H)2", "74.092682"},
        {"(O H)", "(O H)1", "17.007339"},
        {"O H", "O H", "17.007339"},
        // Designators print as the table's symbol whatever was typed.
        {"co2", "Co2", "117.8664"},
        {"carbon", "C", "12.011"},
        {"Mg3 (P O4)2", "Mg3 (P O4)2", "262.85773"},
        {"((C H3)2 O)2", "((C H3)2 O)2", "92.138077"},
        {"H0", "H0", "0.0"},
        {"H0 O", "H0 O", "15.9994"},
    };
    for (const weight_case& c : cases) {
        SCOPED_TRACE(c.formula);
        const compound parsed = parse_compound(c.formula);
        EXPECT_EQ(pprint_compound_to_text(parsed), c.printed);
        const values::Number weight = formula_weight(parsed);
        // The kind is checked apart from the text because a sum of zero must still be a float: H0
        // weighs 0.0, unlike the empty compound, whose weight is the integer 0.
        EXPECT_EQ(weight.kind(), values::kind::single_float);
        EXPECT_EQ(values::print_number(weight), c.weight);
    }
}

TEST_F(Compounds, EmptyCompoundWeighsTheInteger0) {
    const values::Number weight = formula_weight(compound{});
    EXPECT_EQ(weight.kind(), values::kind::integer);
    EXPECT_TRUE(weight.is_zero());
}

TEST_F(Compounds, DesignatorWeighsItsAtomicWeight) {
    // One element is designated by symbol, by full name in lower case and by atomic number, and
    // the three have to reach the same weight.
    EXPECT_EQ(values::print_number(formula_weight(elements::name_word{"Kr"})), "83.800003");
    EXPECT_EQ(values::print_number(formula_weight(std::string("krypton"))), "83.800003");
    EXPECT_EQ(values::print_number(formula_weight(values::Number(36))), "83.800003");
}

TEST_F(Compounds, GetCompound) {
    const compound water = parse_compound("H2 O");
    // Comparing addresses shows that a compound argument comes back by reference, so the caller's
    // object must outlive any use of the result.
    EXPECT_EQ(&compounds::get_compound(water), &water);  // returned as it is, not parsed again
    EXPECT_EQ(pprint_compound_to_text(compounds::get_compound("C H4")), "C H4");
    // A number, or a text that starts with a count, gives an empty compound without an error. A
    // count with a fraction raises a reader_error instead.
    EXPECT_TRUE(compounds::get_compound(values::Number(18)).empty());
    EXPECT_TRUE(compounds::get_compound("2 H").empty());
    EXPECT_THROW(compounds::get_compound("H2.5"), values::reader_error);
}

TEST_F(Compounds, PrintsToTheGivenStream) {
    values::stream buffer;
    // The outer pair of parentheses gets no count after it, unlike a group within the formula,
    // which would print as (H2 O)1.
    compounds::pprint_compound(parse_compound("H2 O"), buffer, {.parens = true});
    EXPECT_EQ(buffer.buffer(), "(H2 O)");
    EXPECT_EQ(pprint_compound_to_text(parse_compound("Ca (O H)2"), true), "(Ca (O H)2)");
}

TEST_F(Compounds, ElementNotInTheTableIsATypeError) {
    for (std::string_view formula : {"Xx", "H2 Xx", "Water", "(O Xx)2", "Xx3"}) {
        SCOPED_TRACE(formula);
        const compound parsed = parse_compound(formula);
        // Parsing accepts a name that is no element; the error comes once the weight or the print
        // needs the record. The assertion matters because printing an empty compound is a
        // type_error too, which would let the print check pass for the wrong reason.
        ASSERT_FALSE(parsed.empty());
        EXPECT_THROW(formula_weight(parsed), values::type_error);
        EXPECT_THROW(pprint_compound_to_text(parsed), values::type_error);
    }
    EXPECT_THROW(formula_weight(elements::name_word{"Unobtainium"}), values::type_error);
}

TEST_F(Compounds, PrintingTheEmptyCompoundIsATypeError) {
    EXPECT_THROW(pprint_compound_to_text(compound{}), values::type_error);
    // Nothing of the pieces is written when one fails.
    values::stream buffer;
    // H2 alone could be printed before Xx fails, so the empty buffer shows that text reaches the
    // stream only after the whole formula has succeeded.
    EXPECT_THROW(compounds::pprint_compound(parse_compound("H2 Xx"), buffer), values::type_error);
    EXPECT_EQ(buffer.buffer(), "");
    // What was written before stays.
    buffer.write("Compound: ");
    EXPECT_THROW(compounds::pprint_compound(parse_compound("(O H) Xx"), buffer),
                 values::type_error);
    EXPECT_EQ(buffer.buffer(), "Compound: ");
}

// Parsing with the elements resolved as they are read gives what parsing and
// then resolving gives: the same items, the same print and weight, and the
// same failure for a name that is no element.
TEST_F(Compounds, ParsingWhileResolvingMatchesResolvingAfterwards) {
    compound during;  // reused from formula to formula, as the answers do
    for (std::string_view formula : {"H2 O", "Ca (O H)2", "krypton", "c6 H12 o6", "H2 Xx",
                                     "(O Xx)2", "Na Cl  Zz", "", "2 H"}) {
        SCOPED_TRACE(formula);
        std::optional<compound> after = compounds::try_parse_compound(formula);
        ASSERT_TRUE(after);
        // True here means that the text could be read as a formula, even with Xx in it. Whether
        // its names are elements is what resolve reports below.
        ASSERT_TRUE(compounds::try_parse_resolving(formula, during));
        ASSERT_EQ(during.size(), after->size());
        const bool resolved = compounds::resolve(*after);
        EXPECT_EQ(compounds::resolve(during), resolved);
        // Printing throws for an unknown name and for an empty compound, so the comparison of
        // prints and weights has to stay behind a successful resolve.
        if (resolved) {
            EXPECT_EQ(pprint_compound_to_text(during), pprint_compound_to_text(*after));
            EXPECT_TRUE(values::identical(formula_weight(during), formula_weight(*after)));
        }
    }
    EXPECT_FALSE(compounds::try_parse_resolving("H2.5 O", during));  // no whole count
}

TEST_F(Compounds, DeepestGroupsWeighAndPrint) {
    const std::size_t depth = compound_parsing::max_group_depth;
    const compound deep = parse_compound(std::string(depth, '(') + "H" + std::string(depth, ')'));
    EXPECT_EQ(values::print_number(formula_weight(deep)), "1.0079401");
    std::string expected = std::string(depth, '(') + "H";
    // Each group has a count of one, which leaves hydrogen's weight as it is but is written after
    // its closing parenthesis: a depth of 3 would print (((H)1)1)1.
    for (std::size_t k = 0; k < depth; ++k) expected += ")1";
    EXPECT_EQ(pprint_compound_to_text(deep), expected);
}

}  // namespace

namespace {

// Formulas of random shape: elements of the table with counts of every size
// (0, 1, small, past a single float's exact integers, past 64 bits) and
// nested groups, each as text.
std::string random_formula(std::mt19937& rng, int depth) {
    const auto& table = elements::elements_table();
    // Both ends of the distribution are included, hence the size minus one.
    std::uniform_int_distribution<std::size_t> pick(0, table.size() - 1);
    std::uniform_int_distribution<int> items(1, 4);
    std::uniform_int_distribution<int> shape(0, 9);
    std::string text;
    const int n = items(rng);
    for (int k = 0; k < n; ++k) {
        if (!text.empty()) text += ' ';
        std::string part;
        // About one item in ten becomes a group while the depth is below 3. The limit ends the
        // recursion, so groups nest at most three deep.
        if (depth < 3 && shape(rng) == 0) {
            part = "(" + random_formula(rng, depth + 1) + ")";
        } else {
            part = table[pick(rng)]->symbol();
        }
        // A fresh draw picks the count: one chance in ten each for 0, for 16777217 (2^24 + 1, the
        // first whole number a single float cannot hold) and for the 30-digit number, two in ten
        // for 2 to 999, and five in ten for a count of one.
        switch (shape(rng)) {
            case 0:
                part += "0";
                break;
            case 1:
                part += "16777217";
                break;
            case 2:
                part += "123456789012345678901234567890";
                break;
            case 3:
            case 4:
                part += std::to_string(std::uniform_int_distribution<int>(2, 999)(rng));
                break;
            default:
                if (part.front() == '(') part += "1";
                break;
        }
        text += part;
    }
    return text;
}

}  // namespace

TEST_F(Compounds, FastWeightIsTheGenericSum) {
    // The fixed seed repeats the same formulas on each run with the same standard library, so a
    // failing text can be met again.
    std::mt19937 rng(20261222);
    for (int k = 0; k < 20000; ++k) {
        const std::string text = random_formula(rng, 0);
        SCOPED_TRACE(text);
        compound c = parse_compound(text);
        ASSERT_TRUE(compounds::resolve(c));
        // Nested 30-digit counts multiply to about 1.5e58, past the largest single float, about
        // 3.4e38. An arithmetic_error leaves the optional empty, so the two ways must agree on
        // failing as well as on the value.
        std::optional<values::Number> fast, generic;
        try {
            fast = formula_weight(c);
        } catch (const values::arithmetic_error&) {
        }
        try {
            generic = compounds::generic_formula_weight(c);
        } catch (const values::arithmetic_error&) {
        }
        ASSERT_EQ(fast.has_value(), generic.has_value());
        if (fast) {
            EXPECT_TRUE(identical(*fast, *generic)) << values::print_number(*fast);
        }
    }
}
