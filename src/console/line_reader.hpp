// Reads a file descriptor a line at a time through one reused buffer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace console {

struct input_line {
    std::string_view text;  // the line without its line break; valid until the next read
    bool too_long = false;  // the line could not be held; text is then empty, and the line
                            // was read through to its line break
};

class line_reader {
   public:
    // before_wait runs before every read that would wait for input (the
    // console flushes its output there).
    line_reader(int fd, std::function<void()> before_wait);

    // The next line, or nothing at the end of input. A CR just before a line
    // break is dropped; a last line without a line break is returned
    // unchanged.
    std::optional<input_line> read_line();

   private:
    std::string_view held() const { return {buffer_.get(), filled_}; }
    bool fill();

    int fd_;
    std::function<void()> before_wait_;
    std::unique_ptr<char[]> buffer_;  // capacity_ bytes, of which filled_ hold text
    std::size_t capacity_ = 0;
    std::size_t filled_ = 0;
    std::size_t start_ = 0;     // where the line being read begins
    std::size_t consumed_ = 0;  // one past the last line returned
    bool eof_ = false;
};

}  // namespace console
