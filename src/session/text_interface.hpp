// The text interface: the command words, the help text and the fixed texts
// of the interactive loop. The loop itself, with its dialogues, is the
// library's session (session.cpp beside this file), fed one line at a time;
// it reads nothing and writes nothing itself: whoever drives it (the console,
// a page, a test) moves the lines in and the text out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "alembra/version.hpp"

namespace alembra::text_interface {

enum class command { quit, help, law, ideal_gas, combined_gas, boyle, charles };

inline constexpr std::string_view version = ALEMBRA_VERSION_STRING;
inline constexpr std::string_view bad_query_text = "Error: bad query. Have you read the manual?";

struct command_entry {
    std::string_view word;
    command value;
};

// Looked up in this order; each word must be the whole line.
inline constexpr std::array<command_entry, 9> repl_commands = {{
    {"quit", command::quit},
    {"bye", command::quit},
    {"help", command::help},
    {"?", command::help},
    {"idealgas", command::ideal_gas},
    {"combinedgas", command::combined_gas},
    {"boyle", command::boyle},
    {"charles", command::charles},
    {"law", command::law},
}};

// The command value of a line that is exactly a command word (case counts,
// nothing trimmed), or nothing. Asked of every line, so defined here, where
// each caller can inline the nine comparisons.
inline std::optional<command> get_alembra_command(std::string_view line) {
    for (const command_entry& entry : repl_commands) {
        if (entry.word == line) return entry.value;
    }
    return std::nullopt;
}

inline constexpr std::array<std::string_view, repl_commands.size()> repl_command_words = [] {
    std::array<std::string_view, repl_commands.size()> words{};
    for (std::size_t k = 0; k < repl_commands.size(); ++k) words[k] = repl_commands[k].word;
    return words;
}();

// The nine command words, in the order they are looked up.
inline std::span<const std::string_view> command_words() { return repl_command_words; }

// The help text, 22 lines with no line break after the last.
const std::string& help_string();

}  // namespace alembra::text_interface
