// Two sessions on two threads at once give the same answers as one, from a
// cold start (the tables are built on first use while both threads want
// them). Built and run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "alembra/alembra.hpp"

namespace alembra {

namespace {

// Lines that reach every table: elements, notes, prefixes, the help text, a
// dialogue and the law menu.
const char* const lines[] = {
    "Kr",   "36",    "krypton", "C6 H12 O6", "H2 O",      "12 mg H2", "2 kmol Na Cl", "1 L O2",
    "help", "boyle", "100",     "2",         "",          "4",        "law",          "4",
    "",     "22.4",  "1",       "273.15",    "Ca (O H)2", "Xx",       "1/3 ug U",
};

std::string run_session() {
    alembra::session s;
    std::string out(s.start());
    for (const char* line : lines) out += s.feed(line);
    out += s.finish_input();
    return out;
}

std::string run_calls() {
    std::string out;
    for (const char* line : lines) {
        out += alembra::answer_line(line).text;
        if (auto f = alembra::read_formula(line)) out += f->normalized + f->weight.text;
        if (auto e = alembra::find_element(line)) out += e->name;
        if (auto a = alembra::convert_amount(line)) out += a->formula;
    }
    return out;
}

TEST(Threads, TwoSessionsAtOnceAnswerAsOne) {
    std::string a, b, c, d;
    {
        std::jthread first([&] { a = run_session(); });
        std::jthread second([&] { b = run_session(); });
        std::jthread third([&] { c = run_calls(); });
        std::jthread fourth([&] { d = run_calls(); });
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, run_session());
    EXPECT_EQ(c, d);
    EXPECT_EQ(c, run_calls());
    EXPECT_NE(a.find("Pressure 2: 50.0"), std::string::npos);
}

}  // namespace
}  // namespace alembra
