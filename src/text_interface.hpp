// The console front end: the interactive loop with its command words and help
// text, and the gas-law dialogues it runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/number.hpp"

namespace text_interface {

enum class command { quit, help, law, ideal_gas, combined_gas, boyle, charles };

inline constexpr std::string_view version = "0.3";
inline constexpr std::string_view bad_query_text = "Error: bad query. Have you read the manual?";

// Builds the command table and the help text.
void initialize();

// Greets the user, then reads, evaluates and answers lines until "quit",
// "bye" or the end of standard input. Reads standard input, writes standard
// output; never throws.
void alembra_repl();
// The same loop reading from another file descriptor (tests and fuzzing).
void alembra_repl(int input_fd);

// The command value of a line that is exactly a command word (case counts,
// nothing trimmed), or nothing.
std::optional<command> get_alembra_command(std::string_view line);

// The command words, in the order they are looked up.
std::vector<std::string> command_words();

// The help text, 22 lines with no line break after the last.
const std::string& help_string();

// The number that the first token of the text denotes, or nothing (also when
// reading fails in any way). Never evaluates anything.
std::optional<values::Number> safe_read_number_from_string(std::string_view text);

}  // namespace text_interface
