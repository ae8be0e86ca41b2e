// What alembra-batch writes for each line it answers and for a gas law: the
// plain answer or the JSON record on standard output, and the diagnostic on
// standard error.
#pragma once

#include <alembra/alembra.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/options.hpp"
#include "batch/output.hpp"

namespace alembra::batch::report {

struct style {
    bool json = false;   // a JSON object per line instead of the plain answer
    bool quiet = false;  // no diagnostics
    // How the formulas of the lines are written; the answerer given must
    // read them so.
    alembra::notation notation = alembra::notation::console;
    // The sink whose buffer the records are appended to, when there is one
    // (not when they are held for writing later, in order): a long record
    // is then written out in pieces as it is made, rather than held whole.
    output::sink* stream = nullptr;
};

// Answers one line, the number-th (from 1), and appends its record to out:
// plain, the answer text as the console prints it and a blank line; as JSON,
// one object and a line break. A line with no answer (a command word other
// than "help" and "?" among them) has the bad-query text for its text.
// Appends a diagnostic line to err, unless quiet, for a line with no answer
// (with the reading's error in the usual notation, and the suggestion), for
// a formula read only in part (in a formula or an amount), and for one whose
// letter case the console's reading folded ("CO2" read as Co2). True when the
// line was answered.
//
// The JSON object, fields in this order ("kind" is one of element, compound,
// amount, help, command, none, out_of_memory; a number is {"text": "3/250",
// "value": 0.012}, its value null beyond a double's range; an absent field is
// null):
//   {"line": N, "input": LINE, "kind": KIND, "answered": BOOL,
//    ["element": {"name", "symbol", "atomic_number", "atomic_weight",
//                 "electronegativity", "oxidation_states", "boiling_point"},]
//    ["compound": {"formula", "name", "description", "weight", "charge",
//                  "composition": [{"symbol", "count", "mass", "percent"}...],
//                  "hill", "hill_spaced", "read_length", "read_whole",
//                  "folded": [NAME...], "suggestion"},]
//    ["amount": {"formula", "moles", "grams", "liters", "charge",
//                "read_length", "read_whole", "suggestion"},]
//    ["suggestion": TEXT or null,       (kinds none and out_of_memory only)
//     "error": {"code", "message", "offset", "length"} or null,]
//    "text": TEXT}
bool answer_line(std::uint64_t number, std::string_view line, alembra::answerer& answers, style how,
                 std::string& out, std::string& err);

// Text of a bounded length, held where it is made: what needs writing when
// there is no memory to be had.
struct fixed_text {
    char bytes[256];
    std::size_t size = 0;
    std::string_view view() const { return {bytes, size}; }
};

// The record and the diagnostic of a line that could not be held or answered
// in the memory there is, made without taking any: a line with no answer
// whose input is empty; no diagnostic when quiet.
void unanswerable_line(std::uint64_t number, style how, fixed_text& out, fixed_text& err);

// Solves the law of the command line and appends its record to out: plain,
// the line the dialogue shows ("Pressure 2: 50.0") and a blank line, or, when
// the law has no answer for those values, the dialogue's message for that
// ("There is no answer for Pressure 2 with those values."); as JSON,
//   {"law": NAME, "given": {KEY: VALUE, ...}, "kind": "gas_law" or "none",
//    "answered": BOOL, "solved": {"key", "label", "value"} or null, "text": TEXT}
// and to err a diagnostic when it has no answer, unless quiet. True when it
// was solved.
bool solve_law(const options::command_line& c, style how, std::string& out, std::string& err);

// The text as it is safe to show on a terminal: each byte of a control
// character (U+0000 to U+001F, DEL, and the C1 controls U+0080 to U+009F,
// which some terminals take as the start of a command) and each byte that is
// not part of valid UTF-8 as \xNN; every other character as it is.
std::string escaped(std::string_view text);

// The text of a line as a diagnostic shows it: escaped, cut after `most`
// bytes with "..." (never inside a UTF-8 sequence), "(empty line)" for the
// empty line.
std::string shown(std::string_view text, std::size_t most = 60);

}  // namespace alembra::batch::report
