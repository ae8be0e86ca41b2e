// Query evaluation: the answer to a query line as typed, an amount answer
// ("12 mg H2"), an element report ("Kr", "36") or a compound answer
// ("C6 H12 O6"), tried in that order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chemical_compounds/compounds.hpp"
#include "query_parsing.hpp"
#include "values/format.hpp"

namespace query_evaluation {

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

   private:
    std::string printed_;
};

// Which of the three attempts answered a line.
enum class answer_kind { none, amount, element, compound };

// Writes the answer to a query line as typed into the text buffer and says
// which attempt gave it; none, with the buffer as it was, when the line has
// no answer. An error or an allocation failure while an answer is built
// sends the line on to the next attempt, or after the last, to none. Never
// throws.
answer_kind answer_query(std::string_view line, values::stream& out, scratch& s);
answer_kind answer_query(std::string_view line, values::stream& out);

// The answer to a query line as typed; nothing when the line has none. Never
// throws.
std::optional<std::string> parse_query(std::string_view line);

// "~S mol of ~A, ~S g, ~S L at STP" for an amount query; the empty text when
// it has no answer.
std::string parse_query_list(const query_parsing::query_parse_result& query);

}  // namespace query_evaluation
