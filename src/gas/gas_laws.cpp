// The four gas laws as their dialogues present them, and solving one.
#include "gas/gas_laws.hpp"

#include <array>
#include <new>

#include "gas/rootsolve.hpp"
#include "support/assert.hpp"

namespace alembra::gas_laws {

namespace {

using values::Number;

// The row order is also the entry order: products_of reads e[0] as p1, e[1] as v1, e[2] as p2 and
// e[3] as v2, so moving a row here without changing the indices there would solve for the wrong
// quantity.
constexpr std::array<law_quantity, 4> boyle_quantities = {{
    {"p1", "Pressure 1", "Pressure 1: ~A"},
    {"v1", "Volume 1", "Volume 1: ~A"},
    {"p2", "Pressure 2", "Pressure 2: ~A"},
    {"v2", "Volume 2", "Volume 2: ~A"},
}};

// Temperature comes first in each pair here, while the charles residual is v1 t2 - v2 t1; the
// named arguments in products_of bridge the two orders.
constexpr std::array<law_quantity, 4> charles_quantities = {{
    {"t1", "Temperature 1", "Temperature 1: ~A"},
    {"v1", "Volume 1", "Volume 1: ~A"},
    {"t2", "Temperature 2", "Temperature 2: ~A"},
    {"v2", "Volume 2", "Volume 2: ~A"},
}};

constexpr std::array<law_quantity, 4> ideal_gas_quantities = {{
    {"p", "Pressure", "Pressure: ~A"},
    {"v", "Volume", "Volume: ~A"},
    {"n", "Moles", "Moles: ~A"},
    {"temp", "Temperature", "Temperature: ~A"},
}};

// Keep in sync with the entry indices in products_of.
constexpr std::array<law_quantity, 8> combined_gas_quantities = {{
    {"t1", "Temperature 1", "Temperature 1: ~A"},
    {"v1", "Volume 1", "Volume 1: ~A"},
    {"p1", "Pressure 1", "Pressure 1: ~A"},
    {"n1", "Moles 1", "Moles 1: ~A"},
    {"t2", "Temperature 2", "Temperature 2: ~A"},
    {"v2", "Volume 2", "Volume 2: ~A"},
    {"p2", "Pressure 2", "Pressure 2: ~A"},
    {"n2", "Moles 2", "Moles 2: ~A"},
}};

constexpr std::string_view leave_one_blank = "You're supposed to leave one thing blank!";

// The views and the span point at string literals and at the constant arrays above, so whatever
// the accessors below hand out stays valid for the whole run.
struct law_dialogue {
    std::string_view introduction;
    std::span<const law_quantity> quantities;
    std::string_view not_one_blank;
};

constexpr law_dialogue boyle_dialogue{
    "~&Enter all quantities except the one to solve for.\n"
    "Use any units you like as long as they are consistant.~%~%",
    boyle_quantities, leave_one_blank};

constexpr law_dialogue charles_dialogue{
    "~&Enter all quantities except the one to solve for.\n"
    "Use any units you like for volume, but temperature\n"
    "must be given in Kelvins.~%~%",
    charles_quantities, leave_one_blank};

// The units are fixed because the solver supplies molar_gas_constant in L kPa / (mol K); with
// other units the entries would not agree with that constant.
constexpr law_dialogue ideal_gas_dialogue{
    "~&Enter all quantities except the one to solve for.\n"
    "Temperature must be given in Kelvins; Pressure\n"
    "must be given in kPa (kiloPascals); moles must, of\n"
    "course, be given in moles; Volume must be given\n"
    "in liters (or \"litres\" if you like British spellings).~%~%",
    ideal_gas_quantities, leave_one_blank};

// Putting 1 everywhere for a constant quantity works because it multiplies both products by 1:
// with both temperatures and both moles at 1, the residual shrinks to p1 v1 - p2 v2, which is
// Boyle's law.
constexpr law_dialogue combined_gas_dialogue{
    "~&Enter all quantities except the one to solve for.\n"
    "Temperature must be given in Kelvins; moles must, of\n"
    "course, be given in moles; use any units you like for\n"
    "everything else. If something (like temperature or\n"
    "pressure) remains constant, put in 1 for it everywhere\n"
    "to disregard it in the calculations.~%~%",
    combined_gas_quantities,
    "You're supposed to leave one thing blank! If one\n"
    "variable remains constant, just put 1 in for it everywhere."};

const law_dialogue& dialogue_of(law which) {
    switch (which) {
        case law::boyle:
            return boyle_dialogue;
        case law::charles:
            return charles_dialogue;
        case law::ideal_gas:
            return ideal_gas_dialogue;
        case law::combined_gas:
            return combined_gas_dialogue;
    }
    ALEMBRA_ASSERT(false && "every law has a dialogue");
}

// The factors of the law's residual with the entries, in the order of its
// quantities, passed under their named arguments.
rootsolve::residual_products products_of(law which, std::span<const std::optional<Number>> e) {
    switch (which) {
        case law::boyle:
            return rootsolve::boyle_products({.p1 = e[0], .v1 = e[1], .p2 = e[2], .v2 = e[3]});
        case law::charles:
            return rootsolve::charles_products({.t1 = e[0], .v1 = e[1], .t2 = e[2], .v2 = e[3]});
        case law::ideal_gas:
            // r is left out on purpose: ideal_gas_products replaces an absent r with the constant,
            // so it never counts as a second unknown.
            return rootsolve::ideal_gas_products({.p = e[0], .v = e[1], .n = e[2], .temp = e[3]});
        case law::combined_gas:
            // The dialogue asks for t, v, p, n of state 1 (0 to 3) and then of state 2 (4 to 7),
            // but designated initialisers must follow the field order of combined_gas_quantities,
            // hence the jumping indices. A blank e[5], for example, leaves v2 absent and makes it
            // the unknown.
            return rootsolve::combined_gas_products({.p1 = e[2],
                                                     .v1 = e[1],
                                                     .p2 = e[6],
                                                     .v2 = e[5],
                                                     .n1 = e[3],
                                                     .t1 = e[0],
                                                     .n2 = e[7],
                                                     .t2 = e[4]});
    }
    ALEMBRA_ASSERT(false && "every law has a residual");
}

}  // namespace

std::span<const law_quantity> quantities(law which) { return dialogue_of(which).quantities; }

std::string_view introduction(law which) { return dialogue_of(which).introduction; }

std::string_view not_one_blank_message(law which) { return dialogue_of(which).not_one_blank; }

std::optional<Number> read_entry(std::string_view text) {
    try {
        return values::read_number(text);
    } catch (const std::bad_alloc&) {  // the only error reading raises
        return std::nullopt;
    }
}

bool just_one_missing(std::span<const std::optional<Number>> entries) {
    std::size_t present = 0;
    for (const auto& v : entries) present += v.has_value();
    // Adding 1 to the count, rather than subtracting 1 from the size, keeps an empty span from
    // wrapping around: 0 + 1 is not 0, so it gives false. Four entries with three present give 4
    // == 4, true.
    return present + 1 == entries.size();
}

// The bound is tested before the entry is read, so a full span ends at its size without reading
// past it. The index fits quantities(which) too: a blank third entry gives 2.
std::size_t missing_quantity(std::span<const std::optional<Number>> entries) {
    std::size_t missing = 0;
    while (missing < entries.size() && entries[missing].has_value()) ++missing;
    return missing;
}

std::optional<Number> solve(law which, std::span<const std::optional<Number>> entries) {
    // products_of indexes the entries without a bounds check, so their number must be right before
    // it runs.
    ALEMBRA_ASSERT(entries.size() == gas_laws::quantities(which).size() &&
                   just_one_missing(entries));
    // One absent factor sends this down the plain double path. With p1 = 2, v1 = 3, p2 = 1 and v2
    // blank the residual is 6 - x; the first midpoint is -0.5, the correction -6.5, and the
    // estimate 6 has residual zero, so one iteration is enough.
    const rootsolve::secant_result solved =
        rootsolve::rootsolve_products(products_of(which, entries));
    // With p1 = 0 and v1 blank, for instance, the residual is the same for every x, the slope is
    // zero and no estimate can be formed. A run that reaches the iteration limit does carry its
    // last estimate and goes on.
    if (!solved.estimate) return std::nullopt;
    const std::optional<float> single = values::nearest_float32(*solved.estimate);
    if (!single) return std::nullopt;  // the root does not fit a single float
    return Number::single_float(*single);
}

}  // namespace alembra::gas_laws
