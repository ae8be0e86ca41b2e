// The one rule by which input is cut into lines, for every reader of it: a
// line ends at a line feed, and a carriage return just before the line feed
// is dropped; a last line without a line feed is a line as it is (a carriage
// return at its end kept). The line reader follows it over a file
// descriptor, run_to_end over a text in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace alembra::io {

// The line whose text runs up to a line feed (not included): without the
// carriage return just before it, if there is one.
constexpr std::string_view line_before_feed(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

// Cuts the first line off the text, which is left holding what follows its
// line feed. Nothing when the text is empty.
constexpr std::optional<std::string_view> next_line(std::string_view& text) {
    if (text.empty()) return std::nullopt;
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) {  // the last line, as it is
        const std::string_view line = text;
        text = {};
        return line;
    }
    const std::string_view line = line_before_feed(text.substr(0, feed));
    text.remove_prefix(feed + 1);
    return line;
}

// Feeds every line of the input to a session as the console reads a stream,
// and the end of the input ends the session. A line equal to a non-empty
// interrupt_line stands for Ctrl-C. Returns all the session wrote, the
// greeting first.
template <class Session>
std::string run_to_end(Session& s, std::string_view input, std::string_view interrupt_line = {}) {
    std::string out(s.start());
    while (!s.finished()) {
        const std::optional<std::string_view> line = next_line(input);
        if (!line) {
            out += s.finish_input();
            break;
        }
        out += !interrupt_line.empty() && *line == interrupt_line ? s.interrupt() : s.feed(*line);
    }
    return out;
}

}  // namespace alembra::io
