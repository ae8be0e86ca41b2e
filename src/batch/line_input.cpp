// Reads the lines of a file descriptor.
#include "batch/line_input.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace line_input {

namespace {

constexpr std::size_t chunk = 1 << 16;

}  // namespace

reader::reader(int fd, std::function<void()> before_wait)
    : fd_(fd), before_wait_(std::move(before_wait)) {}

std::optional<line> reader::next() {
    std::size_t scanned = 0;  // bytes of the unread text known to hold no line break
    for (;;) {
        const std::string_view text = unread();
        const void* found = nullptr;
        if (scanned < text.size()) {  // (no buffer at all before the first read)
            found = std::memchr(text.data() + scanned, '\n', text.size() - scanned);
        }
        if (found != nullptr) {
            const std::size_t length = static_cast<const char*>(found) - text.data();
            start_ += length + 1;
            std::string_view l = text.substr(0, length);
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            return line{l};
        }
        scanned = text.size();
        bool more = false;
        try {
            more = fill();
        } catch (const std::bad_alloc&) {
            skip_rest_of_line();
            return line{{}, true};
        }
        if (!more) {
            const std::string_view rest = unread();  // fill may have moved it
            if (rest.empty()) return std::nullopt;
            start_ = filled_;  // a last line without a line break, as it is
            return line{rest};
        }
    }
}

// Moves the unread text to the front, grows the buffer when the unread text
// leaves less than a chunk free, and appends what one read gives.
bool reader::fill() {
    if (at_end_) return false;
    const std::size_t kept = filled_ - start_;
    if (capacity_ - kept < chunk) {
        const std::size_t grown = std::max(2 * capacity_, kept + chunk);
        auto larger = std::make_unique_for_overwrite<char[]>(grown);  // may throw bad_alloc
        if (kept > 0) std::memcpy(larger.get(), buffer_.get() + start_, kept);
        buffer_ = std::move(larger);
        capacity_ = grown;
    } else if (start_ > 0 && kept > 0) {
        std::memmove(buffer_.get(), buffer_.get() + start_, kept);
    }
    start_ = 0;
    filled_ = kept;
    if (before_wait_) before_wait_();
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.get() + filled_, capacity_ - filled_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            at_end_ = true;
            return false;
        }
        filled_ += static_cast<std::size_t>(n);
        return true;
    }
}

void reader::skip_rest_of_line() {
    start_ = filled_ = 0;
    for (;;) {
        try {
            if (!fill()) return;
        } catch (const std::bad_alloc&) {  // not even a chunk: nothing more can be read
            at_end_ = true;
            return;
        }
        if (const void* found = std::memchr(buffer_.get(), '\n', filled_)) {
            start_ = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.get()) + 1;
            return;
        }
        start_ = filled_;  // none of it is kept
    }
}

}  // namespace line_input
