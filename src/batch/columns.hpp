// Tables for alembra-batch: CSV and TSV read record by record, one field taken
// out of a record, and a record written again with the answer's columns
// appended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_reader.hpp"

namespace alembra::batch::columns {

enum class format {
    csv,  // fields apart by ",", quoted with '"' where they hold one, a '"' or a line break
    tsv,  // fields apart by a tab, never quoted
};

// The names of the columns appended to every row, in their order.
inline constexpr std::string_view appended_names[] = {"weight", "console_formula", "compound_name",
                                                      "error"};

// One record of a table.
struct record {
    // The record's bytes without its line break, a CR before it dropped; a
    // CSV record whose quoted field holds line breaks has them as "\n". Valid
    // until the next read.
    std::string_view text;
    bool too_long = false;  // it could not be held; text is empty, and the record was read through
    // A CSV record with a quote that no line closed: it is the one line that
    // opened the quote, and the lines after it are read as records again.
    bool unclosed_quote = false;
};

// Reads the records of a table from lines. A UTF-8 byte order mark at the
// very start is taken off the first record and kept apart (bom()), so that
// the first field reads as written and the mark can be written back.
class record_reader {
   public:
    using line_source = std::function<std::optional<io::input_line>()>;
    record_reader(line_source lines, format how);

    // The next record, or nothing at the end of the input. Never throws but
    // std::bad_alloc, when a record that spans lines cannot be held.
    std::optional<record> next();

    // Whether lines that an unclosed quote had taken in are being read
    // again: the records that next gives are then not those of new lines.
    bool rereading() const { return put_back_at_ < put_back_.size(); }

    // The byte order mark that started the input, or the empty text.
    std::string_view bom() const { return bom_; }

   private:
    // The next line, from the lines put back first.
    std::optional<io::input_line> next_line();

    line_source lines_;
    format how_;
    bool first_ = true;
    std::string_view bom_;
    std::string joined_;    // a record of several lines
    std::string put_back_;  // lines to read again, each ended by "\n"
    std::size_t put_back_at_ = 0;
    std::string held_;  // the line given out of put_back_ or of an unclosed record
};

// Reads the records of a table as record_reader does, but gives most of them
// as runs: the whole lines (as io::line_reader's read_lines gives them) that
// are records each, for a caller that cuts them itself. In CSV a run stops
// before the line of a quote, which may open a field that goes on over line
// breaks; that line's record, and the first record of the input, come one at
// a time.
class row_reader {
   public:
    // before_alone runs before a record is read on its own because no whole
    // line is at hand: a line longer than longest, the last line, or the end.
    row_reader(io::line_reader& lines, format how, std::size_t longest,
               std::function<void()> before_alone);
    row_reader(const row_reader&) = delete;
    row_reader& operator=(const row_reader&) = delete;

    // The next records: a run of whole lines, or one record (when one is
    // set), or nothing at the end of the input. What they point to is valid
    // until the next call. Never throws but std::bad_alloc, as
    // record_reader::next.
    struct rows {
        std::string_view run;
        std::optional<record> one;
    };
    std::optional<rows> next();

    std::string_view bom() const { return records_.bom(); }

   private:
    io::line_reader& lines_;
    format how_;
    std::size_t longest_;
    std::function<void()> before_alone_;
    bool first_ = true;
    // Whole lines read as a run and not yet given: the records reader takes
    // its lines from them first.
    std::string_view pending_;
    record_reader records_;
};

// Whether a CSV text ends inside a quoted field, when it starts inside one
// (inside) or at the start of a record. A '"' opens a quoted field only as
// the first byte of a field; inside one, '""' is a quote and a lone '"' ends
// it.
bool ends_inside_quotes(std::string_view text, bool inside);

// The field at index (from 0) of a record, its quotes undone, or nothing
// when the record has fewer fields. The text points into the record, or into
// scratch where undoing quotes changed it. A CSV field with text after its
// closing quote keeps that text (`"a"b` reads as `ab`); a quote that is not
// closed runs to the end of the record.
std::optional<std::string_view> field_at(std::string_view text, format how, std::size_t index,
                                         std::string& scratch);

// How many fields a record has (1 for the empty record), or most when it has
// more: the count stops there.
std::size_t field_count(std::string_view text, format how,
                        std::size_t most = static_cast<std::size_t>(-1));

// Every field of a record, as field_at reads them.
std::vector<std::string> fields(std::string_view text, format how);

// The appended columns of one row.
struct answer_columns {
    // The two that need neither quotes nor escapes, whatever the format.
    std::string_view weight;         // the formula weight, as the console prints it
    std::string_view formula;        // the formula in the console's spelling
    std::string_view compound_name;  // the common name, when Alembra knows one
    std::string_view error;          // empty when the field read whole as a formula
};

// Appends one row: the record's own bytes, then the appended columns, each
// after a separator, then "\n". The name and the error are quoted in CSV
// where they hold a ',', a '"', a CR or a LF; in TSV a tab, a line break, a
// CR and a backslash are written "\t", "\n", "\r" and "\\".
void append_row(std::string& out, std::string_view text, format how, const answer_columns& a);

// Appends the separators that make a record of have fields into one of
// count fields (none when it has as many already): for a row shorter than
// the header, so that the appended columns stand under their names.
void append_empty_fields(std::string& out, format how, std::size_t have, std::size_t count);

// The column that --column names: a number from 1, or a name that the
// header holds. The index from 0, or the text of the usage error.
struct chosen_column {
    std::optional<std::size_t> index;
    std::string error;
};
// By the header's fields (none with --no-header). An empty name means the
// default: the column headed "formula", or the first without a header.
chosen_column choose_column(std::string_view name, const std::vector<std::string>* header);

}  // namespace alembra::batch::columns
