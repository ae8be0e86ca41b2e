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
        {"Fe2O3", "formula Fe2 (the rest is not read; try Fe2 O3)"},
        {"CO2", "formula Co2, cobalt; in the usual notation C O2"},  // read whole, folded
        {"12 mg H2", "amount: 3/250 g of H2"},
        {"1 Mg Fe", "amount: 1000000 g of Fe"},  // M is mega
        {"18 g H2O", "amount: 18 g of H2 (the rest is not read; try 18 g H2 O)"},
        {"1 mol CO2", "amount: 117.8664 g of Co2; in the usual notation 1 mol C O2"},
        {"500 ml H2 O", "amount of H2 O, in a unit that is not known"},
        {"help", "help"},
        {"?", "help"},
        {"quit", "command quit"},
        {"boyle", "command boyle"},
        {"NaCl", "bad query; try Na Cl"},
        {"Xx", "bad query"},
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
