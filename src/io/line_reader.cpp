// The line reader: one buffer from malloc, grown with realloc (which moves a
// large block by remapping its pages rather than copying them), scanned for
// line breaks as it fills.
#include "io/line_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "io/descriptor.hpp"
#include "io/lines.hpp"

namespace alembra::io {

namespace {

// What one read asks for at least, and the room the buffer starts with.
constexpr std::size_t chunk = std::size_t{1} << 16;
// A buffer grown past this for a long line is given back once the lines
// after it are short again.
constexpr std::size_t kept_capacity = std::size_t{1} << 20;

}  // namespace

line_reader::line_reader(int fd, std::function<void()> before_wait)
    : fd_(fd), before_wait_(std::move(before_wait)) {}

line_reader::~line_reader() { std::free(buffer_); }

std::optional<input_line> line_reader::read_line() {
    give_back_room();
    start_ = consumed_;
    std::size_t scanned = start_;
    for (;;) {
        if (scanned < filled_) {
            const void* newline = std::memchr(buffer_ + scanned, '\n', filled_ - scanned);
            if (newline != nullptr) {
                const auto end =
                    static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_);
                consumed_ = end + 1;
                return input_line{line_before_feed(held().substr(start_, end - start_))};
            }
        }
        const std::size_t unread = filled_ - start_;
        const bool more = fill();  // may move the unread text to the front
        scanned = start_ + unread;
        if (!more) {
            if (!eof_) return skip_rest_of_line(unread > 0);  // no room to hold more of it
            if (start_ == filled_) return std::nullopt;
            consumed_ = filled_;  // a last line without a line break, as it is
            return input_line{held().substr(start_)};
        }
    }
}

std::optional<std::string_view> line_reader::read_lines(std::size_t longest) {
    give_back_room();
    start_ = consumed_;
    std::size_t scanned = start_;
    for (;;) {
        if (scanned < filled_) {
            const void* last = ::memrchr(buffer_ + scanned, '\n', filled_ - scanned);
            if (last != nullptr) {
                consumed_ = static_cast<std::size_t>(static_cast<const char*>(last) - buffer_) + 1;
                return held().substr(start_, consumed_ - start_);
            }
        }
        // A line held in part: more of it is read, unless it is long already
        // (read_line then holds it whole, or reads it through).
        const std::size_t unread = filled_ - start_;
        if (unread > longest || !fill()) return std::nullopt;
        scanned = start_ + unread;  // fill moved the unread text to the front
    }
}

bool line_reader::fill() {
    if (eof_) return false;
    const std::size_t unread = filled_ - start_;
    if (unread > 0 && start_ > 0) std::memmove(buffer_, buffer_ + start_, unread);
    filled_ = unread;
    start_ = 0;
    consumed_ = 0;
    if (capacity_ - filled_ < chunk && !make_room()) return false;
    const std::size_t n = read_some(buffer_ + filled_, capacity_ - filled_);
    filled_ += n;
    return n > 0;
}

void line_reader::give_back_room() {
    if (capacity_ <= kept_capacity) return;
    // Room for what is still unread and a chunk more, in whole chunks.
    const std::size_t unread = filled_ - consumed_;
    const std::size_t wanted = std::max(2 * chunk, (unread / chunk + 2) * chunk);
    if (2 * wanted > capacity_) return;  // not worth moving the unread text for
    std::memmove(buffer_, buffer_ + consumed_, unread);
    filled_ = unread;
    start_ = consumed_ = 0;
    if (void* smaller = std::realloc(buffer_, wanted)) {  // a failed shrink keeps the block
        buffer_ = static_cast<char*>(smaller);
        capacity_ = wanted;
    }
}

bool line_reader::make_room() {
    // Doubling keeps the copies (where realloc copies) few; when twice the
    // room cannot be had, one chunk more may still be.
    // At the last, a little more, so that short lines can still be read when
    // memory is that short.
    const std::size_t least = filled_ + chunk;
    for (std::size_t size : {std::max(2 * capacity_, least), least, filled_ + chunk / 64}) {
        if (void* grown = std::realloc(buffer_, size)) {
            buffer_ = static_cast<char*>(grown);
            capacity_ = size;
            return true;
        }
    }
    return false;
}

std::size_t line_reader::read_some(char* to, std::size_t size) {
    if (before_wait_) before_wait_();
    for (;;) {
        const ssize_t n = ::read(fd_, to, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && not_ready(errno) && wait_until_ready(fd_, true)) continue;
        if (n <= 0) {  // the end, or an error that ends the input as well
            if (n < 0) error_ = errno;
            eof_ = true;
            return 0;
        }
        return static_cast<std::size_t>(n);
    }
}

std::optional<input_line> line_reader::skip_rest_of_line(bool started) {
    // What is held of the line is dropped, and so is the room it took, so that
    // the lines after it are answered with the memory it had.
    filled_ = start_ = consumed_ = 0;
    if (capacity_ > 2 * chunk) {
        if (void* smaller = std::realloc(buffer_, 2 * chunk)) {
            buffer_ = static_cast<char*>(smaller);
            capacity_ = 2 * chunk;
        }
    }
    for (;;) {
        // Without any buffer at all, a byte at a time, so that nothing after
        // the line break is read that could not be kept.
        char byte;
        char* to = capacity_ > 0 ? buffer_ : &byte;
        const std::size_t n = read_some(to, capacity_ > 0 ? capacity_ : 1);
        if (n == 0) {
            if (!started) return std::nullopt;  // the end of input, with no line begun
            break;                              // the end of input inside the line
        }
        started = true;
        const void* newline = std::memchr(to, '\n', n);
        if (newline == nullptr) continue;
        if (capacity_ > 0) {
            filled_ = n;
            start_ = consumed_ =
                static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_) + 1;
        }
        break;
    }
    return input_line{{}, true};
}

}  // namespace alembra::io
