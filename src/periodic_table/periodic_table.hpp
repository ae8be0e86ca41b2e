// The data of the element table: the 112 element records the system knows.
#pragma once

namespace periodic_table {

// Adds every element to the element table, one defelement per row, in the
// table's order (so the row defined last is searched first). Call after
// elements::initialize().
void initialize();

}  // namespace periodic_table
