// What the usual notation says of an answer that the console's notation
// gave, and the structured parts of that answer: shared by the library's
// answerer and its session, so that each reads a line once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alembra/alembra.hpp"
#include "compounds/compounds.hpp"
#include "elements/elements.hpp"
#include "query/query_evaluation.hpp"

namespace alembra::answer_details {

// A number of the engine as the library gives it: its printed text (given,
// or printed here) and the nearest double where there is one.
number to_number(const values::Number& n, std::string_view printed);
number to_number(const values::Number& n);
std::optional<number> to_number(const std::optional<values::Number>& n);

// The library's record of an element of the table.
element public_element(const elements::element& e);

// Whether nothing but spaces follows the first `read` bytes of the text.
bool only_spaces_after(std::string_view text, std::size_t read);
std::string_view without_trailing_spaces(std::string_view text);

// The formula at the start of the text, read as the answers read it: its
// printed form, weight (absent when no float holds it) and how much of the
// text it took up. Raises nothing but the grammar's nesting limit.
struct read_result {
    compounds::weighed_formula found;
    std::string printed;
    std::size_t length = 0;

    bool is_formula() const { return found.found == compounds::reading::formula; }
};
read_result read_text(std::string_view text);

// Whether the console reads a formula at the start of the text whose
// elements are all in the table and whose weight a float holds, as
// read_text finds, with how many bytes of the text it read; without
// printing it. Throws what read_text throws.
bool reads_and_weighs(std::string_view text, std::size_t& read_length);

// The formula of the text in the usual notation, spelled the console's way,
// for a suggestion: the usual reading, or, for text all in small letters,
// its symbols split apart when they split one way only. Nothing when neither
// gives a formula that the console reads whole and weighs.
std::optional<std::string> usual_spelling(std::string_view text);

// What the usual notation has to say about the console's reading of a
// formula's text: the elements whose case was folded, and when the usual
// reading differs, its spelling and a sentence on why.
struct advice {
    std::vector<const elements::element*> folded;
    std::optional<std::string> suggestion;  // of the formula's text alone
    std::string hint;
};
// The advice on a formula's text, whose console reading printed `printed`
// and took `length` bytes: the folded elements, and when the usual reading
// differs, its spelling and a sentence on why.
advice advise(std::string_view text, std::string_view printed, std::size_t length);

// The elements' names, as formula::folded gives them.
std::vector<std::string> folded_names(const std::vector<const elements::element*>& folded);

// The suggestion for a line that has no answer: the whole line respelled, an
// amount's formula respelled within it.
std::optional<std::string> suggestion_for_unanswered(std::string_view line);

// Adds the composition and Hill formulas of a formula, given in the form the
// console prints it, of the given weight. Throws arithmetic_error when a
// mass is beyond a float.
void add_composition(formula& f, std::string_view printed, const values::Number& weight);

// Of the last answer: where its formula was read, its charge (in the usual
// notation), its reading's error (in the usual notation, for a line without
// an answer), the elements whose case the console's reading folded, and the
// usual notation's spelling and hint.
struct advised {
    std::size_t read_length = 0;
    bool read_whole = false;
    std::int64_t charge = 0;
    std::optional<error> failure;
    std::vector<const elements::element*> folded;
    std::optional<std::string> suggestion;
    std::string hint;

    void clear();
};

// Fills `d` for the console's answer of kind k to the line, whose text and
// parts are `text` and `found`: for a compound or an amount, how much was
// read and the usual notation's word on it; for a line without an answer,
// the suggestion. Throws bad_alloc.
void advise_console(query_evaluation::answer_kind k, const query_evaluation::answer_parts& found,
                    std::string_view text, std::string_view line, advised& d);

// Why an answer of the kind given has no answer, without its suggestion;
// nothing for a kind with an answer. Throws bad_alloc.
std::optional<error> error_of_answer(answer_kind kind, const advised& d);

// The structured parts of an answer of the kind given, from its text, its
// parts and what was advised; all absent when memory runs out.
answerer::parts parts_of(answer_kind kind, const query_evaluation::answer_parts& found,
                         std::string_view text, const advised& d) noexcept;

}  // namespace alembra::answer_details
