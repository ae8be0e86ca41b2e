// The page's way into the engine: one session and the formula hint behind a
// small C interface, called from the page's script on the WebAssembly module.
//
// The script and the module share only bytes in the module's memory. The
// script asks for room for a line (alembra_page_line), writes the line's
// bytes there and calls feed or hint; each reply and each hint text stays in
// the page object until the next call on it, where the script reads it with
// alembra_page_text and alembra_page_text_size. Sizes are byte counts.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "alembra/alembra.hpp"

namespace {

// What the script reads back with alembra_page_text. Keep in sync with
// `text` in app.js.
enum class text : int {
    reply = 0,       // the session's last reply
    hint_read = 1,   // the part of the line read as the formula ("H2")
    suggestion = 2,  // the spelling read whole ("H2 O")
};

// A line longer than this gets no hint: the spelling of such a line helps no
// one, and working it out would add to the time the page spends on it.
constexpr std::size_t max_hint_line = 1000;

// The states as the script numbers them. Keep in sync with `awaiting` in
// app.js.
static_assert(static_cast<int>(alembra::awaiting::query) == 0);
static_assert(static_cast<int>(alembra::awaiting::entry) == 1);
static_assert(static_cast<int>(alembra::awaiting::menu_choice) == 2);
static_assert(static_cast<int>(alembra::awaiting::nothing) == 3);

}  // namespace

// One page's session and the texts it hands to the script.
struct alembra_page {
    alembra::session session;
    alembra::answerer hinter;  // answers a line again for its hint, with reused storage
    std::string line;
    std::string_view reply;
    std::string hint_read;
    std::string suggestion;
};

extern "C" {

// A new page with a session not yet started; null when memory ran out.
EMSCRIPTEN_KEEPALIVE alembra_page* alembra_page_new() { return new (std::nothrow) alembra_page; }

EMSCRIPTEN_KEEPALIVE void alembra_page_delete(alembra_page* page) { delete page; }

// Room for a line of size bytes, for the script to fill before feed or hint.
// Null when memory ran out: the line is then empty, which the session answers
// as the console answers a line too long to hold (no answer at the prompt, a
// blank entry in a dialogue).
EMSCRIPTEN_KEEPALIVE char* alembra_page_line(alembra_page* page, std::size_t size) {
    try {
        page->line.resize(size);
        return page->line.data();
    } catch (const std::bad_alloc&) {
        page->line.clear();
        return nullptr;
    }
}

// Each of these returns the size of the reply: the bytes the console writes,
// up to and including its next prompt.
EMSCRIPTEN_KEEPALIVE std::size_t alembra_page_start(alembra_page* page) {
    page->reply = page->session.start();
    return page->reply.size();
}

// The line written through alembra_page_line, typed at the prompt.
EMSCRIPTEN_KEEPALIVE std::size_t alembra_page_feed(alembra_page* page) {
    page->reply = page->session.feed(page->line);
    return page->reply.size();
}

// The end of the input (Ctrl-D at the console).
EMSCRIPTEN_KEEPALIVE std::size_t alembra_page_finish(alembra_page* page) {
    page->reply = page->session.finish_input();
    return page->reply.size();
}

// Abandons the dialogue or menu under way (Ctrl-C at the console).
EMSCRIPTEN_KEEPALIVE std::size_t alembra_page_interrupt(alembra_page* page) {
    page->reply = page->session.interrupt();
    return page->reply.size();
}

// What the next line is read as: alembra::awaiting as a number.
EMSCRIPTEN_KEEPALIVE int alembra_page_state(const alembra_page* page) {
    return static_cast<int>(page->session.state());
}

// Whether the line written through alembra_page_line, typed at the "> "
// prompt, is answered as a formula that the grammar stopped reading before
// the end of the line, with a spelling that is read whole: 1 then, with the
// part read and the spelling as the texts hint_read and suggestion; 0
// otherwise.
EMSCRIPTEN_KEEPALIVE int alembra_page_hint(alembra_page* page) {
    page->hint_read.clear();
    page->suggestion.clear();
    const std::string_view line = page->line;
    if (line.size() > max_hint_line) return 0;
    try {
        // One answer gives both: the kind, and the formula with its spelling.
        const alembra::answer_view a = page->hinter.answer(line);
        if (a.kind != alembra::answer_kind::compound) return 0;
        const alembra::answerer::parts parts = page->hinter.last_parts();
        const std::optional<alembra::formula>& f = parts.formula;
        if (!f || f->read_whole || !f->suggestion) return 0;
        page->hint_read.assign(line.substr(0, f->read_length));
        page->suggestion = *f->suggestion;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* alembra_page_text(const alembra_page* page, int which) {
    switch (static_cast<text>(which)) {
        case text::reply:
            return page->reply.data();
        case text::hint_read:
            return page->hint_read.data();
        case text::suggestion:
            return page->suggestion.data();
    }
    return nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t alembra_page_text_size(const alembra_page* page, int which) {
    switch (static_cast<text>(which)) {
        case text::reply:
            return page->reply.size();
        case text::hint_read:
            return page->hint_read.size();
        case text::suggestion:
            return page->suggestion.size();
    }
    return 0;
}

}  // extern "C"
