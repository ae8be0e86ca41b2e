// Tests of query evaluation: each answer writer against the general
// formatted output of its control string, and lines that get no answer.
#include "query/query_evaluation.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "amounts/conversions.hpp"
#include "compounds/compound_names.hpp"
#include "compounds/compounds.hpp"
#include "elements/elements.hpp"
#include "grammar/query_parsing.hpp"
#include "numbers/number.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra {

namespace {

using query_evaluation::answer_kind;
using query_evaluation::parse_query;

// Checks query answering by comparing two routes to the same result: the text that answer_query
// writes into a stream, and the text a test builds itself by expanding a control string with
// values::format. The answer helper gives each call its own stream and returns the kind together
// with the written text, so tests using it share no state between lines. Further tests pin the
// order of the attempts, compare answer_query with answer_query_in_turn on random lines, and feed
// malformed or huge lines to parse_query, which must return nullopt.
struct answered {
    answer_kind kind;
    std::string text;
};

answered answer(std::string_view line) {
    values::stream out;
    answer_kind kind = query_evaluation::answer_query(line, out);
    return {kind, out.buffer()};
}

// The element report is written piece by piece; the control string it
// stands for, expanded by format, must give the same text for every element.
TEST(AnswerWriters, ElementReportIsItsControlString) {
    for (const elements::element* e : elements::elements_table()) {
        SCOPED_TRACE(e->name());
        // The boiling point is passed twice because the conditional directive uses up one argument
        // to choose its branch, and the second branch then needs another to print. Without a
        // boiling point the first branch prints "none" and the second copy goes unread.
        const std::string expected = values::format(
            values::to_text,
            "~A (~A)~%Atomic weight: ~A g/mol~%Atomic number: ~A~%"
            "Electronegativity: ~A~%Oxidation states: ~A~%Boiling point: ~:[none~;~A K~]",
            e->name(), e->symbol(), e->atomic_weight(), e->atomic_number(), e->electronegativity(),
            e->oxidation_states(), e->boiling_point(), e->boiling_point());
        // Symbol, name and atomic number must all lead to the same report, so krypton is asked for
        // as Kr, by its name and as 36.
        for (const std::string& line :
             {e->symbol(), e->name(), values::print_number(e->atomic_number())}) {
            answered a = answer(line);
            EXPECT_EQ(a.kind, answer_kind::element) << line;
            EXPECT_EQ(a.text, expected) << line;
        }
    }
}

// Crosses 6 amounts, 10 units and 6 formulas, 360 lines in all, among them zero, a ratio, an
// integer too large for 64 bits and the formula H0.
TEST(AnswerWriters, AmountAnswerIsItsControlString) {
    const std::vector<std::string> amounts = {"12",  "0",   "1/3",
                                              "0.5", "2.5", "100000000000000000000"};
    const std::vector<std::string> units = {"g",  "mol", "L",  "mg",  "kmol",
                                            "uL", "Yg",  "yL", "dag", "kx"};
    const std::vector<std::string> formulas = {"H2", "C6 H12 O6", "Ca (O H)2",
                                               "U",  "H0",        "(Na Cl)3 H2 O"};
    for (const std::string& amount : amounts) {
        for (const std::string& unit : units) {
            for (const std::string& formula : formulas) {
                const std::string line = amount + " " + unit + " " + formula;
                SCOPED_TRACE(line);
                const auto query = query_parsing::amount_query(line);
                // Every combination must at least have the shape of an amount, even with the unit
                // kx. The assertion ends the test before an empty query could be dereferenced
                // below.
                ASSERT_TRUE(query);
                std::optional<std::string> expected;
                // A values::error leaves expected empty, which marks this combination as one
                // without an amount answer. Any other kind of exception is not caught here and
                // fails the test.
                try {
                    conversions::amount a = conversions::parse_amount(*query);
                    expected = values::format(
                        values::to_text, "~S mol of ~A, ~S g, ~S L at STP", a.moles,
                        compounds::pprint_compound_to_text(a.compound), a.grams, a.liters);
                } catch (const values::error&) {
                }
                answered got = answer(line);
                if (expected) {
                    EXPECT_EQ(got.kind, answer_kind::amount);
                    EXPECT_EQ(got.text, *expected);
                } else {
                    // Only the amount kind is ruled out, since a failed amount is still tried as a
                    // formula.
                    EXPECT_NE(got.kind, answer_kind::amount);
                }
            }
        }
    }
}

TEST(AnswerWriters, CompoundAnswerIsItsControlString) {
    for (std::string_view formula :
         {"C6 H12 O6", "H2 O", "Ca (O H)2", "H2O", "(C H3)3 C O H", "H0", "Na Cl  ", "U238"}) {
        SCOPED_TRACE(formula);
        const compounds::compound c = compounds::parse_compound(formula);
        // Nothing stands between the two directives after "Compound: ", so any separator before
        // the description has to come from the description text itself.
        const std::string expected = values::format(
            values::to_text, "Compound: ~A~A~%Formula weight: ~A",
            compounds::pprint_compound_to_text(c), compound_names::get_compound_description_text(c),
            compounds::formula_weight(c));
        answered got = answer(formula);
        EXPECT_EQ(got.kind, answer_kind::compound);
        EXPECT_EQ(got.text, expected);
    }
}

// The three attempts in their order: an amount, then an element, then a
// formula; a line that fits a shape but fails goes on to the formula.
TEST(AnswerQuery, AttemptsInOrder) {
    struct row {
        std::string_view line;
        answer_kind kind;
    };
    // One trailing blank decides between two rows: "Kr" is found as an element, while "Kr " is not
    // and goes on to be read as a formula. An unknown unit as in "12 xg H2" fails as an amount and
    // as a formula too, so it ends with none.
    const row rows[] = {
        {"12 mg H2", answer_kind::amount}, {"Kr", answer_kind::element},
        {"36", answer_kind::element},      {"C H4", answer_kind::compound},
        {"Kr ", answer_kind::compound},    {"12 xg H2", answer_kind::none},
        {"12 kx H2", answer_kind::amount},  // NIL mol of H2, NIL g, NIL L at STP
        {"Xx", answer_kind::none},         {"", answer_kind::none},
        {"1.5", answer_kind::none},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(answer(r.line).kind, r.kind);
    }
}

// A line sorted by its shape gets what the three attempts in turn give it,
// the same kind, text and parts, on lines of every first byte: words, words
// with one byte more, formulas, amounts and their pieces mixed.
TEST(QueryEvaluation, SortingByShapeAgreesWithTheAttemptsInTurn) {
    // Valid words are mixed with separators, stray brackets and the two UTF-8 bytes of an accented
    // letter, so that joined pieces often nearly fit a shape. The empty piece lets a line come out
    // shorter than its piece count.
    const std::string_view pieces[] = {"Kr",     "krypton", "Co",       "co2",  "C", " ",  "H4",
                                       "(O H)2", "12",      "mg",       "3.5",  "/", "",   "\t",
                                       "Xx",     "-",       "\xc3\xa9", "NaCl", ")", "1/2"};
    std::vector<std::string> lines = {"", " Kr", "Kr ", "KR", "36", "12 mg H2", "(O H)2", "é"};
    // The fixed seed and the plain remainder below give the same lines on every run and platform;
    // the standard distributions may differ between libraries.
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        std::string line;
        // Yields one to four pieces: a draw of 7 leaves remainder 3, so k starts at 4. The draw is
        // made once, when the loop starts.
        for (std::size_t k = 1 + random() % 4; k > 0; --k)
            line += pieces[random() % std::size(pieces)];
        lines.push_back(std::move(line));
    }
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        values::stream sorted_out;
        values::stream in_turn_out;
        // Each route gets its own fresh scratch, so parts left by one route or by an earlier line
        // cannot hide a difference.
        query_evaluation::scratch sorted_parts;
        query_evaluation::scratch in_turn_parts;
        const answer_kind sorted = query_evaluation::answer_query(line, sorted_out, sorted_parts);
        const answer_kind in_turn =
            query_evaluation::answer_query_in_turn(line, in_turn_out, in_turn_parts);
        // Stops at the first line where the routes disagree; the trace names that line, and the
        // parts are compared only once kind and text match.
        ASSERT_EQ(sorted, in_turn);
        ASSERT_EQ(sorted_out.buffer(), in_turn_out.buffer());
        const query_evaluation::answer_parts& a = sorted_parts.parts();
        const query_evaluation::answer_parts& b = in_turn_parts.parts();
        EXPECT_EQ(a.element, b.element);
        EXPECT_EQ(a.formula_length, b.formula_length);
        EXPECT_EQ(a.formula_begin, b.formula_begin);
        EXPECT_EQ(a.notes, b.notes);
        // Weight and amount are compared by presence only, so a difference in their values shows
        // here only through the text.
        EXPECT_EQ(a.weight.has_value(), b.weight.has_value());
        EXPECT_EQ(a.amount.has_value(), b.amount.has_value());
    }
}

// Lines that must never raise and never answer, whatever they hold.
TEST(AnswerQuery, HostileLinesGetNoAnswer) {
    // Covers numbers far beyond the built-in integers, brackets nested 100000 deep with and
    // without their closing half, and bytes that are not valid UTF-8. The line with a zero byte is
    // built with an explicit length of 3, because the constructor from a plain C string would stop
    // after "K".
    const std::string lines[] = {
        "12 g 5",
        "99999999999999999999999999999999999999999 Yg H2",
        "1/3 yg H99999999999999999999999999999999999999999",
        std::string(100000, '(') + "H",
        "1 g " + std::string(100000, '(') + "H" + std::string(100000, ')'),
        "1" + std::string(100000, '0') + " g H2",
        "H" + std::string(100000, '9'),
        std::string(1000, '\t'),
        std::string("K\0r", 3),
        "\xff\xfe H2",
    };
    for (const auto& line : lines) {
        // Cuts the trace to 60 bytes so that a failure does not print 100000 brackets; shorter
        // lines are kept whole.
        SCOPED_TRACE(line.substr(0, 60));
        // An exception escaping from parse_query would also fail the test, so this one check
        // covers both raising and answering.
        EXPECT_EQ(parse_query(line), std::nullopt);
    }
}

}  // namespace
}  // namespace alembra
