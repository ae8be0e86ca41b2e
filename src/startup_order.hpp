// The order in which the built-in tables are built. Each table is built on
// its first use, once, so nothing needs to call this; a front end that would
// rather pay for the tables before its first answer than during it (a page
// that has just loaded, a fuzz target before its first input) calls it.
#pragma once

namespace startup_order {

// Builds, in order: the element table (filled row by row through
// defelement), the compound notes (each row keyed by the formula weight of
// its formula, so after the element table, the formula grammar and formula
// weight), the unit and prefix tables, and the help text. Writes nothing.
void build_tables();

}  // namespace startup_order
