// Reads the lines of a file descriptor through one buffer that grows only
// for a line longer than it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace line_input {

struct line {
    std::string_view text;  // without its line break; valid until the next read
    bool too_long = false;  // no memory could hold it: text is empty, and the line
                            // was read through to its line break all the same
};

class reader {
   public:
    // before_wait runs before every read of the descriptor, which may wait
    // for input (the output is flushed there, so that a program waiting for
    // an answer gets it before it has to send the next line).
    reader(int fd, std::function<void()> before_wait);
    reader(const reader&) = delete;
    reader& operator=(const reader&) = delete;

    // The next line, or nothing at the end of the input (or when the input
    // cannot be read). A CR just before the line break is dropped; a last line
    // without a line break is returned as it is; NUL bytes are kept.
    std::optional<line> next();

   private:
    std::string_view unread() const { return {buffer_.get() + start_, filled_ - start_}; }
    // Reads more input into the buffer; false at its end.
    bool fill();
    // Reads on to the end of the line that did not fit, keeping nothing.
    void skip_rest_of_line();

    int fd_;
    std::function<void()> before_wait_;
    std::unique_ptr<char[]> buffer_;  // capacity_ bytes, of which [start_, filled_) are unread
    std::size_t capacity_ = 0;
    std::size_t start_ = 0;
    std::size_t filled_ = 0;
    bool at_end_ = false;
};

}  // namespace line_input
