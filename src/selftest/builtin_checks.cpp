// The built-in checks of the element look-ups, the temperature conversions
// and the metric prefixes, reported through the check harness.
#include "selftest/builtin_checks.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "amounts/conversions.hpp"
#include "elements/elements.hpp"
#include "numbers/number.hpp"
#include "selftest/unittest.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra::builtin_checks {

namespace {

using namespace elements;
using conversions::celcius_to_kelvin;
using conversions::kelvin_to_celcius;
using conversions::prefixed_to_base;

// The field read of a look-up's result: reading a field of nothing is a
// type error, as it is for every caller that forgets to test the result.
const element& deref(const element* e, std::string_view accessor) {
    // Throwing here rather than returning false means a failed look-up ends the whole test
    // function: check does not catch it, so the cases after it are neither run nor reported.
    if (e == nullptr) {
        values::raise<values::type_error>(
            values::format(values::to_text, "~A: NIL is not an element", accessor));
    }
    return *e;
}

// Returns a reference into the element's own record, so the result is valid only as long as the
// table that holds it.
const std::string& name_of(const element* e) { return deref(e, "element_name").name(); }
const std::string& symbol_of(const element* e) { return deref(e, "element_symbol").symbol(); }

}  // namespace

// The text of each case is only a label for the report; the lambda beside it is what runs, so the
// two must be changed together. Capturing the table by reference is enough, since check runs every
// lambda before this function returns.
bool test_elements(const element_table& table) {
    using values::Number;
    return unittest::check({
        {"(STRING= (ELEMENT-NAME (SYMBOL-ELEMENT \"Kr\")) \"Krypton\")",
         [&table] { return name_of(table.symbol_element("Kr")) == "Krypton"; }},
        {"(STRING= (ELEMENT-NAME (SYMBOL-ELEMENT \"o\")) \"Oxygen\")",
         [&table] { return name_of(table.symbol_element("o")) == "Oxygen"; }},
        {"(STRING= (ELEMENT-SYMBOL (NAME-ELEMENT \"gold\")) \"Au\")",
         [&table] { return symbol_of(table.name_element("gold")) == "Au"; }},
        {"(STRING= (ELEMENT-NAME (ATOMIC-NUMBER-ELEMENT 12)) \"Magnesium\")",
         [&table] { return name_of(table.atomic_number_element(Number(12))) == "Magnesium"; }},
        {"(STRING= (ELEMENT-NAME (ATOMIC-WEIGHT-ELEMENT 16)) \"Oxygen\")",
         [&table] { return name_of(table.atomic_weight_element(Number(16))) == "Oxygen"; }},
        {"(STRING= (ELEMENT-NAME (BOILING-POINT-ELEMENT 120.0)) \"Krypton\")",
         [&table] {
             // The look-ups by weight, boiling point and electronegativity take the nearest value,
             // so the numbers here are round ones near the element's own and need not equal it.
             return name_of(table.boiling_point_element(Number::single_float(120.0f))) == "Krypton";
         }},
        {"(STRING= (ELEMENT-NAME (ELECTRONEGATIVITY-ELEMENT 4.0)) \"Fluorine\")",
         [&table] {
             return name_of(table.electronegativity_element(Number::single_float(4.0f))) ==
                    "Fluorine";
         }},
    });
}

bool test_get_element(const element_table& table) {
    using values::Number;
    // The argument's type selects the kind of designator: a std::string holding a symbol or a
    // name, an element pointer, a Number or a name_word. The strings are built explicitly so that
    // no bare literal has to be converted. The unknown name is compared with nullptr directly,
    // because name_of would throw on it.
    return unittest::check({
        {"(STRING= (ELEMENT-NAME (GET-ELEMENT \"Kr\")) \"Krypton\")",
         [&table] { return name_of(table.get_element(std::string("Kr"))) == "Krypton"; }},
        {"(STRING= (ELEMENT-NAME (GET-ELEMENT \"Lead\")) \"Lead\")",
         [&table] { return name_of(table.get_element(std::string("Lead"))) == "Lead"; }},
        {"(NULL (GET-ELEMENT \"Unobtainium\"))",
         [&table] { return table.get_element(std::string("Unobtainium")) == nullptr; }},
        {"(STRING= (ELEMENT-NAME (GET-ELEMENT (SYMBOL-ELEMENT \"Kr\"))) \"Krypton\")",
         [&table] { return name_of(table.get_element(table.symbol_element("Kr"))) == "Krypton"; }},
        {"(STRING= (ELEMENT-NAME (GET-ELEMENT 82)) \"Lead\")",
         [&table] { return name_of(table.get_element(Number(82))) == "Lead"; }},
        {"(STRING= (ELEMENT-NAME (GET-ELEMENT 'PB)) \"Lead\")",
         [&table] { return name_of(table.get_element(name_word{"PB"})) == "Lead"; }},
    });
}

// The forms without a parameter match the plain bool (*)() pointers in the self-test runner's
// table.
bool test_elements() { return test_elements(element_table::builtin()); }
bool test_get_element() { return test_get_element(element_table::builtin()); }

bool test_temperature_conversions() {
    return unittest::check({
        {"(= (CELCIUS->KELVIN 0) 273.14999)",
         [] {
             // No tolerance is allowed, so the expected value must be the same single float that
             // the conversion yields. The float nearest 273.15 is about 273.149994, which is why
             // the label reads 273.14999.
             return celcius_to_kelvin(values::Number(0)) == values::Number::single_float(273.15f);
         }},
        {"(= (KELVIN->CELCIUS 273.14999) 0.0)",
         [] {
             return kelvin_to_celcius(values::Number::single_float(273.15f)) ==
                    values::Number::single_float(0.0f);
         }},
    });
}

bool check_metric_prefixes() {
    return unittest::check({
        {"(= (PREFIXED->BASE \"k\" 3) 3000)",
         [] { return prefixed_to_base("k", values::Number(3)) == values::Number(3000); }},
        {"(= (PREFIXED->BASE \"f\" 4500) 9/2000000000000)",
         [] {
             // The expected value is an exact ratio, not a float: 4500 / 10^15, with both sides
             // divided by 500, is 9 / 2000000000000. That denominator does not fit in 32 bits,
             // hence the std::int64_t.
             return prefixed_to_base("f", values::Number(4500)) ==
                    values::Number::ratio(9, std::int64_t{2000000000000});
         }},
    });
}

}  // namespace alembra::builtin_checks
