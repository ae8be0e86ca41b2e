// Compound notes: the table keyed by formula weight and its look-ups.
#include "compounds/compound_names.hpp"

#include <string_view>
#include <utility>

namespace alembra::compound_names {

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

void notes_table::defcompound(std::string_view formula, std::string name) {
    notes_.insert_or_assign(compounds::formula_weight(compounds::get_compound(formula)),
                            compound_notes{.name = std::move(name), .description = {}});
}

void notes_table::defcompound(std::string_view formula, std::string name, std::string description) {
    notes_.insert_or_assign(
        compounds::formula_weight(compounds::get_compound(formula)),
        compound_notes{.name = std::move(name), .description = std::move(description)});
}

const compound_notes* notes_table::notes_for_weight(const values::Number& weight) const {
    auto it = notes_.find(weight);
    return it == notes_.end() ? nullptr : &it->second;
}

const compound_notes* notes_table::get_compound_notes(const compounds::compound& c) const {
    return notes_for_weight(compounds::formula_weight(c));
}

const compound_notes* notes_table::get_compound_notes(std::string_view formula) const {
    return get_compound_notes(compounds::get_compound(formula));
}

const compound_notes* notes_table::get_compound_notes(const values::Number& n) const {
    return get_compound_notes(compounds::get_compound(n));
}

const notes_table& compounds_table() { return notes_table::builtin(); }

const compound_notes* notes_for_weight(const values::Number& weight) {
    return notes_table::builtin().notes_for_weight(weight);
}

std::string description_text(const compound_notes* notes) {
    if (notes == nullptr) return {};
    // " (~A, ~A)" or " (~A)", expanded here; an absent name is written "NIL".
    std::string text = " (";
    text += notes->name ? std::string_view(*notes->name) : std::string_view("NIL");
    if (notes->description) {
        text += ", ";
        text += *notes->description;
    }
    text += ')';
    return text;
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
