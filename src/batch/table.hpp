// Tables in alembra-batch: each row of a CSV or TSV on standard input written
// again on standard output with the weight of the formula in one of its
// columns, that formula in the console's spelling, its common name and an
// error appended; on one thread or several, always in input order.
#pragma once

#include <alembra/alembra.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/columns.hpp"

namespace alembra::batch::table {

struct settings {
    columns::format how = columns::format::csv;
    std::string_view column;  // as --column names it; empty: the default (columns::choose_column)
    bool header = true;       // the first record names the columns
    bool quiet = false;       // no summary on standard error
    unsigned threads = 1;
    alembra::notation notation = alembra::notation::console;  // of the formulas
};

// Reads the table and writes it with the appended columns. The exit status:
// 0 when every row's formula read whole, 1 when some row's did not (or
// standard output failed other than by its reader closing it), 2 when the
// column asked for is not in the table. Unless quiet, a line on standard
// error says how many rows have an error.
int run(const settings& s);

// What a row is, besides its text.
enum row_flags : std::uint8_t {
    row_unheld = 1,          // its bytes could not be held (columns::record::too_long)
    row_unclosed_quote = 2,  // columns::record::unclosed_quote
};

// Appends the row of a record with its answer columns: the formula in the
// field at column (from 0), read in the notation given. A formula that the
// console's notation reads only in part, or reads with a letter's case
// folded where the usual notation reads it otherwise ("CO2"), has not read
// whole: its row gets no weight and the reading's hint for its error. A record
// that could not be held is written as fields empty fields. True when the
// formula read whole. scratch is storage kept from row to row.
bool answer_row(std::string_view text, std::uint8_t flags, columns::format how,
                alembra::notation notation, std::size_t column, std::size_t fields,
                std::string& scratch, std::string& out);

}  // namespace alembra::batch::table
