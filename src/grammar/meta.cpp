// The matching engine: the parts that are not small enough to inline.
#include "grammar/meta.hpp"

#include <utility>

#include "text/format.hpp"

namespace alembra::meta {

// A single character comes by value and has no place in the source text that the view could grow
// over, so what was gathered so far moves to the buffer first.
void view_accumulator::append(char c) {
    if (!in_buffer_) to_buffer();
    buffers_[active_].push_back(c);
}

// Copies only when it must: text that starts where the view ends just lengthens it, so "Na"
// followed by the adjoining "Cl" becomes one view of "NaCl". Text from elsewhere moves everything
// to the buffer.
void view_accumulator::append_more(std::string_view text) {
    if (text.empty()) return;
    if (in_buffer_) {
        buffers_[active_].append(text);
    } else if (view_.empty()) {
        view_ = text;
    } else if (view_.data() + view_.size() == text.data()) {
        view_ = std::string_view(view_.data(), view_.size() + text.size());
    } else {
        to_buffer();
        buffers_[active_].append(text);
    }
}

void view_accumulator::force_buffer() {
    *variable_ = buffers_[active_];
    // Switching buffers before clearing leaves the text just handed over untouched; it is the next
    // call that clears it.
    active_ ^= 1;
    buffers_[active_].clear();
    in_buffer_ = false;
}

void view_accumulator::to_buffer() {
    buffers_[active_].assign(view_);
    // The view must be empty here so that, once force_buffer has reset in_buffer_, append_more
    // starts afresh.
    view_ = {};
    in_buffer_ = true;
}

bool match(state& s, std::string_view literal) {
    const std::size_t start = s.index;
    for (char c : literal) {
        if (!match(s, c)) {
            // A partial match consumes nothing: the index returns to where the literal began, so
            // the caller can try another alternative from there. An empty literal matches without
            // moving.
            s.index = start;
            return false;
        }
    }
    return true;
}

void trace_rule(const state& s, std::string_view rule_name) {
    // The rest runs to the end of the whole text, not to s.end.
    std::string_view rest = s.index < s.string.size() ? s.string.substr(s.index) : "";
    values::format(values::trace_output(), "~&~A : ~S", rule_name, rest);
}

// The null character matches no case in print_meta, so a literal prints as its bare text.
meta make_literal(std::string_view text) { return meta{'\0', std::string(text), {}}; }

meta make_meta(char character, std::string_view form) {
    return meta{character, std::string(form), {}};
}

meta make_meta(char character, std::vector<meta> items) {
    return meta{character, {}, std::move(items)};
}

std::string print_meta(const meta& pattern) {
    switch (pattern.character) {
        case '@':
        case '!':
            return values::format(values::to_text, "~A~A", std::string_view(&pattern.character, 1),
                                  pattern.form);
        case '$':
            // Only the first item is printed, through a recursive call; without items the result
            // is "$" alone.
            return values::format(
                values::to_text, "~A~A", std::string_view(&pattern.character, 1),
                pattern.items.empty() ? std::string() : print_meta(pattern.items[0]));
        case '[':
        case '{': {
            std::vector<std::string> texts;
            texts.reserve(pattern.items.size());
            for (const meta& item : pattern.items) texts.push_back(print_meta(item));
            std::vector<values::arg> args(texts.begin(), texts.end());
            // ~^ leaves the loop after the last item, before the space, so items a, b and c print
            // as [a b c] with no trailing blank.
            return values::format(values::to_text,
                                  pattern.character == '[' ? "[~{~A~^ ~}]" : "{~{~A~^ ~}}", args);
        }
        default:
            return pattern.form;
    }
}

}  // namespace alembra::meta
