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

// Where the read-back goes: the row below the line's last row, which the
// line's length and the terminal's width decide, seen from the cursor's row.
TEST(ReadBack, GoesBelowTheLastRowOfTheLine) {
    struct row {
        int prompt, line, cursor;  // widths, on a terminal 10 columns wide
        int rows_down, column;
    };
    const row rows[] = {
        {2, 0, 0, 1, 2},    // an empty line
        {2, 3, 3, 1, 5},    // "> H2O", the cursor at its end
        {2, 3, 1, 1, 3},    // the cursor inside the line
        {2, 7, 7, 1, 9},    // up to the last column but one
        {2, 8, 8, 1, 0},    // filling the row: the cursor goes to the next one
        {2, 18, 18, 1, 0},  // two rows full
        {2, 18, 3, 3, 5},   // the cursor on the first: the row opened after them is the line's
        {2, 15, 15, 1, 7},  // a wrapped line, the cursor on its second row
        {2, 15, 2, 2, 4},   // ... and on its first
        {12, 0, 0, 1, 2},   // a prompt wider than the terminal
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.prompt << " " << r.line << " " << r.cursor);
        line_editor::read_back_place at =
            line_editor::place_read_back(10, r.prompt, r.line, r.cursor);
        EXPECT_EQ(at.rows_down, r.rows_down);
        EXPECT_EQ(at.column, r.column);
    }
}

}  // namespace
}  // namespace alembra
