// Compound notes: the table keyed by formula weight and its look-ups.
#include "compounds/compound_names.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace alembra::compound_names {

// Rows are stored in order, so when two formulas weigh the same the later row's notes replace the
// earlier one's.
notes_table::notes_table(std::span<const note_row> rows) {
    for (const note_row& row : rows) {
        if (row.description) {
            defcompound(row.formula, std::string(row.name), std::string(*row.description));
        } else {
            defcompound(row.formula, std::string(row.name));
        }
    }
}

const notes_table& notes_table::builtin() {
    // Made once, whichever thread gets here first, and never torn down, like
    // the element table.
    static const notes_table& table = *new notes_table(note_rows());
    return table;
}

// The key is the weight of the parsed formula, not its text. Additions follow the order in the
// formula, so two spellings of the same atoms can differ in the last bit of a float and get
// separate entries.
void notes_table::defcompound(std::string_view formula, std::string name) {
    store(compounds::formula_weight(compounds::get_compound(formula)),
          compound_notes{.name = std::move(name), .description = {}});
}

void notes_table::defcompound(std::string_view formula, std::string name, std::string description) {
    store(compounds::formula_weight(compounds::get_compound(formula)),
          compound_notes{.name = std::move(name), .description = std::move(description)});
}

// The index slots point into the notes_ of their own table, so they are rebuilt over the copied
// map instead of being copied.
notes_table::notes_table(const notes_table& other) : notes_(other.notes_) {
    reindex(other.single_count_);
}

// The copy is complete before anything here changes, so a throw while copying leaves this table as
// it was.
notes_table& notes_table::operator=(const notes_table& other) {
    if (this != &other) *this = notes_table(other);
    return *this;
}

// Sizes the index to a power of two, at least 64 and at least twice count, with the shift kept at
// 32 minus the size's base-two logarithm. A count of 33 needs 66 slots, so size becomes 128 and
// shift 25.
void notes_table::reindex(std::size_t count) {
    std::size_t size = 64;
    unsigned shift = 32 - 6;
    while (size < 2 * count) {
        size *= 2;
        --shift;
    }
    // Allocated before any member changes, so a failure here keeps the old index usable.
    std::vector<single_slot> fresh(size);
    singles_.swap(fresh);
    single_shift_ = shift;
    // index_single counts each entry again as it goes in.
    single_count_ = 0;
    for (const auto& [key, notes] : notes_) {
        if (key.kind() == values::kind::single_float) index_single(key.single_value(), &notes);
    }
}

void notes_table::store(values::Number key, compound_notes notes) {
    // Room in the index first, so that a failure leaves both as they were.
    if (key.kind() == values::kind::single_float && 2 * (single_count_ + 1) > singles_.size()) {
        // Keeps at least half the slots empty: 64 slots take 32 entries, and the 33rd doubles
        // them.
        reindex(single_count_ + 1);
    }
    auto [at, inserted] = notes_.insert_or_assign(key, std::move(notes));
    // A replaced entry stays at its address, so its slot already points to the new notes.
    if (inserted && key.kind() == values::kind::single_float) {
        index_single(key.single_value(), &at->second);
    }
}

// Linear probing on the float's bit pattern. The mask wraps the last slot to the first (63 + 1
// becomes 0 of 64) and needs a power-of-two size; the search ends because store and reindex leave
// empty slots.
void notes_table::index_single(float key, const compound_notes* notes) {
    std::uint32_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    std::size_t i = slot_of(bits);
    while (singles_[i].notes != nullptr && singles_[i].bits != bits) {
        i = (i + 1) & (singles_.size() - 1);
    }
    if (singles_[i].notes == nullptr) ++single_count_;
    singles_[i] = {bits, notes};
}

const compound_notes* notes_table::notes_for_other(const values::Number& weight) const {
    auto it = notes_.find(weight);
    return it == notes_.end() ? nullptr : &it->second;
}

// Compounds are matched by weight alone, so different formulas of equal weight find the same
// notes.
const compound_notes* notes_table::get_compound_notes(const compounds::compound& c) const {
    return notes_for_weight(compounds::formula_weight(c));
}

const compound_notes* notes_table::get_compound_notes(std::string_view formula) const {
    return get_compound_notes(compounds::get_compound(formula));
}

// get_compound turns every number into the empty compound, so this looks up the integer weight 0
// whatever n is.
const compound_notes* notes_table::get_compound_notes(const values::Number& n) const {
    return get_compound_notes(compounds::get_compound(n));
}

const notes_table& compounds_table() { return notes_table::builtin(); }

const compound_notes* notes_for_weight(const values::Number& weight) {
    static const notes_table& table = notes_table::builtin();  // (a look-up every answer makes)
    return table.notes_for_weight(weight);
}

std::string description_text(const compound_notes* notes) {
    std::string text;
    append_description_text(text, notes);
    return text;
}

// Null notes append nothing, so callers need no check of their own when a weight has no entry.
void append_description_text(std::string& out, const compound_notes* notes) {
    if (notes == nullptr) return;
    // " (~A, ~A)" or " (~A)", expanded here; an absent name is written "NIL".
    out += " (";
    out += notes->name ? std::string_view(*notes->name) : std::string_view("NIL");
    if (notes->description) {
        out += ", ";
        out += *notes->description;
    }
    out += ')';
}

const compound_notes* get_compound_notes(const compounds::compound& c) {
    return notes_table::builtin().get_compound_notes(c);
}

const compound_notes* get_compound_notes(std::string_view formula) {
    return notes_table::builtin().get_compound_notes(formula);
}

const compound_notes* get_compound_notes(const values::Number& n) {
    return notes_table::builtin().get_compound_notes(n);
}

std::string get_compound_description_text(const compounds::compound& c) {
    return description_text(get_compound_notes(c));
}

std::string get_compound_description_text(std::string_view formula) {
    return description_text(get_compound_notes(formula));
}

std::string get_compound_description_text(const values::Number& n) {
    return description_text(get_compound_notes(n));
}

}  // namespace alembra::compound_names
