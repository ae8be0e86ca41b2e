// The terminal line editor, over libedit's wide-character interface.
#include "console/line_editor.hpp"

#include <histedit.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace line_editor {

namespace {

EditLine* editor = nullptr;
HistoryW* history = nullptr;
std::string current_prompt;
std::string previous_entry;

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

// The editor's character source: decodes UTF-8, escaping every byte that is
// not part of a valid sequence.
int read_character(EditLine*, wchar_t* out) {
    unsigned char lead;
    int n = read_byte(lead);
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

bool real_terminal() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

}  // namespace

bool start() {
    if (editor != nullptr) return true;
    if (!real_terminal()) return false;
    std::setlocale(LC_CTYPE, "");  // show the terminal's characters as it does
    // Errors of the editor go to standard output like everything else.
    editor = el_init("alembra", stdin, stdout, stdout);
    if (editor == nullptr) return false;
    history = history_winit();
    HistEventW event;
    history_w(history, &event, H_SETSIZE, 1000);
    history_w(history, &event, H_SETUNIQUE, 1);
    el_wset(editor, EL_HIST, history_w, history);
    el_set(editor, EL_EDITOR, "emacs");
    el_set(editor, EL_PROMPT, prompt_text);
    el_set(editor, EL_GETCFN, read_character);

    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: Ctrl-C must interrupt a waiting read
    sigaction(SIGINT, &action, nullptr);
    return true;
}

bool active() { return editor != nullptr; }

status read_line(std::string_view prompt, std::string& line) {
    current_prompt.assign(prompt);
    interrupt_requested = 0;
    int count = 0;
    const wchar_t* text = el_wgets(editor, &count);
    if (interrupt_requested) {
        interrupt_requested = 0;
        pending_count = 0;
        el_reset(editor);
        return status::interrupted;
    }
    if (text == nullptr || count <= 0) return status::end_of_input;
    if (text[count - 1] == L'\n') --count;
    to_bytes(text, count, line);
    bool blank = line.find_first_not_of(' ') == std::string::npos;
    if (!blank && line != previous_entry) {
        HistEventW event;
        std::wstring entry(text, static_cast<std::size_t>(count));
        history_w(history, &event, H_ENTER, entry.c_str());
        previous_entry = line;
    }
    return status::line;
}

}  // namespace line_editor
