// Tests of the respelling of formulas typed the way chemists write them.
#include "compounds/spelling.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "alembra/alembra.hpp"

namespace alembra {

namespace {

struct row {
    std::string_view typed;
    std::string_view suggested;
};

TEST(Spelling, SuggestionsThatTheGrammarReadsWhole) {
    const row rows[] = {
        {"H2O", "H2 O"},
        {"h2o", "H2 O"},
        {"NaCl", "Na Cl"},
        {"nacl", "Na Cl"},
        {"C6H12O6", "C6 H12 O6"},
        {"Fe2O3", "Fe2 O3"},
        {"CH4", "C H4"},
        {"Ca3(PO4)2", "Ca3 (P O4)2"},
        {"Ca3(P O4)2", "Ca3 (P O4)2"},
        {"Ca(OH)2", "Ca (O H)2"},
        {"CuSO4\xC2\xB7"
         "5H2O",
         "Cu S O4 (H2 O)5"},
        {"CuSO4.5H2O", "Cu S O4 (H2 O)5"},
        {"CuSO4*5H2O", "Cu S O4 (H2 O)5"},
        {"Na2CO3\xC2\xB7"
         "10H2O",
         "Na2 C O3 (H2 O)10"},
        {"C2H5OH", "C2 H5 O H"},
        // Capitals that the console folds into another element's symbol.
        {"CO2", "C O2"},
        {"NO", "N O"},
        {"HF", "H F"},
        {"CS2", "C S2"},
        {"PO4", "P O4"},
        {"K NO3", "K N O3"},
        {"Ca3 (PO4)2", "Ca3 (P O4)2"},
        // Coordination compounds, in brackets.
        {"[Cu(NH3)4]SO4", "(Cu (N H3)4) S O4"},
        {"K4[Fe(CN)6]", "K4 (Fe (C N)6)"},
        // Small letters that split into symbols one way only.
        {"naoh", "Na O H"},
        {"kcl", "K Cl"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(alembra::suggest_spelling(r.typed), std::string(r.suggested));
        alembra::result<alembra::formula> f = alembra::read_formula(r.typed);
        if (f) {
            EXPECT_FALSE(f->read_whole && f->folded.empty());
            EXPECT_EQ(f->suggestion, std::string(r.suggested));
        } else {  // "NaCl" names no element, yet the suggestion is given
            EXPECT_EQ(f.error().suggestion, std::string(r.suggested));
        }
    }
}

TEST(Spelling, NoSuggestion) {
    for (std::string_view typed : {
             "H2 O",            // read whole already
             "Kr ",             // so is this: only spaces follow
             "Xx2",             // no such element
             "2H2O",            // a leading count has no place
             "H2O)",            // a parenthesis closes nothing
             "(H2O",            // nor is this one closed
             "H2O!",            // no place for "!"
             "",                // nothing at all
             "qqq",             // letters that spell no symbols
             "Cu S O4 5 H2 O",  // a count standing apart is no hydrate's
             "Co2",             // cobalt, as typed
             "C O2",            // read as the usual notation reads it
             "h2 o",            // the same, in small letters
             // Small letters that split into symbols in more than one way
             // ("hno3": H N O3 or H No3) are no suggestion.
             "hno3",
             "kno3",
             "agno3",
             "caco3",
             "nahco3",
             "ch3cooh",
             "h3po4",
             "co2",
         }) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(alembra::suggest_spelling(typed), std::nullopt);
    }
}

// A long run of letters that almost splits is settled in one pass over it,
// not by trying every way to split it.
TEST(Spelling, LongRunsOfLetters) {
    const std::string almost = std::string(100000, 'u') + "q";
    EXPECT_EQ(spelling::respell(almost), std::nullopt);
    const std::string hydrogen = std::string(1000, 'h');
    std::optional<std::string> spelled = spelling::respell(hydrogen);
    ASSERT_TRUE(spelled);
    EXPECT_EQ(spelled->size(), 1999u);  // "H H H ... H"
}

TEST(Spelling, RespellWritesElementsApart) {
    // respell itself does not ask the grammar; it only spells.
    EXPECT_EQ(spelling::respell("NaCl"), std::string("Na Cl"));
    EXPECT_EQ(spelling::respell("  H2   O  "), std::string("H2 O"));
    EXPECT_EQ(spelling::respell("H2O!"), std::nullopt);
}

}  // namespace
}  // namespace alembra
