// Compound notes: the common name and a short note of well-known compounds,
// found by formula weight, so that any formula weighing exactly the same as a
// known compound gets that compound's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compounds/compounds.hpp"
#include "compounds/note_rows.hpp"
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

// A table mapping formula weights to compound notes. The built-in table is
// made from note_rows() on first use and never changed afterwards, so any
// number of threads may read it; a table value of one's own (a test's, say)
// starts empty, or as a copy, and grows by defcompound.
class notes_table {
   public:
    notes_table() = default;
    // The rows stored one by one as defcompound stores them, in order.
    explicit notes_table(std::span<const note_row> rows);
    // A copy indexes its own notes.
    notes_table(const notes_table& other);
    notes_table& operator=(const notes_table& other);
    notes_table(notes_table&&) noexcept = default;
    notes_table& operator=(notes_table&&) noexcept = default;

    // The table of note_rows(), made on the first call.
    static const notes_table& builtin();

    // Stores the notes under the formula weight of the parsed formula,
    // replacing any notes stored under the same weight. Throws what parsing
    // and weighing the formula throw, leaving the table as it was.
    void defcompound(std::string_view formula, std::string name);
    void defcompound(std::string_view formula, std::string name, std::string description);

    // The notes stored under a formula weight already computed; nullptr when none.
    const compound_notes* notes_for_weight(const values::Number& weight) const {
        if (weight.kind() != values::kind::single_float) return notes_for_other(weight);
        if (singles_.empty()) return nullptr;
        const float f = weight.single_value();
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (std::size_t i = slot_of(bits); singles_[i].notes != nullptr;
             i = (i + 1) & (singles_.size() - 1)) {
            if (singles_[i].bits == bits) return singles_[i].notes;
        }
        return nullptr;
    }
    // The notes stored under the formula weight of the compound, of the parsed
    // text, or of the empty compound that a number stands for; nullptr when
    // none. Throws what parsing and weighing throw.
    const compound_notes* get_compound_notes(const compounds::compound& c) const;
    const compound_notes* get_compound_notes(std::string_view formula) const;
    const compound_notes* get_compound_notes(const values::Number& n) const;

    std::size_t size() const { return notes_.size(); }
    bool empty() const { return notes_.empty(); }

   private:
    // The notes under single float keys, the weight of every formula, by the
    // key's bits: open addressing, at most half full. Keep in sync with
    // notes_, which holds the notes themselves (its nodes never move).
    struct single_slot {
        std::uint32_t bits = 0;
        const compound_notes* notes = nullptr;  // nullptr: an empty slot
    };
    void index_single(float key, const compound_notes* notes);
    // Makes the index anew, with room for `count` single float keys.
    void reindex(std::size_t count);
    // The first slot to probe: the top bits of a multiplicative hash.
    std::size_t slot_of(std::uint32_t bits) const { return (bits * 2654435761u) >> single_shift_; }

    void store(values::Number key, compound_notes notes);
    // notes_for_weight of a weight that is no single float.
    const compound_notes* notes_for_other(const values::Number& weight) const;

    std::unordered_map<values::Number, compound_notes, identity_hasher, identity_equal> notes_;
    std::vector<single_slot> singles_;  // a power of two long, or empty
    std::size_t single_count_ = 0;
    unsigned single_shift_ = 32;  // 32 less the bits of singles_'s size
};

// The look-ups below are those of notes_table::builtin(), which
// compounds_table() returns.

const notes_table& compounds_table();

const compound_notes* get_compound_notes(const compounds::compound& c);
const compound_notes* get_compound_notes(std::string_view formula);
const compound_notes* get_compound_notes(const values::Number& n);

const compound_notes* notes_for_weight(const values::Number& weight);

// The text shown after a printed formula for these notes (see below); the
// empty string for nullptr.
std::string description_text(const compound_notes* notes);
// Appends that text to out.
void append_description_text(std::string& out, const compound_notes* notes);

// The text shown after a printed formula: " (name)" or " (name, description)",
// or the empty string when there are no notes. Throws as get_compound_notes.
std::string get_compound_description_text(const compounds::compound& c);
std::string get_compound_description_text(std::string_view formula);
std::string get_compound_description_text(const values::Number& n);

}  // namespace alembra::compound_names
