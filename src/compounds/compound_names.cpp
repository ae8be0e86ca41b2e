// Compound notes: the table keyed by formula weight and its look-ups.
#include "compounds/compound_names.hpp"

#include <atomic>
#include <mutex>
#include <string_view>
#include <utility>

#include "compounds/compounds_table.hpp"

namespace alembra::compound_names {
namespace {

// Lives for the whole run and is never torn down, like the element table.
notes_table& raw_table() {
    static notes_table& notes = *new notes_table;
    return notes;
}

// The built-in notes are added on the table's first use, once, as the
// element table adds its rows.
std::once_flag builtin_once;
std::atomic<bool> builtin_ready{false};
thread_local bool filling_builtin = false;

notes_table& table() {
    if (!builtin_ready.load(std::memory_order_acquire)) {
        std::call_once(builtin_once, [] {
            filling_builtin = true;
            compounds_table::initialize();
            filling_builtin = false;
        });
        builtin_ready.store(true, std::memory_order_release);
    }
    return raw_table();
}

notes_table& target() { return filling_builtin ? raw_table() : table(); }

}  // namespace

const notes_table& compounds_table() { return table(); }

void defcompound(std::string_view formula, std::string name) {
    target().insert_or_assign(compounds::formula_weight(compounds::get_compound(formula)),
                              compound_notes{.name = std::move(name), .description = {}});
}

void defcompound(std::string_view formula, std::string name, std::string description) {
    target().insert_or_assign(
        compounds::formula_weight(compounds::get_compound(formula)),
        compound_notes{.name = std::move(name), .description = std::move(description)});
}

const compound_notes* notes_for_weight(const values::Number& weight) {
    const notes_table& notes = table();
    auto it = notes.find(weight);
    return it == notes.end() ? nullptr : &it->second;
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
    return notes_for_weight(compounds::formula_weight(c));
}

const compound_notes* get_compound_notes(std::string_view formula) {
    return get_compound_notes(compounds::get_compound(formula));
}

const compound_notes* get_compound_notes(const values::Number& n) {
    return get_compound_notes(compounds::get_compound(n));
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

void initialize() {
    std::call_once(builtin_once, [] {});
    builtin_ready.store(true, std::memory_order_release);
    raw_table().clear();
}

}  // namespace alembra::compound_names
