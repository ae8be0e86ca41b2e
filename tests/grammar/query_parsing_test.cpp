// The two shapes of query line: a single word or number, and an amount.
#include "grammar/query_parsing.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/numbers.hpp"
#include "text/format.hpp"

namespace alembra {

namespace query_parsing {
namespace {

std::string show(const std::optional<std::string_view>& text) {
    return text ? "\"" + std::string(*text) + "\"" : "nothing";
}

std::string show(const std::optional<query_parse_result>& r) {
    if (!r) return "nothing";
    return "(" + std::string(r->amount) + "|" + std::string(r->units) + "|" +
           std::string(r->compound) + ")";
}

struct grammar_case {
    std::string input;
    std::string expected;
};

TEST(NumberOrLetters, WholeStretchOfOneClass) {
    const grammar_case cases[] = {
        {"Kr", "\"Kr\""},
        {"krypton", "\"krypton\""},
        {"36", "\"36\""},
        {"4/2", "\"4/2\""},
        {"3.5", "\"3.5\""},
        {"...", "\"...\""},
        {"NaCl", "\"NaCl\""},
        {"", "\"\""},
        {"C H4", "nothing"},
        {"H2", "nothing"},
        {"36Kr", "nothing"},
        {" Kr", "nothing"},
        {"Kr ", "nothing"},
        {"K\tr", "nothing"},
        {std::string("K\0r", 3), "nothing"},
        {"\xc3\xa9", "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(show(number_or_letters(c.input)), c.expected);
    }
}

TEST(AmountQuery, CutsAmountUnitAndCompound) {
    const grammar_case cases[] = {
        {"12 mg H2", "(12|mg|H2)"},
        {"1/2  mol   C6 H12 O6", "(1/2|mol|C6 H12 O6)"},
        {"12 mg H2 O ", "(12|mg|H2 O )"},
        {"12 mg H2\tx", "(12|mg|H2)"},
        {"1.2.3 g H2", "(1.2.3|g|H2)"},
        {"12 mg \xc3\xa9", "nothing"},
        {"12mg H2", "nothing"},
        {"12 mgH2", "nothing"},
        {"12 mg", "nothing"},
        {"12 mg ", "nothing"},
        {" 12 mg H2", "nothing"},
        {"12 5 H2", "nothing"},
        {"12 m3 H2", "nothing"},
        {"Kr", "nothing"},
        {"C H4", "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(show(amount_query(c.input)), c.expected);
    }
}

// The compound run, scanned eight bytes at a time, stops at the first byte
// that is no standard character, wherever it falls in a word: generated
// texts of printable characters with now and then a byte from the edges of
// the class (31, 32, 126, 127, the line feed, a tab, bytes above 127).
TEST(AmountQuery, CompoundRunStopsAtTheFirstNonstandardByte) {
    test_support::random_bits bits(0x57A2DA2Du);
    const std::string edges("\x1f \x7e\x7f\n\t\0\x80\xff\xc3", 10);
    for (int i = 0; i < 20000; ++i) {
        std::string compound(1 + bits.below(40), 'x');
        for (char& c : compound) {
            c = bits.below(12) == 0 ? edges[bits.below(edges.size())]
                                    : static_cast<char>(33 + bits.below(94));
        }
        std::size_t stop = 0;
        while (stop < compound.size() && standard_char(compound[stop])) ++stop;
        SCOPED_TRACE(i);
        const std::string line = "12 mg H" + compound;
        const std::optional<query_parse_result> r = amount_query(line);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->compound, "H" + compound.substr(0, stop));
    }
}

TEST(AmountQuery, TraceNamesEachRule) {
    values::stream& out = values::trace_output();
    out.buffer().clear();
    meta_debug = true;
    amount_query("12 mg H2");
    meta_debug = false;
    std::string trace = out.buffer();
    out.buffer().clear();
    EXPECT_EQ(trace,
              "AMOUNT : \"12 mg H2\"\n"
              "WHITESPACE : \" mg H2\"\n"
              "UNITS : \"mg H2\"\n"
              "WHITESPACE : \" H2\"\n"
              "COMPOUND : \"H2\"");
}

}  // namespace
}  // namespace query_parsing
}  // namespace alembra
