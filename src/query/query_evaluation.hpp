// Query evaluation: the answer to a query line as typed, an amount answer
// ("12 mg H2"), an element report ("Kr", "36") or a compound answer
// ("C6 H12 O6"), tried in that order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "amounts/conversions.hpp"
#include "compounds/compound_names.hpp"
#include "compounds/compounds.hpp"
#include "elements/elements.hpp"
#include "grammar/query_parsing.hpp"
#include "text/format.hpp"

namespace alembra::query_evaluation {

// Where a printed piece of an answer lies in the text buffer it was written
// to: bytes [begin, end).
struct piece {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// What the last answer was made of, for a caller that wants its parts as
// well as its text. Each field is set by the answer of its kind only. The
// pieces say where the answer printed its formula and numbers, so that a
// caller takes them from the text instead of printing them again (and they
// cannot differ from it).
struct answer_parts {
    const elements::element* element = nullptr;  // an element answer's record
    // A compound answer's: how many bytes of the line the formula took up
    // ("H2O", read as H2: 2), its weight and its notes (null without any).
    // An amount answer's: where its formula text starts in the line, and
    // where what was read of it ends ("18 g H2O": 5 and 7).
    std::size_t formula_begin = 0;
    std::size_t formula_length = 0;
    std::optional<values::Number> weight;
    const compound_names::compound_notes* notes = nullptr;
    std::optional<conversions::conversion> amount;  // an amount answer's
    // The printed formula of a compound or an amount answer; the weight of a
    // compound answer; the moles, grams and litres of an amount answer ("NIL"
    // where absent).
    piece formula_text, weight_text, moles_text, grams_text, liters_text;
    // Whether memory ran out in an attempt at an answer: a line without an
    // answer then may have one after all.
    bool memory_ran_out = false;

    // Back to the parts of no answer, field by field (no whole new value to
    // make and let go for every line). Keep in sync with the fields above.
    void clear() {
        element = nullptr;
        formula_begin = formula_length = 0;
        weight.reset();
        notes = nullptr;
        amount.reset();
        formula_text = weight_text = moles_text = grams_text = liters_text = piece{};
        memory_ran_out = false;
    }
};

// Storage that answering reuses from line to line. Each caller that answers
// lines one after another keeps one (a session does); it holds nothing
// between lines that changes an answer.
class scratch {
   public:
    scratch() = default;
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;

    // The text the formula of an amount answer is printed into.
    std::string& printed() { return printed_; }

    // The parts of the last answer.
    answer_parts& parts() { return parts_; }
    const answer_parts& parts() const { return parts_; }

   private:
    std::string printed_;
    answer_parts parts_;
};

// Which of the three attempts answered a line.
enum class answer_kind { none, amount, element, compound };

// Writes the answer to a query line as typed into the text buffer and says
// which attempt gave it, with its parts in the scratch; none, with the buffer
// as it was, when the line has no answer. An error or an allocation failure while an answer is
// built sends the line on to the next attempt, or after the last, to none. Never throws.
answer_kind answer_query(std::string_view line, values::stream& out, scratch& s);
answer_kind answer_query(std::string_view line, values::stream& out);

// As answer_query, by the three attempts in turn whatever the line's shape:
// the general path, which answer_query takes only for a line that starts
// with a number character, and the test of the two holds it against.
answer_kind answer_query_in_turn(std::string_view line, values::stream& out, scratch& s);

// The answer to a query line as typed; nothing when the line has none. Never
// throws.
std::optional<std::string> parse_query(std::string_view line);

// "~S mol of ~A, ~S g, ~S L at STP" for an amount query; the empty text when
// it has no answer.
std::string parse_query_list(const query_parsing::query_parse_result& query);

}  // namespace alembra::query_evaluation
