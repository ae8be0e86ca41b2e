// Compound notes: the common name and a short note of well-known compounds,
// found by formula weight, so that any formula weighing exactly the same as a
// known compound gets that compound's name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "compounds/compounds.hpp"
#include "numbers/number.hpp"

namespace alembra::compound_names {

// The notes of one compound. Never changed once built.
struct compound_notes {
    std::optional<std::string> name;
    std::optional<std::string> description;
};

// Hashing and equality by identity of kind and value: the single float
// 18.01528 is never the same key as an integer, a ratio or a double float.
struct identity_hasher {
    std::size_t operator()(const values::Number& n) const { return identity_hash(n); }
};
struct identity_equal {
    bool operator()(const values::Number& a, const values::Number& b) const {
        return identical(a, b);
    }
};

using notes_table =
    std::unordered_map<values::Number, compound_notes, identity_hasher, identity_equal>;

// A table mapping formula weights to compound notes. It holds the built-in
// notes from its first use on; defcompound and initialize change it, and are
// for building other tables in tests: no look-up may run on another thread
// meanwhile.
const notes_table& compounds_table();

// Stores the notes under the formula weight of the parsed formula, replacing
// any notes stored under the same weight. Throws what parsing and weighing
// the formula throw.
void defcompound(std::string_view formula, std::string name);
void defcompound(std::string_view formula, std::string name, std::string description);

// The notes stored under the formula weight of the compound, of the parsed
// text, or of the empty compound that a number stands for; nullptr when none.
// Throws what parsing and weighing throw.
const compound_notes* get_compound_notes(const compounds::compound& c);
const compound_notes* get_compound_notes(std::string_view formula);
const compound_notes* get_compound_notes(const values::Number& n);

// The notes stored under a formula weight already computed; nullptr when none.
const compound_notes* notes_for_weight(const values::Number& weight);

// The text shown after a printed formula for these notes (see below); the
// empty string for nullptr.
std::string description_text(const compound_notes* notes);

// The text shown after a printed formula: " (name)" or " (name, description)",
// or the empty string when there are no notes. Throws as get_compound_notes.
std::string get_compound_description_text(const compounds::compound& c);
std::string get_compound_description_text(std::string_view formula);
std::string get_compound_description_text(const values::Number& n);

// Empties the table (the built-in notes are then not added on first use).
void initialize();

}  // namespace alembra::compound_names
