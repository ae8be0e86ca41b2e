// The text interface: the command words, the help text and the fixed texts
// of the interactive loop. The loop itself, with its dialogues, is the
// library's session (session.cpp beside this file), fed one line at a time;
// it reads nothing and writes nothing itself: whoever drives it (the console,
// a page, a test) moves the lines in and the text out.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "alembra/version.hpp"

namespace alembra::text_interface {

enum class command { quit, help, law, ideal_gas, combined_gas, boyle, charles };

inline constexpr std::string_view version = ALEMBRA_VERSION_STRING;
inline constexpr std::string_view bad_query_text = "Error: bad query. Have you read the manual?";

// The command value of a line that is exactly a command word (case counts,
// nothing trimmed), or nothing.
std::optional<command> get_alembra_command(std::string_view line);

// The nine command words, in the order they are looked up.
std::span<const std::string_view> command_words();

// The help text, 22 lines with no line break after the last.
const std::string& help_string();

}  // namespace alembra::text_interface
