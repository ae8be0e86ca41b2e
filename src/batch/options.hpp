// The command line of alembra-batch: what to do, and how to write it.
#pragma once

#include <alembra/alembra.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace alembra::batch::options {

enum class action {
    answer_lines,  // answer the lines given, or those of standard input
    solve_law,     // solve the gas law given with --law
    show_help,     // --help
    show_version,  // --version
};

// A quantity given with --law, as KEY=VALUE.
struct given_quantity {
    std::string_view key;
    std::string_view value;
};

struct command_line {
    action what = action::answer_lines;
    bool json = false;   // --json: one JSON object per line
    bool quiet = false;  // --quiet: no diagnostics
    // --notation: how the formulas of the lines are written
    alembra::notation notation = alembra::notation::console;
    // --csv or --tsv: standard input is a table, and --column names the
    // column of the formulas (empty: the default); --no-header: its first
    // row is a row like the others.
    enum class table_format { none, csv, tsv } table = table_format::none;
    std::string_view column;
    bool header = true;
    // -j N: the threads that answer; 0 (the default) for as many as the
    // processors this process may use.
    unsigned threads = 0;
    // The lines given as arguments, in order; when there is none, the lines
    // come from standard input.
    std::vector<std::string_view> lines;
    // With --law: the law, the quantities as given (in the order given), and
    // the entries for alembra::solve_gas_law, one per quantity of the law in
    // its order, absent for the one left out.
    std::optional<alembra::gas_law> law;
    std::string law_name;
    std::vector<given_quantity> given;
    std::vector<std::optional<std::string>> entries;
};

// What the command line asks for, or the text of the usage error (one line,
// without the program's name or a line break). The arguments are those after
// the program's name; the views point into them.
//
//   { --json | --quiet | -q | --help | -h | --version | --law NAME | --law=NAME
//   | --notation NAME | --notation=NAME (console or usual)
//   | --csv | --tsv | --column NAME | --column=NAME | --no-header
//   | -j N | -jN | --jobs N | --jobs=N
//   | -- (every argument after it is a LINE) | LINE }...
//
// With --law every LINE is a quantity, KEY=VALUE, with a key of the law
// (boyle: p1 v1 p2 v2; charles: t1 v1 t2 v2; idealgas: p v n temp;
// combinedgas: t1 v1 p1 n1 t2 v2 p2 n2), each at most once, all but one of
// them given; an empty VALUE marks the one left out. Anything else that
// starts with "-" is an unknown option. The first --help or --version ends
// the reading. A table (--csv or --tsv) comes on standard input only, and
// neither with --json nor with --law; --column and --no-header need one. N
// is a whole number from 1 to 1024.
struct parsed {
    std::optional<command_line> ok;
    std::string error;
};
parsed parse(std::span<const std::string_view> args);

// The text --help prints.
std::string_view help_text();

}  // namespace alembra::batch::options
