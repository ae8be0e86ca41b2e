// Line editing and history for a person at a terminal: cursor keys,
// Emacs-style editing keys, and Up/Down through the lines typed earlier in
// the run. Used only when standard input and output are both a real terminal;
// otherwise the loop reads plain lines. Nothing is written to disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace line_editor {

enum class status { line, end_of_input, interrupted };

// Sets up the editor when standard input and standard output are terminals
// and TERM names a real one (set, and not "dumb"). Returns whether it is in
// use. Ctrl-C then interrupts a read instead of ending the process.
bool start();

// Whether start() put the editor in use.
bool active();

// Shows the prompt and reads one line into `line` (without its line break;
// bytes exactly as typed, including ones that are not valid UTF-8). Ctrl-D on
// an empty line is the end of input; Ctrl-C abandons the line.
status read_line(std::string_view prompt, std::string& line);

}  // namespace line_editor
