// Tests of the compound notes: the table's keys against the weights of its
// formulas, look-up by exact formula weight, and the description texts.
#include "compounds/compound_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "compounds/compounds.hpp"
#include "elements/elements.hpp"
#include "grammar/parsing.hpp"
#include "numbers/number.hpp"
#include "support/error.hpp"

namespace alembra {

namespace {

using compound_names::get_compound_description_text;
using compound_names::get_compound_notes;

// Checks the notes table from two sides: the free functions query the built-in table, while the
// tests that define notes work on tables of their own. Look-up runs from formula text or a parsed
// compound to a weight and from there to the notes, so the expected results follow the weights and
// not the spelling. GoogleTest builds a new fixture for each test, so a definition made in one
// test's copy does not reach the next test. The rows below serve as the expected content of the
// built-in table, and their number as its expected size.
class CompoundNotes : public ::testing::Test {
   protected:
    // A copy of the built-in table, for the tests that define notes of their own.
    compound_names::notes_table table = compound_names::compounds_table();
};

struct row {
    std::string_view formula;
    std::string_view name;
    // The weight as print_number writes it. Comparing text demands the same printed single float,
    // with no tolerance.
    std::string_view key;
};

// Keep in sync with note_rows.cpp.
constexpr row rows[] = {
    {"Na Cl", "table salt", "58.442474"},
    {"C6 H12 O6", "glucose", "180.15768"},
    {"H2 S O4", "sulfuric acid", "98.079483"},
    {"H2 O", "water", "18.01528"},
    {"H2", "diatomic hydrogen", "2.0158801"},
    {"O2", "diatomic oxygen", "31.9988"},
    {"C O2", "carbon dioxide", "44.0098"},
    {"C O", "carbon monoxide", "28.010399"},
    {"C H4", "methane", "16.042759"},
    {"C2 H6", "ethane", "30.069639"},
    {"C3 H8", "propane", "44.096519"},
    {"C4 H10", "butane", "58.123398"},
    {"C5 H12", "pentane", "72.150284"},
    {"C6 H14", "hexane", "86.177155"},
    {"C7 H16", "heptane", "100.20404"},
    {"C8 H18", "octane", "114.23092"},
    {"C9 H20", "nonane", "128.2578"},
    {"C10 H22", "decane", "142.28468"},
    {"C O3", "carbonate", "60.009201"},
    {"H C O3", "bicarbonate", "61.017139"},
    {"N O3", "nitrate", "62.004898"},
    {"P O4", "phosphate", "94.971359"},
    {"S O4", "sulfate", "96.063599"},
    {"S O3", "sulfite", "80.064201"},
    {"N H4", "ammonium", "18.03846"},
    {"O H", "hydroxide", "17.007339"},
    {"C N", "cyanide", "26.0177"},
    {"C5 H5 N H", "pyridinium", "80.109344"},
};

// Computes each weight afresh from the formula, so a changed atomic weight or a changed order of
// additions shows up here as a key that no longer matches.
TEST_F(CompoundNotes, EveryRowIsStoredUnderItsFormulaWeight) {
    for (const row& r : rows) {
        SCOPED_TRACE(r.formula);
        const values::Number weight =
            compounds::formula_weight(compounds::parse_compound(r.formula));
        EXPECT_EQ(values::print_number(weight), r.key);
        const compound_names::compound_notes* notes = get_compound_notes(r.formula);
        // Stops the test before the next line would dereference a null pointer.
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->name, std::string(r.name));
    }
    // No two rows share a key.
    EXPECT_EQ(compound_names::compounds_table().size(), std::size(rows));
}

// Notes come out as text with a leading space and parentheses, ready to append to a printed
// formula; a formula without notes gives an empty string.
TEST_F(CompoundNotes, DescriptionTexts) {
    struct text_case {
        std::string_view formula;
        std::string_view text;
    };
    // The order of items matters through float rounding: "H2 S O4" and "O4 H2 S" both reach
    // 98.079483 and match, but "S O4 H2" sums to 98.079475 and finds nothing. "2 H" is no formula,
    // since a count cannot come first.
    const text_case cases[] = {
        {"H2 O", " (water)"},
        {"C H4", " (methane, or natural gas)"},
        {"Na Cl", " (table salt, ionic, dissolves easily in water)"},
        {"C5 H5 N H", " (pyridinium, charge 1+)"},
        {"C O3", " (carbonate, charge 2-)"},
        // Any formula of exactly the same single float weight matches.
        {"O H2", " (water)"},
        {"H O", " (hydroxide, charge 1-)"},
        {"O4 H2 S", " (sulfuric acid)"},
        {"H2 S O4", " (sulfuric acid)"},
        {"O O", " (diatomic oxygen)"},
        {"H H", " (diatomic hydrogen)"},
        {"S O4 H2", ""},
        {"C O3 H2", ""},
        {"He", ""},
        {"2 H", ""},
        {"", ""},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(get_compound_description_text(c.formula), c.text);
    }
    // The overload for an already parsed compound must agree with the one that takes text.
    EXPECT_EQ(get_compound_description_text(compounds::parse_compound("H2 O")), " (water)");
}

// A missing name prints as NIL and a description follows it after a comma. A null pointer gives an
// empty string, so the result of a failed look-up can be passed straight in.
TEST_F(CompoundNotes, DescriptionTextOfNotesWithoutAName) {
    const compound_names::compound_notes nameless{.name = std::nullopt, .description = {}};
    const compound_names::compound_notes described{.name = std::nullopt, .description = "gas"};
    EXPECT_EQ(compound_names::description_text(&nameless), " (NIL)");
    EXPECT_EQ(compound_names::description_text(&described), " (NIL, gas)");
    EXPECT_EQ(compound_names::description_text(nullptr), "");
}

// Two outcomes are kept apart: input that is no formula quietly finds nothing, while an unknown
// element or a fractional count throws.
TEST_F(CompoundNotes, NothingForNonFormulas) {
    EXPECT_EQ(get_compound_notes("12 mg H2"), nullptr);
    // A number is not taken as a weight to look up: 18 does not find water.
    EXPECT_EQ(get_compound_notes(values::Number(18)), nullptr);
    EXPECT_EQ(get_compound_description_text(values::Number(18)), "");
    // "Xx2" has the shape of a formula, so it fails only when its element is looked up, with a
    // type_error; "H2.5" already fails while being read, with a reader_error.
    EXPECT_THROW(get_compound_notes("Xx2"), values::type_error);
    EXPECT_THROW(get_compound_description_text("H2.5"), values::reader_error);
}

TEST_F(CompoundNotes, KeysCompareByKindAndValue) {
    // The empty formula weighs the integer 0, and so does whatever a number
    // stands for; a count of 0 weighs the single float 0.0, a different key.
    table.defcompound("", "nothing at all");
    // The number 5 stands for the empty compound, which weighs the integer 0, the key just
    // defined.
    const compound_names::compound_notes* notes = table.get_compound_notes(values::Number(5));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->name, std::string("nothing at all"));
    // defcompound was called without a description, which is kept as absent and not as an empty
    // text.
    EXPECT_EQ(notes->description, std::nullopt);
    EXPECT_EQ(table.get_compound_notes("H0"), nullptr);
}

TEST_F(CompoundNotes, LaterDefinitionReplacesTheNotesOfTheSameWeight) {
    // 15.9994 + 15.9994 gives the same single float as the weight of "O2", so this replaces the
    // notes for diatomic oxygen instead of adding a row, and the size below stays the same.
    table.defcompound("O O", "oxygen, twice", "same weight as O2");
    EXPECT_EQ(compound_names::description_text(table.get_compound_notes("O2")),
              " (oxygen, twice, same weight as O2)");
    EXPECT_EQ(table.size(), std::size(rows));
    // The built-in table is not changed.
    EXPECT_EQ(get_compound_description_text("O2"), " (diatomic oxygen)");
}

TEST_F(CompoundNotes, ATableOfManyNotesFindsEach) {
    // Far more weights than the built-in table has, so that the look-up's
    // index grows several times; and a copy finds its own notes.
    compound_names::notes_table many;
    // Each count gives a different weight, so no definition replaces another; the name is the
    // count itself, which lets the loop below tell which notes were found.
    for (int k = 2; k <= 300; ++k) many.defcompound("H" + std::to_string(k), std::to_string(k));
    compound_names::notes_table copy = many;
    // Redefined only after the copy is made: the original must still answer "7" for H7 while the
    // copy answers "seven".
    copy.defcompound("H7", "seven");
    for (int k = 2; k <= 300; ++k) {
        SCOPED_TRACE(k);
        const std::string formula = "H" + std::to_string(k);
        const compound_names::compound_notes* notes = many.get_compound_notes(formula);
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(notes->name, std::to_string(k));
        EXPECT_EQ(copy.get_compound_notes(formula)->name, k == 7 ? "seven" : std::to_string(k));
    }
    // Weights just outside the stored range, 301 and 1 hydrogen atoms, must miss and not land on a
    // neighbour.
    EXPECT_EQ(many.get_compound_notes("H301"), nullptr);
    EXPECT_EQ(many.get_compound_notes("H"), nullptr);
    // Counts 2 to 300 inclusive make 300 - 2 + 1 = 299 entries.
    EXPECT_EQ(many.size(), std::size_t{299});
}

TEST_F(CompoundNotes, AnEmptyTableFindsNothing) {
    const compound_names::notes_table empty;
    EXPECT_TRUE(empty.empty());
    // The built-in table has notes for "H2 O", so a null result also shows that an empty table
    // does not fall back on it.
    EXPECT_EQ(empty.get_compound_notes("H2 O"), nullptr);
}

}  // namespace
}  // namespace alembra
