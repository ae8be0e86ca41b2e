// A buffered output file descriptor that remembers its first failure
// instead of acting on it: the caller decides what a failed write means.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace alembra::batch::output {

class sink {
   public:
    explicit sink(int fd) : fd_(fd) {}
    sink(const sink&) = delete;
    sink& operator=(const sink&) = delete;

    // The buffer that the next text is appended to; it is written out by
    // flush, which the owner calls once the buffer is full.
    std::string& buffer() { return buffer_; }
    // Whether the buffer holds a good deal: all but the last few KiB of a
    // pipe's 64 KiB, so that a write, which comes after one more record has
    // been added, still fits a pipe that its reader has emptied, rather than
    // filling it and waiting on it for the last few bytes.
    bool full() const { return buffer_.size() >= flush_threshold; }
    void write(std::string_view text) {
        buffer_.append(text);
        if (full()) flush();
    }
    // Writes out what is buffered. After a failure nothing more is written
    // and the buffer is emptied each time.
    void flush();
    // Writes the text out at once, after what is buffered has been flushed;
    // needs no memory.
    void write_unbuffered(std::string_view text);

    bool failed() const { return failed_; }
    // The errno of the first failure (EPIPE for a closed pipe); 0 without one.
    int failure() const { return failure_; }

   private:
    void write_out(std::string_view text);

    static constexpr std::size_t flush_threshold = (1 << 16) - (1 << 12);

    int fd_;
    std::string buffer_;
    bool failed_ = false;
    int failure_ = 0;
};

}  // namespace alembra::batch::output
