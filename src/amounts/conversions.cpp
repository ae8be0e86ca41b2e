// Units, metric prefixes and the conversions between grams, moles and litres.
#include "amounts/conversions.hpp"

#include <vector>

#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra::conversions {

namespace {

using values::Number;

struct prefix_row {
    std::string_view prefix;
    Number multiplier;
    // The multiplier as the two float kinds, for amounts of those kinds; the
    // same values the arithmetic would convert it to each time.
    Number as_single = Number::single_float(values::to_float32(multiplier));
    Number as_double = Number::double_float(values::to_float64(multiplier));
};

struct tables {
    Number molar_gas_constant = Number::single_float(8.3144722f);
    Number standard_temperature = Number::single_float(273.15f);
    Number standard_pressure = Number(101300);
    Number pascals_per_kilopascal = Number(1000);
    // Two subterms of the litre conversions at the standard conditions, found
    // once: standard_pressure / pascals_per_kilopascal and
    // molar_gas_constant * standard_temperature.
    Number standard_kilopascals = standard_pressure / pascals_per_kilopascal;
    Number standard_gas_factor = molar_gas_constant * standard_temperature;
    std::vector<std::string_view> allowed_units;
    std::vector<prefix_row> prefix_table;
};

tables build_tables();

// Built on first use, once, and only read afterwards.
const tables& t() {
    static const tables built = build_tables();
    return built;
}

Number power_of_ten(int exponent) { return Number::power_of_ten(exponent); }

const Number& temperature_of(const gas_conditions& at) {
    return at.temperature ? *at.temperature : t().standard_temperature;
}

// The conversions below take the formula weight, computed once per amount.
Number moles_from_grams(const Number& grams, const Number& weight) { return grams / weight; }
Number grams_from_moles(const Number& moles, const Number& weight) { return moles * weight; }

std::optional<Number> to_moles(std::string_view base, const Number& amount, const Number& weight,
                               const gas_conditions& at) {
    if (base == "mol") return amount;
    if (base == "g") return moles_from_grams(amount, weight);
    if (base == "L") return liters_to_moles(amount, at);
    return std::nullopt;
}

std::optional<Number> to_grams(std::string_view base, const Number& amount, const Number& weight,
                               const gas_conditions& at) {
    if (base == "mol") return grams_from_moles(amount, weight);
    if (base == "g") return amount;
    if (base == "L") return grams_from_moles(liters_to_moles(amount, at), weight);
    return std::nullopt;
}

std::optional<Number> to_liters(std::string_view base, const Number& amount, const Number& weight,
                                const gas_conditions& at) {
    if (base == "mol") return moles_to_liters(amount, at);
    if (base == "g") return moles_to_liters(moles_from_grams(amount, weight), at);
    if (base == "L") return amount;
    return std::nullopt;
}

// Equality of the short texts of the unit tables, compared in line (a
// general comparison calls out for every row).
constexpr bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k] != b[k]) return false;
    }
    return true;
}

}  // namespace

bool is_base_unit(std::string_view unit) {
    for (std::string_view u : t().allowed_units) {
        if (same_text(u, unit)) return true;
    }
    return false;
}

bool is_metric_prefix(std::string_view text) {
    for (const prefix_row& row : t().prefix_table) {
        if (same_text(row.prefix, text)) return true;
    }
    return false;
}

const Number& molar_gas_constant() { return t().molar_gas_constant; }
const Number& standard_temperature() { return t().standard_temperature; }
const Number& standard_pressure() { return t().standard_pressure; }

Number grams_to_moles(const Number& grams, const compounds::compound& c) {
    return moles_from_grams(grams, compounds::formula_weight(c));
}

Number moles_to_grams(const Number& moles, const compounds::compound& c) {
    return grams_from_moles(moles, compounds::formula_weight(c));
}

namespace {

Number kilopascals_of(const gas_conditions& at) {
    return at.pressure ? *at.pressure / t().pascals_per_kilopascal : t().standard_kilopascals;
}

Number gas_factor_of(const gas_conditions& at) {
    return at.temperature ? t().molar_gas_constant * *at.temperature : t().standard_gas_factor;
}

}  // namespace

Number moles_to_liters(const Number& moles, const gas_conditions& at) {
    return ((moles * t().molar_gas_constant) * temperature_of(at)) / kilopascals_of(at);
}

Number liters_to_moles(const Number& liters, const gas_conditions& at) {
    return (liters * kilopascals_of(at)) / gas_factor_of(at);
}

Number celcius_to_kelvin(const Number& degrees) { return degrees + t().standard_temperature; }
Number kelvin_to_celcius(const Number& kelvins) { return kelvins - t().standard_temperature; }

const Number& get_prefix_multiplier(std::string_view prefix) {
    for (const prefix_row& row : t().prefix_table) {
        if (same_text(row.prefix, prefix)) return row.multiplier;
    }
    values::raise<values::simple_error>(
        values::format(values::to_text, "Metric prefix ~S not found", prefix));
}

Number prefixed_to_base(std::string_view prefix, const Number& amount) {
    for (const prefix_row& row : t().prefix_table) {
        if (!same_text(row.prefix, prefix)) continue;
        switch (amount.kind()) {
            case values::kind::single_float:
                return amount * row.as_single;
            case values::kind::double_float:
                return amount * row.as_double;
            case values::kind::integer:
            case values::kind::ratio:
                return amount * row.multiplier;
        }
    }
    return amount * get_prefix_multiplier(prefix);  // raises: no such prefix
}

std::pair<std::string_view, Number> split_unit_and_return_base(std::string_view unit,
                                                               const Number& amount) {
    if (is_base_unit(unit)) return {unit, amount};
    if (unit.empty()) values::raise<values::type_error>("the unit is empty");
    return {unit.substr(1), prefixed_to_base(unit.substr(0, 1), amount)};
}

std::optional<Number> unit_to_moles(std::string_view base, const Number& amount,
                                    const compounds::compound& c, const gas_conditions& at) {
    if (base != "mol" && base != "g" && base != "L") return std::nullopt;
    return to_moles(base, amount, base == "g" ? compounds::formula_weight(c) : Number(), at);
}

std::optional<Number> unit_to_grams(std::string_view base, const Number& amount,
                                    const compounds::compound& c, const gas_conditions& at) {
    if (base != "mol" && base != "g" && base != "L") return std::nullopt;
    return to_grams(base, amount, base == "g" ? Number() : compounds::formula_weight(c), at);
}

std::optional<Number> unit_to_liters(std::string_view base, const Number& amount,
                                     const compounds::compound& c, const gas_conditions& at) {
    if (base != "mol" && base != "g" && base != "L") return std::nullopt;
    return to_liters(base, amount, base == "g" ? compounds::formula_weight(c) : Number(), at);
}

amount parse_amount(const query_parsing::query_parse_result& query) {
    std::optional<Number> read = values::read_number(query.amount);
    if (!read) values::raise<values::reader_error>("the amount is not a number");
    compounds::compound c = compounds::parse_compound(query.compound);
    conversion converted = convert_amount(*read, c, query.units);
    return amount{.moles = std::move(converted.moles),
                  .grams = std::move(converted.grams),
                  .liters = std::move(converted.liters),
                  .compound = std::move(c)};
}

conversion convert_amount(const Number& given, std::string_view units,
                          const std::optional<Number>& weight) {
    conversion result;
    auto [base, in_base] = split_unit_and_return_base(units, given);
    if (base == "mol" || base == "g" || base == "L") {
        if (!weight) values::raise<values::arithmetic_error>("the formula weight is no float");
        // The conversions are pure, so the moles found from grams or litres
        // are the same value that the litres or grams are then found from.
        result.moles = to_moles(base, in_base, *weight, {});
        if (base == "mol") {
            result.grams = grams_from_moles(in_base, *weight);
            result.liters = moles_to_liters(in_base);
        } else if (base == "g") {
            result.grams = in_base;
            result.liters = moles_to_liters(*result.moles);
        } else {
            result.grams = grams_from_moles(*result.moles, *weight);
            result.liters = in_base;
        }
    }
    return result;
}

conversion convert_amount(const Number& given, const compounds::compound& c,
                          std::string_view units) {
    // The weight is the same for all three conversions; weigh once, and only
    // for a base unit that the conversions know.
    auto [base, in_base] = split_unit_and_return_base(units, given);
    if (base != "mol" && base != "g" && base != "L") return {};
    return convert_amount(given, units, compounds::formula_weight(c));
}

namespace {

tables build_tables() {
    tables storage;
    storage.allowed_units = {"g", "mol", "L"};
    // One row per prefix, smallest first; the multipliers are exact (10^e).
    // clang-format off
    storage.prefix_table = {
        {"y", power_of_ten(-24)},
        {"z", power_of_ten(-21)},
        {"a", power_of_ten(-18)},
        {"f", power_of_ten(-15)},
        {"p", power_of_ten(-12)},
        {"n", power_of_ten(-9)},
        {"u", power_of_ten(-6)},
        {"m", power_of_ten(-3)},
        {"c", power_of_ten(-2)},
        {"d", power_of_ten(-1)},
        {"da", power_of_ten(1)},
        {"h", power_of_ten(2)},
        {"k", power_of_ten(3)},
        {"M", power_of_ten(6)},
        {"G", power_of_ten(9)},
        {"T", power_of_ten(12)},
        {"P", power_of_ten(15)},
        {"E", power_of_ten(18)},
        {"Z", power_of_ten(21)},
        {"Y", power_of_ten(24)},
    };
    // clang-format on
    return storage;
}

}  // namespace

}  // namespace alembra::conversions
