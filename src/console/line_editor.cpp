// The terminal line editor, over libedit's wide-character interface.
#include "console/line_editor.hpp"

#include <histedit.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "io/descriptor.hpp"

namespace alembra::line_editor {

namespace {

EditLine* editor = nullptr;
HistoryW* history = nullptr;
std::string current_prompt;
std::string previous_entry;
completion_words tab_words;
// The lines entered, oldest first, as the editor holds them: what Ctrl-R
// searches. Up and Down walk the same lines, in the editor's own history.
constexpr std::size_t history_size = 1000;
std::vector<std::wstring> entered;

// The read-back of the line being read, and where it is on the screen while
// shown.
const read_back* describe_line = nullptr;
bool read_back_shown = false;
read_back_place shown_at;

volatile std::sig_atomic_t interrupt_requested = 0;

void on_interrupt(int) { interrupt_requested = 1; }

// A byte that is not part of valid UTF-8 (and NUL, which would end the
// editor's line) travels through the editor as a code point of this block,
// so the line comes back with exactly the bytes typed.
constexpr wchar_t escaped_byte_base = 0xDC00;

// Raw bytes read from the terminal but not yet handed to the editor.
unsigned char pending[8];
int pending_count = 0;

// One byte from the terminal: 1, 0 at its end, -1 when Ctrl-C interrupted.
int read_byte(unsigned char& byte) {
    if (pending_count > 0) {
        byte = pending[0];
        std::memmove(pending, pending + 1, static_cast<std::size_t>(--pending_count));
        return 1;
    }
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n == 1) return 1;
        if (n == 0) return 0;
        if (errno != EINTR) return 0;
        if (interrupt_requested) return -1;
    }
}

void to_bytes(const wchar_t* text, int count, std::string& out);

void write_all(std::string_view text) { (void)io::write_all(STDOUT_FILENO, text); }

// Back from the read-back's row to the cursor: to the line's start, up, and
// along to its column.
void return_to_cursor(std::string& out, const read_back_place& at) {
    out += '\r';
    out += "\x1b[" + std::to_string(at.rows_down) + "A";
    if (at.column > 0) out += "\x1b[" + std::to_string(at.column) + "C";
}

bool printable_ascii(wchar_t c) { return c >= 0x20 && c < 0x7F; }

// Writes the read-back of the editor's line on the row below it, and comes
// back to the cursor. The line breaks that go down scroll the screen when the
// line is on its last row; the editor's own moves are relative, so it finds
// its line where it left it.
void show_read_back(EditLine* el) {
    if (describe_line == nullptr || !*describe_line) return;
    const LineInfoW* line = el_wline(el);
    const auto length = static_cast<std::size_t>(line->lastchar - line->buffer);
    if (length == 0 || length > read_back_limit) return;
    if (io::input_within(STDIN_FILENO, 0))
        return;  // the rest of a paste, say: read back once it is in
    if (!std::all_of(line->buffer, line->lastchar, printable_ascii)) return;
    if (!std::all_of(current_prompt.begin(), current_prompt.end(),
                     [](char c) { return printable_ascii(static_cast<unsigned char>(c)); })) {
        return;
    }
    int columns = 80;
    el_get(el, EL_GETTC, "co", &columns);
    if (columns < 2) return;
    std::string text;
    to_bytes(line->buffer, static_cast<int>(length), text);
    text = (*describe_line)(text);
    if (text.empty()) return;
    for (char& c : text) {
        if (!printable_ascii(static_cast<unsigned char>(c))) c = '?';
    }
    const auto room = static_cast<std::size_t>(columns - 1);
    if (text.size() > room) text.resize(room);

    const read_back_place at =
        place_read_back(columns, static_cast<int>(current_prompt.size()), static_cast<int>(length),
                        static_cast<int>(line->cursor - line->buffer));
    std::string out;
    for (int i = 0; i < at.rows_down; ++i) out += "\r\n";
    out += text;
    out += "\x1b[K";  // the rest of the row
    return_to_cursor(out, at);
    std::fflush(stdout);  // the editor's own output first
    write_all(out);
    read_back_shown = true;
    shown_at = at;
}

// Erases the read-back, before a key changes what the screen shows: the row
// is there now, so it is reached without a line break.
void hide_read_back() {
    if (!read_back_shown) return;
    read_back_shown = false;
    std::string out = "\x1b[" + std::to_string(shown_at.rows_down) + "B\r\x1b[K";
    return_to_cursor(out, shown_at);
    write_all(out);
}

// The editor's character source: decodes UTF-8, escaping every byte that is
// not part of a valid sequence. While it waits for a key, the line is read
// back.
int read_character(EditLine* el, wchar_t* out) {
    if (pending_count == 0) show_read_back(el);
    unsigned char lead;
    int n = read_byte(lead);
    hide_read_back();
    if (n <= 0) return n;
    if (lead < 0x80) {
        *out = lead == 0 ? escaped_byte_base : static_cast<wchar_t>(lead);
        return 1;
    }
    int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5) length = 0;
    unsigned char rest[3];
    int got = 0;
    for (; got < length - 1; ++got) {
        int r = read_byte(rest[got]);
        if (r < 0) return -1;
        if (r == 0 || (rest[got] & 0xC0) != 0x80) {
            if (r > 0) ++got;
            break;
        }
    }
    bool valid = length > 0 && got == length - 1;
    std::uint32_t code = 0;
    if (valid) {
        code = lead & (0xFF >> (length + 1));
        for (int i = 0; i < got; ++i) code = (code << 6) | (rest[i] & 0x3F);
        // Overlong forms and surrogates are not valid UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            valid = false;
        }
    }
    if (!valid) {
        // Hand back the lead byte escaped; the bytes after it are read again.
        for (int i = got - 1; i >= 0; --i) {
            std::memmove(pending + 1, pending, static_cast<std::size_t>(pending_count++));
            pending[0] = rest[i];
        }
        *out = escaped_byte_base + lead;
        return 1;
    }
    *out = static_cast<wchar_t>(code);
    return 1;
}

char* prompt_text(EditLine*) { return current_prompt.data(); }

void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The bytes of the editor's line, escaped bytes restored.
void to_bytes(const wchar_t* text, int count, std::string& out) {
    out.clear();
    for (int i = 0; i < count; ++i) {
        auto c = static_cast<std::uint32_t>(text[i]);
        if (c >= static_cast<std::uint32_t>(escaped_byte_base) &&
            c <= static_cast<std::uint32_t>(escaped_byte_base) + 0xFF) {
            out += static_cast<char>(c - static_cast<std::uint32_t>(escaped_byte_base));
        } else {
            append_utf8(out, c);
        }
    }
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_any_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

bool less_any_case(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

// Writes the candidates in columns as wide as the terminal, below the line.
void list_candidates(EditLine* el, const std::vector<std::string>& candidates) {
    int columns = 80;
    el_get(el, EL_GETTC, "co", &columns);
    std::size_t width = 0;
    for (const auto& c : candidates) width = std::max(width, c.size() + 2);
    std::size_t per_row = std::max<std::size_t>(1, static_cast<std::size_t>(columns) / width);
    std::string text = "\n";
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        text += candidates[i];
        bool row_end = (i + 1) % per_row == 0 || i + 1 == candidates.size();
        if (row_end) {
            text += '\n';
        } else {
            text.append(width - candidates[i].size(), ' ');
        }
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

// The editor's Tab key.
unsigned char complete_word(EditLine* el, int) {
    const LineInfoW* line = el_wline(el);
    std::string before;
    to_bytes(line->buffer, static_cast<int>(line->cursor - line->buffer), before);
    completion c = complete(tab_words, before);
    if (!c.insert.empty()) {
        std::wstring wide(c.insert.begin(), c.insert.end());  // ASCII words
        if (el_winsertstr(el, wide.c_str()) == -1) return CC_ERROR;
        return CC_REFRESH;
    }
    if (c.candidates.empty()) return CC_ERROR;  // a beep
    list_candidates(el, c.candidates);
    return CC_REDISPLAY;
}

// The editor's Ctrl-D: the end of input on an empty line, else it deletes the
// character under the cursor. (The built-in one shows "^D" at the end.)
unsigned char end_or_delete(EditLine* el, int) {
    const LineInfoW* line = el_wline(el);
    if (line->buffer == line->lastchar) return CC_EOF;
    if (line->cursor == line->lastchar) return CC_ERROR;
    el_cursor(el, 1);
    el_deletestr(el, 1);
    return CC_REFRESH;
}

// How many columns the editor takes to show a text: one per printable ASCII
// character, as wcwidth says for other printable ones, two for a control
// character (^X) and the width of an escape such as \U+DC80 for the rest.
int display_width(std::wstring_view text) {
    int width = 0;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            width += 1;
        } else if (c < 0x20 || c == 0x7F) {
            width += 2;
        } else if (int w = ::wcwidth(c); w >= 0) {
            width += w;
        } else {
            width += c > 0xFFFF ? 8 : 7;
        }
    }
    return width;
}

int display_width(std::string_view ascii) { return static_cast<int>(ascii.size()); }

// Puts `text` in the editor's line in place of what is there, the cursor at
// its end.
void replace_line(EditLine* el, const std::wstring& text) {
    const LineInfoW* line = el_wline(el);
    el_cursor(el, static_cast<int>(line->lastchar - line->cursor));
    el_wdeletestr(el, static_cast<int>(line->lastchar - line->buffer));
    if (!text.empty()) el_winsertstr(el, text.c_str());
}

// The newest entered line before `before` that holds `pattern`, or
// entered.size() when there is none.
std::size_t find_entered(const std::wstring& pattern, std::size_t before) {
    for (std::size_t i = before; i-- > 0;) {
        if (entered[i].find(pattern) != std::wstring::npos) return i;
    }
    return entered.size();
}

constexpr wchar_t ctrl(char c) { return static_cast<wchar_t>(c & 0x1F); }

// The editor's Ctrl-R: searches the lines entered, newest first. Each key
// typed adds to the text searched for, and the line shows the newest entered
// line that holds it; Ctrl-R again goes on to an older one, Backspace takes
// the last key back, and Ctrl-G gives the line back as it was. Any other key
// ends the search with the line found, and then does what it always does:
// Enter sends the line, the cursor keys edit it or walk the history.
unsigned char search_history(EditLine* el, int) {
    const LineInfoW* line = el_wline(el);
    const std::wstring original(line->buffer, line->lastchar);
    const std::string prompt = current_prompt;
    std::wstring pattern;
    std::size_t found = entered.size();  // none yet
    bool failed = false;
    int columns = 80;
    el_get(el, EL_GETTC, "co", &columns);
    columns = std::max(columns, 1);
    // Where the cursor is, in columns from the start of the prompt.
    int cursor = display_width(current_prompt) +
                 display_width(std::wstring_view(
                     line->buffer, static_cast<std::size_t>(line->cursor - line->buffer)));
    for (;;) {
        std::string shown;
        to_bytes(pattern.data(), static_cast<int>(pattern.size()), shown);
        current_prompt = "(history '" + shown + (failed ? "', not found) " : "') ");
        replace_line(el, found < entered.size() ? entered[found] : original);
        // The editor redraws a line with a new prompt from the start of the
        // screen's line, on a clear screen below it: the cursor goes there
        // first.
        std::string home = "\r";
        if (cursor / columns > 0) home += "\x1b[" + std::to_string(cursor / columns) + "A";
        home += "\x1b[J";
        std::fflush(stdout);
        write_all(home);
        el_set(el, EL_REFRESH);
        cursor = display_width(current_prompt) +
                 display_width(std::wstring_view(
                     line->buffer, static_cast<std::size_t>(line->lastchar - line->buffer)));
        wchar_t key = 0;
        if (el_wgetc(el, &key) <= 0) {  // Ctrl-C or the end of input
            current_prompt = prompt;
            return CC_EOF;
        }
        if (key == ctrl('R')) {
            std::size_t older = find_entered(pattern, found);
            failed = older == entered.size();
            if (!failed) found = older;
        } else if (key == 0x7F || key == ctrl('H')) {
            if (!pattern.empty()) pattern.pop_back();
            found = pattern.empty() ? entered.size() : find_entered(pattern, entered.size());
            failed = !pattern.empty() && found == entered.size();
        } else if (key == ctrl('G')) {
            current_prompt = prompt;
            replace_line(el, original);
            return CC_REDISPLAY;
        } else if (key >= 0x20 && key != 0x7F) {
            pattern += key;
            // The line shown still holds the longer text, or an older one does.
            std::size_t from = found < entered.size() ? found + 1 : entered.size();
            std::size_t next = find_entered(pattern, from);
            failed = next == entered.size();
            if (!failed) found = next;
        } else {
            current_prompt = prompt;
            const wchar_t again[2] = {key, L'\0'};
            el_wpush(el, again);
            return CC_REDISPLAY;
        }
    }
}

bool real_terminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

bool at_terminal() { return real_terminal(); }

completion complete(const completion_words& words, std::string_view before_cursor) {
    std::size_t word_start = before_cursor.size();
    while (word_start > 0 && is_letter(before_cursor[word_start - 1])) --word_start;
    std::string_view word = before_cursor.substr(word_start);
    bool whole_line = word_start == 0;

    std::vector<std::string> matches;
    if (whole_line) {
        for (const auto& command : words.commands) {
            if (command.starts_with(word)) matches.push_back(command);
        }
    }
    if (!word.empty()) {  // every name would match an empty word
        for (const auto& name : words.names) {
            if (starts_with_any_case(name, word)) matches.push_back(name);
        }
    }
    completion result;
    if (matches.empty()) return result;

    // How far all candidates agree, letter case aside.
    std::size_t common = matches.front().size();
    for (const auto& m : matches) {
        std::size_t i = word.size();
        while (i < common && i < m.size() && lower(m[i]) == lower(matches.front()[i])) ++i;
        common = i;
    }
    if (common > word.size()) {
        result.insert = matches.front().substr(word.size(), common - word.size());
        return result;
    }
    std::sort(matches.begin(), matches.end(), less_any_case);
    matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
    if (matches.size() > 1) result.candidates = std::move(matches);
    return result;
}

bool start(completion_words words) {
    if (editor != nullptr) return true;
    if (!real_terminal()) return false;
    tab_words = std::move(words);
    std::setlocale(LC_CTYPE, "");  // show the terminal's characters as it does
    // Errors of the editor go to standard output like everything else.
    editor = el_init("alembra", stdin, stdout, stdout);
    if (editor == nullptr) return false;
    history = history_winit();
    HistEventW event;
    history_w(history, &event, H_SETSIZE, static_cast<int>(history_size));
    history_w(history, &event, H_SETUNIQUE, 1);
    el_wset(editor, EL_HIST, history_w, history);
    el_set(editor, EL_EDITOR, "emacs");
    el_set(editor, EL_PROMPT, prompt_text);
    el_set(editor, EL_GETCFN, read_character);
    el_wset(editor, EL_ADDFN, L"alembra-complete", L"Complete a command word or element",
            complete_word);
    el_wset(editor, EL_BIND, L"^I", L"alembra-complete", nullptr);
    el_wset(editor, EL_ADDFN, L"alembra-end-or-delete", L"End of input or delete a character",
            end_or_delete);
    el_wset(editor, EL_BIND, L"^D", L"alembra-end-or-delete", nullptr);
    el_wset(editor, EL_ADDFN, L"alembra-search-history", L"Search the lines entered",
            search_history);
    el_wset(editor, EL_BIND, L"^R", L"alembra-search-history", nullptr);

    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: Ctrl-C must interrupt a waiting read
    sigaction(SIGINT, &action, nullptr);
    return true;
}

read_back_place place_read_back(int columns, int prompt_width, int line_width, int cursor_width) {
    // The editor wraps a line at the terminal's width, and a character in the
    // last column puts the cursor at the start of the next row.
    const int cursor = prompt_width + cursor_width;
    const int last_row = (prompt_width + line_width) / columns;
    return {last_row + 1 - cursor / columns, cursor % columns};
}

status read_line(std::string_view prompt, std::string& line, const read_back& describe) {
    current_prompt.assign(prompt);
    interrupt_requested = 0;
    describe_line = &describe;
    int count = 0;
    const wchar_t* text = el_wgets(editor, &count);
    describe_line = nullptr;
    if (interrupt_requested) {
        interrupt_requested = 0;
        pending_count = 0;
        el_reset(editor);
        return status::interrupted;
    }
    if (text == nullptr || count <= 0) {
        // The terminal echoes nothing for Ctrl-D: leave the prompt's line, as
        // the line break of an entered line would.
        while (::write(STDOUT_FILENO, "\n", 1) < 0 && errno == EINTR) {
        }
        return status::end_of_input;
    }
    if (text[count - 1] == L'\n') --count;
    to_bytes(text, count, line);
    bool blank = line.find_first_not_of(' ') == std::string::npos;
    if (!blank && line != previous_entry) {
        HistEventW event;
        std::wstring entry(text, static_cast<std::size_t>(count));
        history_w(history, &event, H_ENTER, entry.c_str());
        if (entered.size() == history_size) entered.erase(entered.begin());
        entered.push_back(std::move(entry));
        previous_entry = line;
    }
    return status::line;
}

}  // namespace alembra::line_editor
