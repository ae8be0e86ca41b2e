// Tests of Tab completion: which words a line's text before the cursor
// offers, how far it completes, and what it lists.
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace alembra {

namespace {

// A few words of each kind, alike in their first letters.
const line_editor::completion_words words = {
    {"quit", "bye", "help", "?", "idealgas", "combinedgas", "boyle", "charles", "law"},
    {"H", "Hydrogen", "He", "Helium", "C", "Carbon", "Cl", "Chlorine", "B", "Boron", "Kr",
     "Krypton"},
};

struct completes_case {
    std::string_view before_cursor;
    std::string_view insert;
};

TEST(TabCompletion, CompletesAsFarAsTheCandidatesAgree) {
    const completes_case cases[] = {
        {"boy", "le"},        // a command word
        {"kryp", "ton"},      // a name, typed in lower case
        {"KRYP", "ton"},      // inserted in the letters of the table
        {"Na Chl", "orine"},  // a later word
        {"2 mol Na Chl", "orine"},
        {"Ca (O H)2 (Chl", "orine"},  // after a parenthesis
        {"idea", "lgas"},
        {"Hy", "drogen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before_cursor);
        line_editor::completion got = line_editor::complete(words, c.before_cursor);
        EXPECT_EQ(got.insert, c.insert);
        EXPECT_TRUE(got.candidates.empty());
    }
}

struct lists_case {
    std::string_view before_cursor;
    std::vector<std::string> candidates;
};

TEST(TabCompletion, ListsCandidatesThatPartAtOnce) {
    const lists_case cases[] = {
        // Command words only on an empty line: every name would match.
        {"", {"?", "boyle", "bye", "charles", "combinedgas", "help", "idealgas", "law", "quit"}},
        // Commands and names together, sorted without regard to letter case.
        {"c", {"C", "Carbon", "charles", "Chlorine", "Cl", "combinedgas"}},
        {"b", {"B", "Boron", "boyle", "bye"}},
        // After the first word no command word.
        {"2 mol b", {"B", "Boron"}},
        {"(H", {"H", "He", "Helium", "Hydrogen"}},
        {"kr", {"Kr", "Krypton"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before_cursor);
        line_editor::completion got = line_editor::complete(words, c.before_cursor);
        EXPECT_EQ(got.insert, "");
        EXPECT_EQ(got.candidates, c.candidates);
    }
}

TEST(TabCompletion, OffersNothingWithoutAMatch) {
    const std::string_view cases[] = {
        "Boy",        // command words keep their letter case
        "2 mol boy",  // and are whole lines
        "quit ",      // no word before the cursor
        "2 mol ",    "xyz",
        "Krypton",  // complete already: nothing to add, nothing else to list
        "H2",       // a count ends the word
    };
    for (std::string_view before_cursor : cases) {
        SCOPED_TRACE(before_cursor);
        line_editor::completion got = line_editor::complete(words, before_cursor);
        EXPECT_EQ(got.insert, "");
        EXPECT_TRUE(got.candidates.empty());
    }
}

}  // namespace
}  // namespace alembra
