// The formula grammar: reads a chemical formula as typed ("C6 H12 O6",
// "Ca (O H)2") into its ordered items. It checks form only; whether a name is
// an element is decided when the compound is weighed or printed.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "elements/elements.hpp"
#include "grammar/char_classes.hpp"
#include "numbers/number.hpp"

namespace alembra::compound_parsing {

// Should the grammar write a trace line for every rule call?
inline bool meta_debug = false;

// The deepest nesting of groups the grammar reads; the parse of a formula
// that opens more groups at once raises simple_error. Weighing and printing
// recurse over the same groups, so this bound keeps all three off the end of
// the stack.
constexpr std::size_t max_group_depth = 1000;

// The classes of this grammar.
using char_classes::formula::nonspace_char;
using char_classes::formula::number_char;
using char_classes::formula::space_char;

struct item;
// A parsed formula: its items in the order they stand in the text. Empty when
// no item could be read at the start of the text.
using formula = std::vector<item>;

enum class item_kind {
    element,       // one atom: a name with no count, or with the count 1
    element_pair,  // count atoms of an element (any count but 1, 0 included)
    group_pair,    // a parenthesised group times its count (1 included)
};

// One item of a formula. element is set for the first two kinds (the grammar
// makes a name word holding the letters as typed), group for a group pair,
// count for both pairs.
struct item {
    item_kind kind = item_kind::element;
    elements::designator element;
    values::Number count = 1;
    formula group;

    // The constructors are user-provided so that building an item in place
    // does not zero the whole record first. The default item is an element
    // alone whose designator is a null element record.
    item() {}
    item(item_kind kind_of, elements::designator element_of, values::Number count_of = 1,
         formula group_of = {})
        : kind(kind_of),
          element(std::move(element_of)),
          count(std::move(count_of)),
          group(std::move(group_of)) {}
};

// Makes the element item of a name and a count text. The count is read as a
// decimal integer (surrounding whitespace and a sign accepted); a count of 1
// gives the element alone, any other the pair. Throws reader_error when the
// count text is empty or holds anything else, such as "." or "/".
item strings_to_element_list(std::string_view name, std::string_view count);

// True when index is at or past the end of the whole string (not of the
// matched stretch).
constexpr bool end_of_string_p(std::string_view string, std::size_t index) {
    return index >= string.size();
}

// What the grammar reports as it reads a formula, in the order of the text,
// for a caller that wants something else than the list of items. The items
// of a level are its element and group reports; a group's own items come
// between its open_group and either its close_group (the group is an item
// of the level around it) or its drop_group (the group did not fit: what it
// read is no part of the formula).
class formula_reader {
   public:
    // An element item: the name as typed, and its count (1 for an element
    // alone, any other whole number for a pair).
    virtual void element(std::string_view name, const values::Number& count) = 0;
    virtual void open_group() = 0;
    virtual void close_group(const values::Number& count) = 0;
    virtual void drop_group() = 0;

   protected:
    ~formula_reader() = default;
};

// Reads a formula from string[index, end) (end npos: the whole text) and
// returns the items read from the start up to the first place where the text
// stops fitting the grammar; whatever follows is ignored. Throws reader_error
// for a count with "." or "/", simple_error for groups nested deeper than
// max_group_depth.
//
//   element-symbol: [@(nonspace-char ch) !(name ch) $[@(nonspace-char ch) !(name ch)]]
//   number:         {[@(number-char ch) !(count ch) $[@(number-char ch) !(count ch)]]
//                    [{@(space-char ch) ")" !(end-of-string-p string index)}
//                     !(back one) !(count #\1)]}
//   whitespace:     [@(space-char ch) $@(space-char ch)]
//   subcompound:    ["(" !(set aside) !(main) ")" !(number) !(force-string-accumulation)
//                    !(close group)]
//   main:           [{[!(element-symbol) !(number) !(force-string-accumulation) !(add element)]
//                     !(subcompound)}
//                    $[!(whitespace)
//                      {[!(element-symbol) !(number) !(force-string-accumulation)
//                        !(add element)]
//                       !(subcompound)}]]
formula parse_compound(std::string_view string, std::size_t index = 0,
                       std::size_t end = std::string_view::npos);

// As parse_compound, but a count with "." or "/" gives nothing instead of an
// error (the depth error is still raised).
std::optional<formula> try_parse_compound(std::string_view string, std::size_t index = 0,
                                          std::size_t end = std::string_view::npos);

// The same grammar over the whole text, reporting each item to the reader
// instead of keeping it: what the reading costs beyond the reader's own is
// the open groups' bookkeeping. False, the reports stopping there, when a
// count is no whole number; throws simple_error as parse_compound.
// With read_end, also stores there how much of the text the formula took
// up: one past the last character of the last item read (0 when none was),
// so that "H2O", read as H2, took up 2 characters.
bool read_formula(std::string_view string, formula_reader& reader, std::size_t* read_end = nullptr);

// read_formula through the rules of the grammar alone, without the one pass
// that read_formula takes first for the formulas that most lines hold: the
// general path that the test of the two holds the pass against.
bool read_formula_by_grammar(std::string_view string, formula_reader& reader,
                             std::size_t* read_end = nullptr);

}  // namespace alembra::compound_parsing
