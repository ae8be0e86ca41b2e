// The formula grammar: reads a chemical formula as typed ("C6 H12 O6",
// "Ca (O H)2") into its ordered items. It checks form only; whether a name is
// an element is decided when the compound is weighed or printed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "elements/elements.hpp"
#include "grammar/char_classes.hpp"
#include "numbers/decimal.hpp"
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

    // The same reports for a count that fits 64 bits, as most do: the grammar
    // makes no Number for them. A reader that takes every count as a Number
    // keeps these, which make one.
    virtual void small_element(std::string_view name, std::int64_t count) {
        element(name, values::Number(count));
    }
    virtual void close_small_group(std::int64_t count) { close_group(values::Number(count)); }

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

// The formulas that most lines hold, read in one pass without the matching
// engine: elements and groups apart by spaces, each count right after its
// element or group, nothing but spaces after the last item. On these the
// grammar reads the whole text, and reports exactly what this pass reports.
// Keep in sync with the rules of the grammar; the test
// FormulaGrammar.OnePassAgreesWithTheGrammar holds the two together.
//
//   simple: item $[space $space item] $space
//   item:   { [letter $letter ?count] ["(" simple ")" ?count] }, followed by a
//           space, ")" inside a group, or the end
//   count:  1 to max_int64_digits digits
//
// Reports each item to the reader as it is read, in the grammar's order:
// reader.element(name, count) (or reader.element(name, key, count) for a
// reader that takes the key: the name's letters five bits each, as
// letter_symbols keys them, 0 for a name of more than two letters),
// reader.open_group() and reader.close_group(count), with 1 for an absent
// count. Each returns false
// to stop the reading. True when the whole text is of this shape and the
// reader never stopped; then read_end is one past the last item. False
// otherwise, and what was reported is to be forgotten: the text is the
// grammar's to read.
template <class Reader>
bool read_simple_formula(std::string_view text, Reader& reader, std::size_t& read_end);

// read_formula through the rules of the grammar alone, without the one pass
// that read_formula takes first for the formulas that most lines hold: the
// general path that the test of the two holds the pass against.
bool read_formula_by_grammar(std::string_view string, formula_reader& reader,
                             std::size_t* read_end = nullptr);

namespace one_pass {

constexpr bool is_letter(char c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// 1 to 26 for a letter in either case: five bits of a name's key, which the
// one pass makes as it reads the letters.
constexpr std::uint32_t letter_key(char c) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(c | 0x20)) - ('a' - 1);
}

}  // namespace one_pass

template <class Reader>
bool read_simple_formula(std::string_view text, Reader& reader, std::size_t& read_end) {
    using one_pass::is_letter;
    using values::is_decimal_digit;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    std::size_t depth = 0;
    // The count at p (1 where no digits stand), p moved past it; false when
    // what follows is not a space, a ")" or the end, or the count is longer
    // than 64 bits surely hold (the grammar reads those, and rejects "." and
    // "/", itself).
    auto count = [&p, end](std::int64_t& value) {
        value = 0;
        std::size_t digits = 0;
        while (p != end && is_decimal_digit(*p)) {
            if (++digits > values::max_int64_digits) return false;
            value = value * 10 + (*p++ - '0');
        }
        if (digits == 0) value = 1;
        return p == end || *p == ' ' || *p == ')';
    };
    // The ")" of the groups that end at p, each with its count; false on a
    // ")" that closes no group.
    auto close_groups = [&] {
        while (p != end && *p == ')') {
            if (depth == 0) return false;
            --depth;
            ++p;
            std::int64_t value;
            if (!count(value) || !reader.close_group(value)) return false;
        }
        return true;
    };
    auto skip_spaces = [&p, end] {
        while (p != end && *p == ' ') ++p;
    };
    for (;;) {
        // An item, or the "(" of a group, which starts its items.
        while (p != end && *p == '(') {
            if (++depth > max_group_depth) return false;  // the grammar raises its error
            ++p;
            if (!reader.open_group()) return false;
        }
        if (p == end || !is_letter(*p)) return false;
        const char* const name = p;
        // The first letter, a second, then any more (which leave no key).
        std::uint32_t key = one_pass::letter_key(*p++);
        if (p != end) {
            if (const std::uint32_t second = one_pass::letter_key(*p); second - 1 < 26) {
                key = key << 5 | second;
                ++p;
                while (p != end && is_letter(*p)) {
                    ++p;
                    key = 0;
                }
            }
        }
        const std::string_view letters(name, static_cast<std::size_t>(p - name));
        std::int64_t value;
        if (!count(value)) return false;
        if constexpr (requires { reader.element(letters, key, value); }) {
            if (!reader.element(letters, key, value)) return false;
        } else {
            if (!reader.element(letters, value)) return false;
        }
        // count() left p at the end, a space or a ")".
        if (p != end && *p == ')' && !close_groups()) return false;
        if (depth == 0) read_end = static_cast<std::size_t>(p - begin);
        if (p == end) return depth == 0;
        // *p is a space: the next item, or trailing spaces.
        do {
            ++p;
        } while (p != end && *p == ' ');
        if (p == end) return depth == 0;
        if (*p == ')') {  // spaces before a group's ")"
            if (!close_groups()) return false;
            if (depth == 0) read_end = static_cast<std::size_t>(p - begin);
            if (p == end) return depth == 0;
            skip_spaces();
            if (p == end) return depth == 0;
            if (*p == ')') return false;  // no item between: left to the grammar
        }
    }
}

}  // namespace alembra::compound_parsing
