// Reads a file descriptor a line at a time.
#include "console/line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace console {

line_reader::line_reader(int fd, std::function<void()> before_wait)
    : fd_(fd), before_wait_(std::move(before_wait)) {}

std::optional<input_line> line_reader::read_line() {
    start_ = consumed_;
    std::size_t scanned = start_;
    for (;;) {
        std::size_t newline = held().find('\n', scanned);
        if (newline != std::string_view::npos) {
            consumed_ = newline + 1;
            std::string_view line = held().substr(start_, newline - start_);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return input_line{line};
        }
        std::size_t unread_scanned = filled_ - start_;
        bool more = !eof_ && fill();  // may move the unread text to the front
        scanned = start_ + unread_scanned;
        if (!more) {
            if (start_ == filled_) return std::nullopt;
            consumed_ = filled_;  // a last line without a line break, as it is
            return input_line{held().substr(start_)};
        }
    }
}

// Moves the unread text to the front and appends what the input has; false
// at its end. The buffer grows only for a line longer than it, and is never
// cleared first: a read writes over what was there.
bool line_reader::fill() {
    if (before_wait_) before_wait_();
    std::size_t unread = filled_ - start_;
    if (unread > 0 && start_ > 0) std::memmove(buffer_.get(), buffer_.get() + start_, unread);
    filled_ = unread;
    start_ = 0;
    consumed_ = 0;
    constexpr std::size_t chunk = 1 << 16;
    if (capacity_ - filled_ < chunk) {
        std::size_t grown = std::max(2 * capacity_, filled_ + chunk);
        auto larger = std::make_unique_for_overwrite<char[]>(grown);
        if (filled_ > 0) std::memcpy(larger.get(), buffer_.get(), filled_);
        buffer_ = std::move(larger);
        capacity_ = grown;
    }
    for (;;) {
        ssize_t n = ::read(fd_, buffer_.get() + filled_, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        filled_ += static_cast<std::size_t>(n);
        return true;
    }
}

}  // namespace console
