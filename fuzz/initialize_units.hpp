// Start-up shared by the fuzz targets: every unit initialised once, in the
// order the program itself uses, before the first input is tried.
#pragma once

#include "chemical_compounds/compounds.hpp"
#include "chemical_compounds/parsing.hpp"
#include "compound_names.hpp"
#include "compounds_table.hpp"
#include "conversions.hpp"
#include "periodic_table/elements.hpp"
#include "periodic_table/periodic_table.hpp"
#include "periodic_table/unittest.hpp"
#include "query_parsing.hpp"
#include "rootsolve.hpp"
#include "text_interface.hpp"

namespace fuzzing {

// The element table comes before the compound notes, which need it together
// with the formula grammar and formula weight.
inline void initialize_units() {
    unittest::initialize();
    elements::initialize();
    periodic_table::initialize();
    compound_parsing::initialize();
    compounds::initialize();
    query_parsing::initialize();
    compound_names::initialize();
    compounds_table::initialize();
    conversions::initialize();
    rootsolve::initialize();
    text_interface::initialize();
}

}  // namespace fuzzing
