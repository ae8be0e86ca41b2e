// Unit conversions and query evaluation.
#include "conversions.hpp"

#include <array>
#include <new>
#include <unordered_map>
#include <vector>

#include "compound_names.hpp"
#include "periodic_table/elements.hpp"
#include "periodic_table/unittest.hpp"
#include "values/error.hpp"
#include "values/format.hpp"

namespace conversions {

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

tables* the_tables = nullptr;

const tables& t() { return *the_tables; }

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

bool is_base_unit(std::string_view unit) {
    for (std::string_view u : t().allowed_units) {
        if (same_text(u, unit)) return true;
    }
    return false;
}

// The moles, grams and litres of an amount of a compound.
struct conversion {
    std::optional<Number> moles, grams, liters;
};

conversion convert_amount(const Number& given, const compounds::compound& c,
                          std::string_view units);

// The items of the formula being answered. They are kept from line to line so
// that the list's storage is reused; the items themselves are let go when the
// answer is done, and so is the storage after a very long formula.
class formula_scratch {
   public:
    formula_scratch() : items_(storage()) {}
    ~formula_scratch() {
        items_.clear();
        if (items_.capacity() > kept_capacity) compounds::compound().swap(items_);
    }
    formula_scratch(const formula_scratch&) = delete;
    formula_scratch& operator=(const formula_scratch&) = delete;

    compounds::compound& items() { return items_; }

   private:
    static constexpr std::size_t kept_capacity = 256;

    static compounds::compound& storage() {
        static compounds::compound items;
        return items;
    }

    compounds::compound& items_;
};

// What an answer builder found: an answer (written), no answer, or an error
// raised while the answer was built. The builders find the common errors
// (an unknown element or prefix, an amount that is no number, an empty
// compound) before they arise, as the failure they would cause, since raising
// an error costs far more than answering; the guard still catches every error.
enum class outcome { answered, nothing, failed };

// Writes the element report, expanded ahead of time from its control string:
//   "~A (~A)~%Atomic weight: ~A g/mol~%Atomic number: ~A~%"
//   "Electronegativity: ~A~%Oxidation states: ~A~%Boiling point: ~:[none~;~A K~]"
void write_element_report(const elements::element& e, values::stream& out) {
    out.write(e.name());
    out.write(" (");
    out.write(e.symbol());
    out.write(")\nAtomic weight: ");
    out.write_number(e.atomic_weight());
    out.write(" g/mol\nAtomic number: ");
    out.write_number(e.atomic_number());
    out.write("\nElectronegativity: ");
    out.write_number(e.electronegativity());
    out.write("\nOxidation states: ");
    out.write(e.oxidation_states());
    out.write("\nBoiling point: ");
    if (e.boiling_point()) {  // ~:[none~;~A K~]
        out.write_number(*e.boiling_point());
        out.write(" K");
    } else {
        out.write("none");
    }
}

// The report of an element, made the first time it is asked for. Element
// records never change and are never freed, so a report stays right for as
// long as its record's address is in use.
const std::string& element_report(const elements::element& e) {
    static std::unordered_map<const elements::element*, std::string> reports;
    auto found = reports.find(&e);
    if (found != reports.end()) return found->second;
    values::stream text;
    write_element_report(e, text);
    return reports.emplace(&e, std::move(text.buffer())).first->second;
}

// The element report for a text of letters (a name word, looked up by symbol
// and then by name) or of number characters (read as a number: an integer is
// an atomic number; any other number fails, as get_element raises for it).
// The empty text, which holds no value, fails too.
outcome parse_element_query(std::string_view text, values::stream& out) {
    if (text.empty()) return outcome::failed;
    const elements::element* e = nullptr;
    if (query_parsing::nonspace_alphabetic_char(text.front())) {
        e = elements::text_element(text);  // what the name word's look-up does
    } else {
        // A text that does not read as a number either fails to read (points
        // only, a zero denominator) or reads as a name word that no element has;
        // both end in no answer, since the line is then no formula either.
        std::optional<Number> n = values::read_number(text);
        if (!n) return outcome::nothing;
        if (!n->is_integer()) return outcome::failed;
        e = elements::get_element(*n);
    }
    if (!e) return outcome::nothing;
    out.write(element_report(*e));
    return outcome::answered;
}

// The compound answer; nothing when the text is no formula. The printed
// formula is written first, then the description and the weight are found,
// as the answer reads.
outcome parse_compound_query(std::string_view text, values::stream& out) {
    formula_scratch scratch;
    compounds::compound& c = scratch.items();
    if (!compounds::try_parse_resolving(text, c))
        return outcome::failed;  // a count: no whole number
    if (c.empty()) return outcome::nothing;
    if (!compounds::resolve(c)) return outcome::failed;  // an element not in the table
    // "Compound: ~A~A~%Formula weight: ~A", expanded here piece by piece.
    out.write("Compound: ");
    compounds::pprint_compound(c, {.stream = &out});
    // The notes are found by the weight, which is computed once for both.
    Number weight = compounds::formula_weight(c);
    std::string description =
        compound_names::description_text(compound_names::notes_for_weight(weight));
    out.write(description);
    out.write("\nFormula weight: ");
    out.write_number(weight);
    return outcome::answered;
}

bool is_prefix(std::string_view text) {
    for (const prefix_row& row : t().prefix_table) {
        if (same_text(row.prefix, text)) return true;
    }
    return false;
}

// The amount answer, "~S mol of ~A, ~S g, ~S L at STP", with the compound
// printed only after all three conversions succeeded.
outcome write_query_list(const query_parsing::query_parse_result& query, values::stream& out) {
    // What parse_amount and the printing would raise for: an amount that is no
    // number, a count that is no whole number, an unknown prefix, an empty
    // compound (division by its weight 0, or printing it), an element not in
    // the table.
    std::optional<Number> n = values::read_number(query.amount);
    if (!n) return outcome::failed;
    formula_scratch scratch;
    compounds::compound& c = scratch.items();
    if (!compounds::try_parse_resolving(query.compound, c) || !compounds::resolve(c)) {
        return outcome::failed;
    }
    if (!is_base_unit(query.units) && !is_prefix(query.units.substr(0, 1))) {
        return outcome::failed;
    }
    conversion a = convert_amount(*n, c, query.units);
    // "~S mol of ~A, ~S g, ~S L at STP", expanded here piece by piece.
    out.write_number(a.moles);
    out.write(" mol of ");
    compounds::pprint_compound(c, {.stream = &out});
    out.write(", ");
    out.write_number(a.grams);
    out.write(" g, ");
    out.write_number(a.liters);
    out.write(" L at STP");
    return outcome::answered;
}

// Runs one answer builder over the buffer. An error of any kind raised while
// it builds its answer is caught here as a failure; whatever it wrote is
// taken back.
template <class Builder>
outcome guarded(Builder&& build, values::stream& out) {
    std::size_t mark = out.buffer().size();
    outcome o = outcome::failed;
    try {
        o = build();
    } catch (const values::error&) {
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    if (o != outcome::answered) out.buffer().resize(mark);
    return o;
}

}  // namespace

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
            default:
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

namespace {

conversion convert_amount(const Number& given, const compounds::compound& c,
                          std::string_view units) {
    conversion result;
    auto [base, in_base] = split_unit_and_return_base(units, given);
    if (base == "mol" || base == "g" || base == "L") {
        // The weight is the same for all three conversions; weigh once. The
        // conversions are pure, so the moles found from grams or litres are
        // the same value that the litres or grams are then found from.
        Number weight = compounds::formula_weight(c);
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
    }
    return result;
}

}  // namespace

std::string parse_query_list(const query_parsing::query_parse_result& query) {
    values::stream out;
    write_query_list(query, out);
    return std::move(out.buffer());
}

bool answer_query(std::string_view line, values::stream& out) {
    auto formula = [&] { return parse_compound_query(line, out); };
    outcome o;
    if (auto query = query_parsing::amount_query(line)) {
        o = guarded([&] { return write_query_list(*query, out); }, out);
    } else if (auto word = query_parsing::number_or_letters(line)) {
        o = guarded([&] { return parse_element_query(*word, out); }, out);
    } else {
        o = outcome::failed;  // straight to the formula reading
    }
    if (o == outcome::failed) o = guarded(formula, out);
    return o == outcome::answered;
}

std::optional<std::string> parse_query(std::string_view line) {
    values::stream out;
    if (!answer_query(line, out)) return std::nullopt;
    return std::move(out.buffer());
}

bool test_temperature_conversions() {
    return unittest::check({
        {"(= (CELCIUS->KELVIN 0) 273.14999)",
         [] { return celcius_to_kelvin(Number(0)) == Number::single_float(273.15f); }},
        {"(= (KELVIN->CELCIUS 273.14999) 0.0)",
         [] {
             return kelvin_to_celcius(Number::single_float(273.15f)) == Number::single_float(0.0f);
         }},
    });
}

bool check_metric_prefixes() {
    return unittest::check({
        {"(= (PREFIXED->BASE \"k\" 3) 3000)",
         [] { return prefixed_to_base("k", Number(3)) == Number(3000); }},
        {"(= (PREFIXED->BASE \"f\" 4500) 9/2000000000000)",
         [] {
             return prefixed_to_base("f", Number(4500)) ==
                    Number::ratio(9, std::int64_t{2000000000000});
         }},
    });
}

void initialize() {
    static tables storage;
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
    the_tables = &storage;
}

}  // namespace conversions
