// The order in which the built-in tables are built.
#include "startup_order.hpp"

#include "compound_names.hpp"
#include "conversions.hpp"
#include "periodic_table/elements.hpp"
#include "text_interface.hpp"

namespace startup_order {

void build_tables() {
    elements::elements_table();
    compound_names::compounds_table();  // needs the element table
    conversions::molar_gas_constant();
    text_interface::help_string();
}

}  // namespace startup_order
