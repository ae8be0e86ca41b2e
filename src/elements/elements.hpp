// The element record, the table of all elements and the look-ups over it: by
// symbol, by name, by atomic number, by the nearest value of a field, and
// get_element, which accepts whatever designator the caller has in hand.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "elements/element_rows.hpp"
#include "numbers/number.hpp"

namespace alembra::elements {

// A bare identifier carrying a text, as opposed to a string. The formula
// grammar makes one per element name (letters as typed); query evaluation
// makes one from a word of the user's line. Look-ups use its text.
struct name_word {
    std::string text;
};

// The fields of an element, each with its default; absent optional fields
// hold nothing.
struct element_fields {
    std::string name;
    values::Number atomic_weight = values::Number::single_float(0.0f);
    values::Number atomic_number = 0;
    std::string oxidation_states;
    std::optional<values::Number> boiling_point = values::Number::single_float(0.0f);
    std::string symbol;
    std::optional<values::Number> electronegativity = values::Number::single_float(0.0f);
};

// One chemical element. Immutable once built; a record keeps its address for
// as long as the table that made it lives.
class element {
   public:
    const std::string& name() const { return fields_.name; }
    const values::Number& atomic_weight() const { return fields_.atomic_weight; }
    const values::Number& atomic_number() const { return fields_.atomic_number; }
    const std::string& oxidation_states() const { return fields_.oxidation_states; }
    const std::optional<values::Number>& boiling_point() const { return fields_.boiling_point; }
    const std::string& symbol() const { return fields_.symbol; }
    const std::optional<values::Number>& electronegativity() const {
        return fields_.electronegativity;
    }

   private:
    explicit element(element_fields fields) : fields_(std::move(fields)) {}
    friend element make_element(element_fields fields);
    element_fields fields_;
};

// Builds a record after checking each field's kind, from the last field to
// the first: the atomic weight must be a float, the atomic number an integer,
// boiling point and electronegativity a float or absent. Throws type_error
// naming the record kind and the last wrong field.
element make_element(element_fields fields);

// The records whose symbols are one or two letters, as almost every symbol
// is, indexed by those letters with letter case folded: a look-up of a few
// instructions, made in line by a reader that looks up many symbols in a
// row. The record added last wins, as in the table's search order.
class letter_symbols {
   public:
    // What a formula's reader needs of a record, kept together so that one
    // slot gives all of it: the symbol as printed and the weight, when that
    // is a single float (printable is 0 otherwise, and for an empty slot).
    struct entry {
        const element* record = nullptr;
        float weight = 0;
        char symbol[2] = {};         // the symbol's letters; a one-letter symbol's second is 0
        std::uint8_t printable = 0;  // the symbol's length, when weight holds the weight
    };

    // The record of a one- or two-letter symbol; nullptr for any other text
    // and for letters that are no such symbol.
    const element* find(std::string_view text) const {
        if (text.size() - 1 >= 2) return nullptr;  // (an empty text wraps round)
        const std::uint32_t a = letter_index(text[0]);
        if (a > 25) return nullptr;
        if (text.size() == 1) return entries_[slots_[a + 1]].record;
        const std::uint32_t b = letter_index(text[1]);
        if (b > 25) return nullptr;
        return entries_[slots_[(a + 1) << 5 | (b + 1)]].record;
    }
    // The entry of a key of one or two letters, five bits each from 1 for
    // "a" or "A" (the first letter's in the high bits), as a reader that has
    // just read the letters makes it; the key 0 has an empty entry.
    const entry& key_entry(std::uint32_t key) const {
        return entries_[slots_[key & (slots_.size() - 1)]];
    }
    // Stores the record under its symbol; false, storing nothing, for a
    // symbol that is not one or two letters.
    bool insert(std::string_view symbol, const element* e) {
        if (symbol.empty() || symbol.size() > 2) return false;
        const std::uint32_t a = letter_index(symbol[0]);
        const std::uint32_t b = symbol.size() == 2 ? letter_index(symbol[1]) : 0;
        if (a > 25 || (symbol.size() == 2 && b > 25)) return false;
        std::uint16_t& slot = slots_[symbol.size() == 1 ? a + 1 : ((a + 1) << 5 | (b + 1))];
        if (slot == 0) {  // at most one entry a key: far fewer than 2^16
            entries_.emplace_back();
            slot = static_cast<std::uint16_t>(entries_.size() - 1);
        }
        entry& at = entries_[slot];
        at = entry{.record = e};
        if (e != nullptr && e->symbol() == symbol &&
            e->atomic_weight().kind() == values::kind::single_float) {
            at.weight = e->atomic_weight().single_value();
            at.symbol[0] = symbol[0];
            if (symbol.size() == 2) at.symbol[1] = symbol[1];
            at.printable = static_cast<std::uint8_t>(symbol.size());
        }
        return true;
    }

   private:
    // 0 to 25 for an ASCII letter in either case; above 25 for any other byte.
    static std::uint32_t letter_index(char c) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(c | 0x20)) - 'a';
    }

    // Five bits a letter, 1 to 26: one letter keys below 27, two below 2^10.
    // A slot holds the index of its entry; 0, of the empty one.
    std::array<std::uint16_t, 1 << 10> slots_{};
    std::vector<entry> entries_ = std::vector<entry>(1);
};

// Anything get_element accepts: a record, a string, a name word or a number
// (only an integer is a valid atomic number; other numbers are a type error).
using designator = std::variant<const element*, std::string, name_word, values::Number>;

// The nearest-value look-ups read a field through an accessor.
using slot_accessor = std::function<std::optional<values::Number>(const element&)>;

struct get_element_options {
    bool error_p = false;
};

// An element table: records in search order (the record added last comes
// first) and the look-ups over them. The built-in table is made from
// element_rows() on first use and never changed afterwards, so any number of
// threads may read it; a table value of one's own (a test's, say) starts
// empty and grows by defelement. Moving a table keeps its records' addresses;
// it is not copied, since its indexes point into its own records.
class element_table {
   public:
    element_table();
    // The rows added one by one as defelement adds them, in order.
    explicit element_table(std::span<const element_row> rows);
    element_table(element_table&&) noexcept;
    element_table& operator=(element_table&&) noexcept;
    ~element_table();

    // The table of element_rows(), made on the first call.
    static const element_table& builtin();

    // Adds an element at the front of the table (so it is searched first). The
    // weight, boiling point and electronegativity are converted to floats (an
    // exact value becomes the nearest single float); absent stays absent.
    // Throws what make_element throws, leaving the table as it was.
    void defelement(std::string name, values::Number atomic_weight, values::Number atomic_number,
                    std::string oxidation_states, std::optional<values::Number> boiling_point,
                    std::string symbol, std::optional<values::Number> electronegativity);

    // The records in search order.
    const std::vector<const element*>& records() const;

    // The first element in search order for which the predicate holds, or nullptr.
    const element* find_element_if(const std::function<bool(const element&)>& predicate) const;
    // Whole-text comparison without regard to letter case; nullptr when none.
    const element* symbol_element(std::string_view symbol) const;
    const element* name_element(std::string_view name) const;
    // The look-up of a string or a name word's text: by symbol, then by name.
    const element* text_element(std::string_view text) const;
    // The records of the one- and two-letter symbols: what symbol_element
    // finds for a text of one or two letters, and text_element too when it
    // finds anything there.
    const letter_symbols& short_symbols() const;
    // The element whose atomic number is numerically equal to n; nullptr when none.
    const element* atomic_number_element(const values::Number& n) const;
    // The element whose field (read by the accessor; absent values are never
    // candidates) is nearest to the target; the first in search order on a
    // tie; nullptr when the table is empty or no element has a value.
    const element* find_element_if_slot_near(const slot_accessor& accessor,
                                             const values::Number& target) const;
    const element* atomic_weight_element(const values::Number& target) const;
    const element* boiling_point_element(const values::Number& target) const;
    const element* electronegativity_element(const values::Number& target) const;
    // As the free get_element and find_element below, over this table.
    const element* get_element(const designator& d, get_element_options options = {}) const;
    const element* find_element(const designator& d) const;

   private:
    struct state;
    std::unique_ptr<state> state_;
};

// The look-ups below are those of element_table::builtin().

// The built-in table in search order: "Zirconium" first, "Actinium" last.
const std::vector<const element*>& elements_table();

const element* find_element_if(const std::function<bool(const element&)>& predicate);
const element* symbol_element(std::string_view symbol);
const element* name_element(std::string_view name);
const element* text_element(std::string_view text);
const letter_symbols& short_symbols();
const element* atomic_number_element(const values::Number& n);
const element* find_element_if_slot_near(const slot_accessor& accessor,
                                         const values::Number& target);
const element* atomic_weight_element(const values::Number& target);
const element* boiling_point_element(const values::Number& target);
const element* electronegativity_element(const values::Number& target);

// A record is returned as it is; a string or name word is tried as a symbol,
// then as a name; an integer as an atomic number. Returns nullptr when nothing
// is found, unless error_p is set: then throws simple_error
// "Element ~S not found". Throws type_error for a number that is no integer.
const element* get_element(const designator& d, get_element_options options = {});
// What get_element finds, for a caller that only needs to know whether the
// designator names an element: nullptr also for a number that is no integer.
// Never throws.
const element* find_element(const designator& d);

}  // namespace alembra::elements
