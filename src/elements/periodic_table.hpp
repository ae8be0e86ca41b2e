// The data of the element table: the 112 element records the system knows.
#pragma once

namespace alembra::periodic_table {

// Adds every element to the element table, one defelement per row, in the
// table's order (so the row defined last is searched first). The element
// table calls it on its first use; a test calls it after
// elements::initialize() to build the table again.
void initialize();

}  // namespace alembra::periodic_table
