// What a formula is made of: each element's count, its part of the formula
// weight and its percentage by mass, and the formula in Hill order (carbon,
// then hydrogen, then the rest by symbol; without carbon, all by symbol), the
// form used to join and deduplicate formula data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "elements/elements.hpp"
#include "numbers/number.hpp"

namespace alembra::composition {

struct element_count {
    const elements::element* element = nullptr;
    values::Number count;  // an exact integer, 0 included
};

struct counted {
    // Each element once, in the order it first stands in the formula, its
    // counts summed over the formula (a group's multiplied by the group's).
    std::vector<element_count> elements;
    // The elements whose symbol the text wrote in another letter case ("CO"
    // for Co, "h" for H), once each, in the order they stand.
    std::vector<const elements::element*> folded;
};

// The elements of the formula that the console grammar reads at the start of
// the text, as that reading finds them. Nothing when no formula starts the
// text, a count is no whole number, or an element is not in the table.
// Throws simple_error for groups nested too deeply, as the grammar does.
std::optional<counted> count_elements(std::string_view text);

// The elements of a formula in the form the console prints it ("Cu S O4
// (H2 O)5": symbols, counts, groups, one space apart), as count_elements
// finds them (its `folded` is always empty). Such a text is read here in one
// pass; any other text (a count past 64 bits, a name, a letter case the table
// does not write) goes to count_elements. Throws what count_elements throws.
std::optional<counted> count_printed(std::string_view printed);

struct share {
    const elements::element* element = nullptr;
    values::Number count;
    values::Number mass;                    // the atomic weight times the count
    std::optional<values::Number> percent;  // of the weight; none when it is 0
};

// The share of one element in a formula of the given weight (the formula
// weight of the same formula). Throws arithmetic_error when the mass is
// beyond a float.
share share_of(const element_count& count, const values::Number& weight);

// The mass and percentage of a share as share_of works them out, for the
// common kinds: a 64-bit count, and single float weights. Nothing for any
// other kinds, and when a result is beyond a float.
struct single_share {
    float mass = 0;
    std::optional<float> percent;
};
std::optional<single_share> share_in_singles(const element_count& count,
                                             const values::Number& weight);

// The shares of each element, as share_of.
std::vector<share> shares(const std::vector<element_count>& counts, const values::Number& weight);

struct hill_formula {
    std::string unspaced;  // "C6H12O6"
    std::string spaced;    // "C6 H12 O6"
};

// A count of one is written as none; a count of 0 as 0.
hill_formula hill(const std::vector<element_count>& counts);

}  // namespace alembra::composition
