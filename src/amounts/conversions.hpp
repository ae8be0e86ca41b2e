// Amounts: units and metric prefixes, the conversions between grams, moles
// and litres at standard conditions, and the temperature conversions.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "compounds/compounds.hpp"
#include "grammar/query_parsing.hpp"
#include "numbers/number.hpp"

namespace alembra::conversions {

// The molar gas constant in L * kPa / mole * K. This works with moles,
// Kelvins, kPa, and L.
const values::Number& molar_gas_constant();
// 273.15 K as a single float, and 101300 Pa as an exact integer.
const values::Number& standard_temperature();
const values::Number& standard_pressure();

// The litre conversions' conditions; absent ones take the standard values.
struct gas_conditions {
    std::optional<values::Number> temperature;  // kelvins
    std::optional<values::Number> pressure;     // pascals
};

// grams / formula weight; moles * formula weight.
values::Number grams_to_moles(const values::Number& grams, const compounds::compound& c);
values::Number moles_to_grams(const values::Number& moles, const compounds::compound& c);
// ((moles * R) * temperature) / (pressure / 1000), in this order.
values::Number moles_to_liters(const values::Number& moles, const gas_conditions& at = {});
// (litres * (pressure / 1000)) / (R * temperature), in this order.
values::Number liters_to_moles(const values::Number& liters, const gas_conditions& at = {});
values::Number celcius_to_kelvin(const values::Number& degrees);
values::Number kelvin_to_celcius(const values::Number& kelvins);

// The multiplier of a metric prefix (exact); throws simple_error
// "Metric prefix ~S not found" when the text is no prefix (case counts).
const values::Number& get_prefix_multiplier(std::string_view prefix);
// amount * multiplier of the prefix.
values::Number prefixed_to_base(std::string_view prefix, const values::Number& amount);
// A base unit ("g", "mol", "L") is returned with the amount unchanged;
// otherwise the first character is the prefix and the rest the base unit,
// which is not checked here. Throws as get_prefix_multiplier.
std::pair<std::string_view, values::Number> split_unit_and_return_base(
    std::string_view unit, const values::Number& amount);

// The amount given in a base unit, converted; nothing for a base unit other
// than "mol", "g" and "L". Throws the arithmetic's errors.
std::optional<values::Number> unit_to_moles(std::string_view base, const values::Number& amount,
                                            const compounds::compound& c,
                                            const gas_conditions& at = {});
std::optional<values::Number> unit_to_grams(std::string_view base, const values::Number& amount,
                                            const compounds::compound& c,
                                            const gas_conditions& at = {});
std::optional<values::Number> unit_to_liters(std::string_view base, const values::Number& amount,
                                             const compounds::compound& c,
                                             const gas_conditions& at = {});

struct amount {
    std::optional<values::Number> moles, grams, liters;
    compounds::compound compound;
};

// Reads the amount, parses the compound, splits the unit and converts.
// Throws when the amount text is no number, the prefix is unknown, a count is
// no whole number, an element is unknown, or an exact amount is divided by
// the weight 0 of the empty compound.
amount parse_amount(const query_parsing::query_parse_result& query);

// Whether the text is one of the base units "g", "mol" and "L" (case counts).
bool is_base_unit(std::string_view unit);
// Whether the text is one of the metric prefixes (case counts).
bool is_metric_prefix(std::string_view text);

// The moles, grams and litres of an amount of a compound.
struct conversion {
    std::optional<values::Number> moles, grams, liters;
};

// The base unit of a units text, as split_unit_and_return_base leaves it:
// one the conversions know, or any other text ("ag" of "dag", "l").
enum class base_unit { grams, moles, liters, other };

// A units text split as split_unit_and_return_base splits it: a base unit
// alone, or a one-character prefix and the rest.
struct units_reading {
    base_unit base = base_unit::other;
    // The prefix's row in the prefix table; none for a base unit alone.
    std::optional<std::size_t> prefix;
};

// Nothing where split_unit_and_return_base raises: the empty text, or a
// text that is no base unit and does not start with a one-character prefix.
std::optional<units_reading> read_units(std::string_view units);

// The amount given in the units (a base unit, or a prefix and a base unit),
// converted to all three; each absent when the base unit is none of "mol",
// "g" and "L". Throws as split_unit_and_return_base, and the arithmetic's
// errors (an exact amount divided by the weight 0 of the empty compound).
conversion convert_amount(const values::Number& given, const compounds::compound& c,
                          std::string_view units);
// The same for a compound weighed already; an absent weight (one that no
// float holds) raises arithmetic_error, but only for a known base unit.
conversion convert_amount(const values::Number& given, std::string_view units,
                          const std::optional<values::Number>& weight);
// The same with the units read already. An amount that is a single float or
// exact, of a compound whose weight is a nonzero single float (nearly every
// query), is converted in plain floats, rounding as the general path does.
// Keep in sync with convert_amount_in_general; checked by
// Conversions.FloatPathAgreesWithTheGeneralPath.
conversion convert_amount(const values::Number& given, const units_reading& units,
                          const std::optional<values::Number>& weight);
// The general path of convert_amount, by the operations one after another.
conversion convert_amount_in_general(const values::Number& given, std::string_view units,
                                     const std::optional<values::Number>& weight);

}  // namespace alembra::conversions
