// Tests of compounds: formula weights (value and kind), printed forms, and
// the errors for elements the table does not hold.
#include "compounds/compounds.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compounds/compound_names.hpp"
#include "elements/elements.hpp"
#include "grammar/parsing.hpp"
#include "numbers/number.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra {

namespace {

using compounds::compound;
using compounds::formula_weight;
using compounds::parse_compound;
using compounds::pprint_compound_to_text;

class Compounds : public ::testing::Test {};

struct weight_case {
    std::string_view formula;
    std::string_view printed;
    std::string_view weight;
};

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
    EXPECT_EQ(values::print_number(formula_weight(elements::name_word{"Kr"})), "83.800003");
    EXPECT_EQ(values::print_number(formula_weight(std::string("krypton"))), "83.800003");
    EXPECT_EQ(values::print_number(formula_weight(values::Number(36))), "83.800003");
}

TEST_F(Compounds, GetCompound) {
    const compound water = parse_compound("H2 O");
    EXPECT_EQ(&compounds::get_compound(water), &water);  // returned as it is, not parsed again
    EXPECT_EQ(pprint_compound_to_text(compounds::get_compound("C H4")), "C H4");
    EXPECT_TRUE(compounds::get_compound(values::Number(18)).empty());
    EXPECT_TRUE(compounds::get_compound("2 H").empty());
    EXPECT_THROW(compounds::get_compound("H2.5"), values::reader_error);
}

TEST_F(Compounds, PrintsToTheGivenStream) {
    values::stream buffer;
    compounds::pprint_compound(parse_compound("H2 O"), buffer, {.parens = true});
    EXPECT_EQ(buffer.buffer(), "(H2 O)");
    EXPECT_EQ(pprint_compound_to_text(parse_compound("Ca (O H)2"), true), "(Ca (O H)2)");
}

TEST_F(Compounds, ElementNotInTheTableIsATypeError) {
    for (std::string_view formula : {"Xx", "H2 Xx", "Water", "(O Xx)2", "Xx3"}) {
        SCOPED_TRACE(formula);
        const compound parsed = parse_compound(formula);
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
    EXPECT_THROW(compounds::pprint_compound(parse_compound("H2 Xx"), buffer), values::type_error);
    EXPECT_EQ(buffer.buffer(), "");
    // What was written before stays.
    buffer.write("Compound: ");
    EXPECT_THROW(compounds::pprint_compound(parse_compound("(O H) Xx"), buffer),
                 values::type_error);
    EXPECT_EQ(buffer.buffer(), "Compound: ");
}

// What reading a formula straight into its answer gives, worked out from the
// parsed compound instead.
compounds::weighed_formula through_the_items(std::string_view text, std::string& printed) {
    std::optional<compound> parsed = compounds::try_parse_compound(text);
    if (!parsed) return {compounds::reading::bad_count, std::nullopt};
    if (parsed->empty()) return {compounds::reading::no_formula, std::nullopt};
    if (!compounds::resolve(*parsed)) return {compounds::reading::unknown_element, std::nullopt};
    printed = pprint_compound_to_text(*parsed);
    try {
        return {compounds::reading::formula, formula_weight(*parsed)};
    } catch (const values::error&) {
        return {compounds::reading::formula, std::nullopt};
    }
}

// Formulas made of pieces that meet in every way the grammar can take them:
// groups kept and dropped, names in and out of the table, counts of every
// size, and counts that are no whole number.
std::vector<std::string> generated_formulas() {
    const std::string_view pieces[] = {
        "H",
        "O",
        "Xx",
        "c",
        "Na",
        "(",
        "(",
        ")",
        ")",
        " ",
        " ",
        " ",
        "2",
        "12",
        "0",
        "01",
        "1",
        ".5",
        "/2",
        "\t",
        "-",
        "H"
        "99999999999999999999999",
        "H"
        "9999999999999999999999999999999999999999",
    };
    std::vector<std::string> texts;
    std::uint64_t state = 12345;
    for (int k = 0; k < 3000; ++k) {
        std::string text;
        const int length = 1 + k % 12;
        for (int p = 0; p < length; ++p) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            text += pieces[(state >> 33) % std::size(pieces)];
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

// Formulas of the shape most lines hold (items apart by spaces, each count
// right after its item), which the answer reads in one pass and weighs in
// single floats: symbols in any case, names, elements not in the table,
// counts up to the longest that pass reads, groups nested past its depth.
std::vector<std::string> spaced_formulas() {
    const std::string_view names[] = {"H", "O", "c", "NA", "cO", "U", "Uuo", "carbon", "Xx", "Kr"};
    const std::string_view counts[] = {"",
                                       "",
                                       "1",
                                       "2",
                                       "0",
                                       "07",
                                       "12",
                                       "16777217",
                                       "33554435",
                                       "999999999",
                                       "123456789012345678"};
    std::uint64_t state = 67890;
    auto below = [&state](std::uint64_t n) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return (state >> 33) % n;
    };
    std::vector<std::string> texts;
    for (int k = 0; k < 3000; ++k) {
        std::string text;
        int open = 0;
        const int items = 1 + static_cast<int>(below(8));
        for (int i = 0; i < items; ++i) {
            if (i > 0) text += below(6) == 0 ? "  " : " ";
            // Runs of "(" now and then go deeper than the one pass keeps.
            const int opened =
                below(4) == 0 ? 1 + static_cast<int>(below(k % 50 == 0 ? 20 : 3)) : 0;
            text.append(static_cast<std::size_t>(opened), '(');
            open += opened;
            text += names[below(std::size(names))];
            text += counts[below(std::size(counts))];
            for (int c = static_cast<int>(below(3)); c > 0 && open > 0; --c, --open) {
                text += ')';
                text += counts[below(std::size(counts))];
            }
        }
        for (; open > 0; --open) text += ')';
        if (below(5) == 0) text += ' ';
        texts.push_back(std::move(text));
    }
    return texts;
}

// The formula read straight into the answer (no items kept) and the parsed
// compound give the same finding, printed form and weight (kind and bits).
TEST_F(Compounds, ReadingStraightIntoTheAnswerMatchesTheParsedCompound) {
    std::vector<std::string> texts = generated_formulas();
    for (std::string& text : spaced_formulas()) texts.push_back(std::move(text));
    // Every symbol and name of the table, as typed and in one letter case.
    for (const elements::element* e : elements::elements_table()) {
        for (std::string text : {e->symbol(), e->name()}) {
            texts.push_back(text + "2 " + text);
            for (char& c : text) c = static_cast<char>(c ^ 0x20);
            texts.push_back(text);
        }
    }
    for (std::string_view fixed :
         {"H2 O", "Ca (O H)2", "krypton", "c6 H12 o6", "H2 Xx", "(O Xx)2", "Na Cl  Zz", "", "2 H",
          "H2.5 O", "H (Xx", "H (O Xx", "(O H)2 (Xx",
          "H"
          "9999999999999999999999999999999999999999 (H",
          // Counts at the ends of 64 bits, and products past a float's range.
          "H9223372036854775807 O", "(U9223372036854775807)9223372036854775807 H",
          "((U9223372036854775807)9223372036854775807 Xx)", "H16777217 (O H)16777217", "H0 (O)0 Ne",
          "U99999999999999999999 H2", "(H2 O)99999999999999999999",
          // The same in the one pass's shape: a count rounded to the nearest
          // single, the longest count it reads, a product and a sum past a
          // float's range, one that is then multiplied by 0, a count of 0
          // first, a name, spaces before ")", and groups deeper than it keeps.
          "H16777217 O33554435", "(O H)16777217 H", "U999999999999999999 H2",
          "((U999999999999999999)999999999999999999)2 H",
          "(((U999999999999999999)999999999999999999)2)0", "H0 O", "carbon (O2 )2  ",
          "((((((((((((((((((H2 O)2)2)2)2)2)2)2)2)2)2)2)2)2)2)2)2)2)2"}) {
        texts.emplace_back(fixed);
    }
    // Printed forms longer than the text: groups with no count (printed with
    // 1), as many as fit in the text side by side and as deep as the one
    // pass keeps.
    std::string side_by_side = "(H)";
    for (int k = 0; k < 200; ++k) side_by_side += " (H)";
    texts.push_back(side_by_side);
    texts.push_back(std::string(15, '(') + "H" + std::string(15, ')'));
    texts.push_back("H1 " + std::string(15, '(') + "H" + std::string(15, ')') + " " + side_by_side);
    std::size_t weighed = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string expected_printed;
        const compounds::weighed_formula expected = through_the_items(text, expected_printed);
        std::string printed = "before ";
        const compounds::weighed_formula got = compounds::read_and_weigh(text, printed);
        ASSERT_EQ(got.found, expected.found);
        if (got.found != compounds::reading::formula) {
            EXPECT_EQ(printed, "before ");
            continue;
        }
        EXPECT_EQ(printed, "before " + expected_printed);
        ASSERT_EQ(got.weight.has_value(), expected.weight.has_value());
        if (got.weight) {
            EXPECT_TRUE(values::identical(*got.weight, *expected.weight));
            ++weighed;
        }
    }
    EXPECT_GT(weighed, std::size_t{100});  // the generated texts hold many formulas
}

TEST_F(Compounds, DeepestGroupsWeighAndPrint) {
    const std::size_t depth = compound_parsing::max_group_depth;
    const compound deep = parse_compound(std::string(depth, '(') + "H" + std::string(depth, ')'));
    EXPECT_EQ(values::print_number(formula_weight(deep)), "1.0079401");
    std::string expected = std::string(depth, '(') + "H";
    for (std::size_t k = 0; k < depth; ++k) expected += ")1";
    EXPECT_EQ(pprint_compound_to_text(deep), expected);
}

}  // namespace
}  // namespace alembra
