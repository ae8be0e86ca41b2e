// The start-up order of the program's units. Every table is built here, each
// through the operations of the units before it, and only read afterwards.
#pragma once

namespace units {

// Initialises, in order: the self-test harness, the element record and
// table, the formula grammar, compounds, the query grammar, compound notes
// and their table, conversions, the root solver and the text interface.
// Writes nothing. Calling it again builds every table afresh.
void initialize_all();

}  // namespace units
