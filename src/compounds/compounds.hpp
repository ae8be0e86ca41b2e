// Compounds: a parsed formula taken as an ordered list of element items and
// groups with counts, its formula weight and its printed (normalised) form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "elements/elements.hpp"
#include "grammar/parsing.hpp"
#include "numbers/number.hpp"
#include "text/format.hpp"

namespace alembra::compounds {

// An item: an element alone (one atom), an element with a count, or a group
// (itself a compound) with a count. Any Number is accepted as a count.
using item = compound_parsing::item;
using item_kind = compound_parsing::item_kind;
// A compound: its items in formula order. The empty compound stands for no
// compound at all.
using compound = compound_parsing::formula;

// The formula read from the text; empty when the text is not a formula.
// Throws reader_error for a count that is not a whole number.
compound parse_compound(std::string_view text);
// As parse_compound, but nothing instead of the error for a count that is not
// a whole number.
std::optional<compound> try_parse_compound(std::string_view text);

// What reading a formula straight into its answer found.
enum class reading {
    formula,          // a formula whose elements are all in the table
    no_formula,       // no item could be read at the start of the text
    bad_count,        // a count is no whole number
    unknown_element,  // an element is not in the table
};

struct weighed_formula {
    reading found = reading::no_formula;
    // For a formula, its formula weight; nothing when weighing it raises an
    // error (a weight that no float holds).
    std::optional<values::Number> weight;
};

// Reads the formula of the text as parse_compound does and, for a formula
// whose elements are all in the table, appends its printed form to `printed`
// (as pprint_compound writes it) and weighs it (as formula_weight does),
// without keeping its items: beyond the printed form, the reading takes
// memory for the groups open at once only. `printed` is left as it was
// unless a formula is found. Throws simple_error for groups nested too
// deeply (and bad_alloc when memory runs out).
// With read_length, also stores there how many bytes of the text the
// formula took up ("H2O", read as H2: 2).
weighed_formula read_and_weigh(std::string_view text, std::string& printed,
                               std::size_t* read_length = nullptr);

// A compound is returned as it is; a text is parsed (as parse_compound); a
// number gives the empty compound.
inline const compound& get_compound(const compound& c) { return c; }
compound get_compound(std::string_view text);
compound get_compound(const values::Number& n);

// The formula weight, summed over the items in list order from the integer 0
// (the empty compound weighs the integer 0). A group weighs its group's
// weight times its count, an element its atomic weight, times its count for a
// pair. Throws type_error for an element that is not in the table.
values::Number formula_weight(const compound& c);
values::Number formula_weight(const item& i);
values::Number formula_weight(const elements::designator& d);

struct pprint_options {
    bool parens = false;  // write the whole form inside "(" and ")"
};

// Writes the printed form: the items separated by single spaces, each element
// as its symbol from the table followed by its count ("H2 O", "Ca (O H)2");
// a group inside parentheses, always followed by its count ("(O H)1"). Throws
// type_error for an element that is not in the table and for the empty
// compound (also as a group).
void pprint_compound(const compound& c, values::stream& out, pprint_options options = {});

// The printed form as a text (the same errors).
std::string pprint_compound_to_text(const compound& c, bool parens = false);

// True when printing and weighing the compound raise no type error (it is
// not empty, every element is in the table, and no group is empty); then
// every element designator has been replaced by the record it names, so that
// weighing and printing look nothing up, and the compound prints and weighs
// as before. Never throws.
bool resolve(compound& c);

}  // namespace alembra::compounds
