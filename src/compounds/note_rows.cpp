// The compound notes' rows: formula, name and, for some, a description.
#include "compounds/note_rows.hpp"

#include <array>

namespace alembra::compound_names {

namespace {

// clang-format off
constexpr std::array<note_row, 28> rows = {{
    {"Na Cl", "table salt", "ionic, dissolves easily in water"},
    {"C6 H12 O6", "glucose", "a simple sugar"},
    {"H2 S O4", "sulfuric acid"},
    {"H2 O", "water"},
    {"H2", "diatomic hydrogen"},
    {"O2", "diatomic oxygen"},
    {"C O2", "carbon dioxide"},
    {"C O", "carbon monoxide"},
    {"C H4", "methane", "or natural gas"},
    {"C2 H6", "ethane"},
    {"C3 H8", "propane"},
    {"C4 H10", "butane"},
    {"C5 H12", "pentane"},
    {"C6 H14", "hexane"},
    {"C7 H16", "heptane"},
    {"C8 H18", "octane"},
    {"C9 H20", "nonane"},
    {"C10 H22", "decane"},
    {"C O3", "carbonate", "charge 2-"},
    {"H C O3", "bicarbonate", "charge 1-"},
    {"N O3", "nitrate", "charge 1-"},
    {"P O4", "phosphate", "charge 3-"},
    {"S O4", "sulfate", "charge 2-"},
    {"S O3", "sulfite", "charge 2-"},
    {"N H4", "ammonium", "charge 1+"},
    {"O H", "hydroxide", "charge 1-"},
    {"C N", "cyanide", "charge 1-"},
    {"C5 H5 N H", "pyridinium", "charge 1+"},
}};
// clang-format on

}  // namespace

// The span views the constant array itself, so nothing is copied, and it and the string literals
// its rows point to stay valid for the whole run. Its length is the array's declared size, not a
// count of the rows written out: a 29th row does not compile until the 28 is raised, while a size
// of 29 with 28 rows would end the span with a row whose formula and name are empty.
std::span<const note_row> note_rows() { return rows; }

}  // namespace alembra::compound_names
