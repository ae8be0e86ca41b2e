// The gas-law model: the four laws as the dialogues ask for them (their
// quantities in order, the introductions and messages), the reading of one
// entry, and solving a law for the one entry left blank. The session's
// dialogues and the library's solve_gas_law both stand on it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "alembra/alembra.hpp"
#include "numbers/number.hpp"

namespace alembra::gas_laws {

using law = alembra::gas_law;

// A quantity of a law: its named argument, the dialogue's prompt label, and
// the control string that shows it once solved.
struct law_quantity {
    std::string_view key;             // "p1"
    std::string_view label;           // "Pressure 1"
    std::string_view result_message;  // "Pressure 1: ~A"
};

// The quantities of a law in the order its dialogue asks for them.
std::span<const law_quantity> quantities(law which);
// The control string that opens the law's dialogue.
std::string_view introduction(law which);
// The dialogue's message when not exactly one entry is blank.
std::string_view not_one_blank_message(law which);
// The control string shown, with the quantity's label, when the law has no
// answer for the entries.
inline constexpr std::string_view no_answer_message =
    "There is no answer for ~A with those values.";

// A dialogue entry: the number that the first token of the text denotes
// (what follows it is ignored), or nothing for a blank entry, one that is no
// number, or one that cannot be read at all (memory running out included).
// Never evaluates anything and never throws.
std::optional<values::Number> read_entry(std::string_view text);

// True when exactly one of the entries is nothing.
bool just_one_missing(std::span<const std::optional<values::Number>> entries);
// The index of the first entry that is nothing (the size when none is).
std::size_t missing_quantity(std::span<const std::optional<values::Number>> entries);

// The law solved for its one missing entry, as a single float; nothing when
// the solver finds no root or the root does not fit a single float.
// Precondition: one entry per quantity, exactly one of them missing.
std::optional<values::Number> solve(law which,
                                    std::span<const std::optional<values::Number>> entries);

}  // namespace alembra::gas_laws
