// The start-up order of the program's units.
#include "units.hpp"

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

namespace units {

void initialize_all() {
    unittest::initialize();
    elements::initialize();
    periodic_table::initialize();  // fills the element table through defelement
    compound_parsing::initialize();
    compounds::initialize();
    query_parsing::initialize();
    compound_names::initialize();
    compounds_table::initialize();  // needs elements, the formula grammar and formula weight
    conversions::initialize();
    rootsolve::initialize();
    text_interface::initialize();
}

}  // namespace units
