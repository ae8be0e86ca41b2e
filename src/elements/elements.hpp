// The element record, the table of all elements and the look-ups over it: by
// symbol, by name, by atomic number, by the nearest value of a field, and
// get_element, which accepts whatever designator the caller has in hand.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// One chemical element. Immutable once built; a record made by defelement
// keeps its address for the whole run, even after initialize().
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

// Anything get_element accepts: a record, a string, a name word or a number
// (only an integer is a valid atomic number; other numbers are a type error).
using designator = std::variant<const element*, std::string, name_word, values::Number>;

// The table holds the built-in elements from its first use on; nothing needs
// to set it up. The two operations below change it, and are for building
// other tables in tests: no look-up may run on another thread meanwhile.

// Empties the element table (the built-in rows are then not added on first
// use).
void initialize();

// Adds an element at the front of the table (so it is searched first). The
// weight, boiling point and electronegativity are converted to floats (an
// exact value becomes the nearest single float); absent stays absent.
void defelement(std::string name, values::Number atomic_weight, values::Number atomic_number,
                std::string oxidation_states, std::optional<values::Number> boiling_point,
                std::string symbol, std::optional<values::Number> electronegativity);

// The table in search order: the element defined last comes first.
const std::vector<const element*>& elements_table();

// The first element in search order for which the predicate holds, or nullptr.
const element* find_element_if(const std::function<bool(const element&)>& predicate);
// Whole-text comparison without regard to letter case; nullptr when none.
const element* symbol_element(std::string_view symbol);
const element* name_element(std::string_view name);
// The look-up of a string or a name word's text: by symbol, then by name.
const element* text_element(std::string_view text);
// The element whose atomic number is numerically equal to n; nullptr when none.
const element* atomic_number_element(const values::Number& n);

// The element whose field (read by the accessor; absent values are never
// candidates) is nearest to the target; the first in search order on a tie;
// nullptr when the table is empty or no element has a value.
using slot_accessor = std::function<std::optional<values::Number>(const element&)>;
const element* find_element_if_slot_near(const slot_accessor& accessor,
                                         const values::Number& target);
const element* atomic_weight_element(const values::Number& target);
const element* boiling_point_element(const values::Number& target);
const element* electronegativity_element(const values::Number& target);

struct get_element_options {
    bool error_p = false;
};

// A record is returned as it is; a string or name word is tried as a symbol,
// then as a name; an integer as an atomic number. Returns nullptr when nothing
// is found, unless error_p is set: then throws simple_error
// "Element ~S not found". Throws type_error for a number that is no integer.
const element* get_element(const designator& d, get_element_options options = {});

}  // namespace alembra::elements
