// Tests of the read-back: what a line typed at the prompt is shown to be read
// as, one case per kind of answer and per way a formula is read.
#include "console/read_back.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace alembra {

namespace {

TEST(ReadBack, SaysWhatTheLineIsReadAs) {
    struct row {
        std::string_view line;
        std::string_view shown;
    };
    const row rows[] = {
        {"Kr", "element Krypton"},
        {"36", "element Krypton"},
        {"C6 H12 O6", "formula C6 H12 O6, glucose"},
        {"Fe2 O3", "formula Fe2 O3"},  // no name known
        {"Kr ", "formula Kr"},         // a trailing space makes it a formula
        {"H2O", "formula H2 (the rest is not read; try H2 O)"},
        {"CO2", "formula Co2"},
        {"12 mg H2", "amount: 3/250 g of H2"},
        {"500 ml H2 O", "amount of H2 O, in a unit that is not known"},
        {"help", "help"},
        {"?", "help"},
        {"quit", "command quit"},
        {"boyle", "command boyle"},
        {"NaCl", "bad query"},
        {"Quit", "bad query"},
        {"", ""},
    };
    alembra::answerer answers;
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(console::read_back(answers, r.line), r.shown);
    }
}

TEST(ReadBack, TurnedOffByTheEnvironment) {
    ::unsetenv("ALEMBRA_NO_READBACK");
    EXPECT_TRUE(console::read_back_wanted());
    ::setenv("ALEMBRA_NO_READBACK", "", 1);
    EXPECT_TRUE(console::read_back_wanted());
    ::setenv("ALEMBRA_NO_READBACK", "1", 1);
    EXPECT_FALSE(console::read_back_wanted());
    ::unsetenv("ALEMBRA_NO_READBACK");
}

}  // namespace
}  // namespace alembra
