// The data of the compound notes: the common compounds and ions the system
// names.
#pragma once

namespace compounds_table {

// Adds the notes of every compound, one defcompound per row, in the table's
// order. Call after the element table, the formula grammar and the compound
// notes are initialised.
void initialize();

}  // namespace compounds_table
