// Line editing and history for a person at a terminal: cursor keys,
// Emacs-style editing keys, Up/Down through the lines typed earlier in the
// run, Ctrl-R to search them, Tab to complete a word, and a read-back of the
// line below it while it is typed. Used only when standard input and output
// are both a real terminal; otherwise the loop reads plain lines. Nothing is
// written to disk.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace alembra::line_editor {

enum class status { line, end_of_input, interrupted };

// The words that Tab completes.
struct completion_words {
    // Each a whole line, matched with letter case: offered only for the first
    // word of a line, and listed by Tab on an empty line.
    std::vector<std::string> commands;
    // Matched without regard to letter case, for any word of a line.
    std::vector<std::string> names;
};

// What Tab does with the text before the cursor. Its word is the run of
// letters that ends at the cursor; the candidates are the words that begin
// with it. `insert` completes the word as far as all candidates agree (in
// the letters of the first of them); when that adds nothing and there are
// several, `candidates` lists them, sorted without regard to letter case.
// Both are empty when nothing matches.
struct completion {
    std::string insert;
    std::vector<std::string> candidates;
};
completion complete(const completion_words& words, std::string_view before_cursor);

// Whether standard input and standard output are terminals and TERM names a
// real one (set, and not "dumb"): where start() would put the editor in use.
bool at_terminal();

// Sets up the editor when standard input and standard output are terminals
// and TERM names a real one (set, and not "dumb"), with the words that Tab
// completes. Returns whether it is in use. Ctrl-C then interrupts a read
// instead of ending the process. A call while the editor is in use changes
// nothing and returns true.
bool start(completion_words words = {});

// What the read-back shows below a line being typed: one line of text for
// the line as it stands, or nothing (an empty text).
using read_back = std::function<std::string(std::string_view line)>;

// Where the read-back goes, on a terminal `columns` wide, for a prompt and a
// line of `prompt_width` and `line_width` columns with the cursor
// `cursor_width` columns into the line: the row below the line's last row.
// `rows_down` is how far that row lies below the cursor's row, and `column`
// is the cursor's column, to come back to.
struct read_back_place {
    int rows_down = 1;
    int column = 0;
};
read_back_place place_read_back(int columns, int prompt_width, int line_width, int cursor_width);

// Lines longer than this many bytes are not read back: a pasted block of
// that size is no line a person checks word by word.
constexpr std::size_t read_back_limit = 4096;

// Shows the prompt and reads one line into `line` (without its line break;
// bytes exactly as typed, including ones that are not valid UTF-8). Ctrl-D on
// an empty line is the end of input, and moves the terminal to a new line;
// Ctrl-C abandons the line. Ctrl-R searches the lines read before.
//
// With `describe`, whenever the editor waits for a key and no more input is
// at hand, the row below the line shows what `describe` makes of the line
// (cut to the terminal's width, every byte outside printable ASCII shown as
// "?"); it is erased before each key takes effect, so it is gone once the
// line is sent and never part of what stays on the screen. A line longer
// than read_back_limit, or one with a character that is not printable
// ASCII, is not read back.
status read_line(std::string_view prompt, std::string& line, const read_back& describe = {});

}  // namespace alembra::line_editor
