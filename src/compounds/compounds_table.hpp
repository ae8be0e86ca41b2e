// The data of the compound notes: the common compounds and ions the system
// names.
#pragma once

namespace alembra::compounds_table {

// Adds the notes of every compound, one defcompound per row, in the table's
// order. The notes table calls it on its first use; a test calls it after
// compound_names::initialize() to build the table again.
void initialize();

}  // namespace alembra::compounds_table
