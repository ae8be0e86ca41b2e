// The data of the element table: the 112 element records the system knows,
// one row per element in the order they are defined.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace alembra::elements {

// One element's seven fields as written. A value with a decimal point is the
// single float nearest to that decimal; one without is an integer, which the
// table holds as the equal single float. A boiling point or electronegativity
// that the table leaves empty is absent.
struct element_row {
    std::string_view name;
    float atomic_weight;
    int atomic_number;
    std::string_view oxidation_states;
    std::optional<float> boiling_point;
    std::string_view symbol;
    std::optional<float> electronegativity;
};

// The rows in the order they are defined: a table built from them searches
// the last row ("Zirconium") first and the first ("Actinium") last.
std::span<const element_row> element_rows();

}  // namespace alembra::elements
