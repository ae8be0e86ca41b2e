// Units, metric prefixes and the conversions between grams, moles and litres.
#include "amounts/conversions.hpp"

#include <array>
#include <cmath>
#include <vector>

#include "support/assert.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra::conversions {

namespace {

using values::Number;

// The metric prefixes, smallest first, with the exponent of each one's exact
// multiplier 10^e.
struct prefix_text {
    std::string_view prefix;
    int exponent;
};
// clang-format off
constexpr std::array<prefix_text, 20> prefixes = {{
    {"y", -24}, {"z", -21}, {"a", -18}, {"f", -15}, {"p", -12}, {"n", -9}, {"u", -6},
    {"m", -3}, {"c", -2}, {"d", -1}, {"da", 1}, {"h", 2}, {"k", 3}, {"M", 6}, {"G", 9},
    {"T", 12}, {"P", 15}, {"E", 18}, {"Z", 21}, {"Y", 24},
}};
// clang-format on

// The row of each one-character prefix by its character; -1 for any other
// character.
constexpr std::array<signed char, 128> prefix_by_first = [] {
    std::array<signed char, 128> rows{};
    rows.fill(-1);
    for (std::size_t k = 0; k < prefixes.size(); ++k) {
        if (prefixes[k].prefix.size() == 1) {
            rows[static_cast<unsigned char>(prefixes[k].prefix[0])] = static_cast<signed char>(k);
        }
    }
    return rows;
}();

struct prefix_row {
    std::string_view prefix;
    int exponent;  // the multiplier is 10^exponent
    Number multiplier = Number::power_of_ten(exponent);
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
    // The standard kilopascals as a single float, as the arithmetic converts
    // them when they meet one.
    float standard_kilopascals_single = values::to_float32(standard_kilopascals);
    std::vector<prefix_row> prefix_table;  // by the rows of prefixes
};

tables build_tables();

// Built on first use, once, and only read afterwards.
const tables& t() {
    static const tables built = build_tables();
    return built;
}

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

// The allowed units: a list of valid units, each with its base unit.
struct allowed_unit {
    std::string_view text;
    base_unit base;
};
constexpr std::array<allowed_unit, 3> allowed_units = {{
    {"g", base_unit::grams},
    {"mol", base_unit::moles},
    {"L", base_unit::liters},
}};

base_unit base_of(std::string_view unit) {
    for (const allowed_unit& u : allowed_units) {
        if (same_text(u.text, unit)) return u.base;
    }
    return base_unit::other;
}

std::string_view text_of(base_unit base) {
    for (const allowed_unit& u : allowed_units) {
        if (u.base == base) return u.text;
    }
    return {};
}

// amount * multiplier of the row, the multiplier taken in the amount's float
// kind when it is a float.
Number scaled_in_general(const prefix_row& row, const Number& amount) {
    switch (amount.kind()) {
        case values::kind::single_float:
            return amount * row.as_single;
        case values::kind::double_float:
            return amount * row.as_double;
        case values::kind::integer:
        case values::kind::ratio:
            return amount * row.multiplier;
    }
    return amount * row.multiplier;
}

// The same product, an exact amount scaled by the power of ten directly.
Number scaled(const prefix_row& row, const Number& amount) {
    if (amount.is_exact()) return values::scaled_by_power_of_ten(amount, row.exponent);
    return scaled_in_general(row, amount);
}

}  // namespace

bool is_base_unit(std::string_view unit) { return base_of(unit) != base_unit::other; }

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
        if (same_text(row.prefix, prefix)) return scaled_in_general(row, amount);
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

namespace {

// The three quantities of an amount in a known base unit.
conversion convert_in_base(std::string_view base, const Number& in_base, const Number& weight) {
    conversion result;
    // The conversions are pure, so the moles found from grams or litres
    // are the same value that the litres or grams are then found from.
    result.moles = to_moles(base, in_base, weight, {});
    if (base == "mol") {
        result.grams = grams_from_moles(in_base, weight);
        result.liters = moles_to_liters(in_base);
    } else if (base == "g") {
        result.grams = in_base;
        result.liters = moles_to_liters(*result.moles);
    } else {
        result.grams = grams_from_moles(*result.moles, weight);
        result.liters = in_base;
    }
    return result;
}

// A single-float operation's result, raising where the arithmetic does.
float checked(float f) {
    if (!std::isfinite(f)) values::raise<values::arithmetic_error>("floating-point overflow");
    return f;
}

// convert_in_base for an amount that is exact or a single float and a
// nonzero single-float weight: every float operation of the general path
// (an exact operand becomes a single first), with no Number between them.
conversion convert_in_floats(base_unit base, const Number& in_base, float weight) {
    const tables& tb = t();
    const float r = tb.molar_gas_constant.single_value();
    const float temperature = tb.standard_temperature.single_value();
    const float kilopascals = tb.standard_kilopascals_single;
    auto liters_of = [&](float moles) {  // ((moles R) T) / kPa
        return checked(checked(checked(moles * r) * temperature) / kilopascals);
    };
    auto single = [](float f) { return Number::single_float(f); };
    const bool exact = in_base.is_exact();
    conversion result;
    switch (base) {
        case base_unit::moles: {
            const float moles = exact ? values::to_float32(in_base) : in_base.single_value();
            result.grams = single(checked(moles * weight));
            result.liters = single(liters_of(moles));
            result.moles = in_base;
            break;
        }
        case base_unit::grams: {
            const float grams = exact ? values::to_float32(in_base) : in_base.single_value();
            const float moles = checked(grams / weight);
            result.liters = single(liters_of(moles));
            result.moles = single(moles);
            result.grams = in_base;
            break;
        }
        case base_unit::liters: {
            // (litres kPa) / (R T): exact while the litres are.
            const float gas_factor = tb.standard_gas_factor.single_value();
            const float moles =
                exact ? checked(values::to_float32(in_base * tb.standard_kilopascals) / gas_factor)
                      : checked(checked(in_base.single_value() * kilopascals) / gas_factor);
            result.grams = single(checked(moles * weight));
            result.moles = single(moles);
            result.liters = in_base;
            break;
        }
        case base_unit::other:
            break;
    }
    return result;
}

}  // namespace

std::optional<units_reading> read_units(std::string_view units) {
    if (units.empty()) return std::nullopt;
    if (const base_unit whole = base_of(units); whole != base_unit::other) {
        return units_reading{.base = whole, .prefix = std::nullopt};
    }
    const auto first = static_cast<unsigned char>(units[0]);
    if (first >= prefix_by_first.size()) return std::nullopt;
    const signed char row = prefix_by_first[first];
    if (row < 0) return std::nullopt;
    return units_reading{.base = base_of(units.substr(1)), .prefix = static_cast<std::size_t>(row)};
}

conversion convert_amount(const Number& given, const units_reading& units,
                          const std::optional<Number>& weight) {
    const Number in_base = units.prefix ? scaled(t().prefix_table[*units.prefix], given) : given;
    if (units.base == base_unit::other) return {};
    if (!weight) values::raise<values::arithmetic_error>("the formula weight is no float");
    if (weight->kind() == values::kind::single_float && weight->single_value() != 0.0f &&
        in_base.kind() != values::kind::double_float) {
        return convert_in_floats(units.base, in_base, weight->single_value());
    }
    return convert_in_base(text_of(units.base), in_base, *weight);
}

conversion convert_amount(const Number& given, std::string_view units,
                          const std::optional<Number>& weight) {
    const std::optional<units_reading> read = read_units(units);
    if (!read) {
        split_unit_and_return_base(units, given);  // raises as it does
        ALEMBRA_ASSERT_MESSAGE(false, "read_units refuses only what the split raises for");
    }
    return convert_amount(given, *read, weight);
}

conversion convert_amount_in_general(const Number& given, std::string_view units,
                                     const std::optional<Number>& weight) {
    auto [base, in_base] = split_unit_and_return_base(units, given);
    if (base != "mol" && base != "g" && base != "L") return {};
    if (!weight) values::raise<values::arithmetic_error>("the formula weight is no float");
    return convert_in_base(base, in_base, *weight);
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
    storage.prefix_table.reserve(prefixes.size());
    for (const prefix_text& p : prefixes) storage.prefix_table.push_back({p.prefix, p.exponent});
    return storage;
}

}  // namespace

}  // namespace alembra::conversions
