// Standard output of the console: the text the session gives back, buffered
// and written out before a read that would wait, or when much has gathered.
#pragma once

#include <string>
#include <string_view>

namespace alembra::console {

// Holds at most buffer_size bytes, in room taken once: a text that would not
// fit is written out with what is buffered, so that writing needs no memory
// beyond that room; without the room (no memory could be had for it) every
// text is written out at once.
class output {
   public:
    explicit output(int fd);
    output(const output&) = delete;
    output& operator=(const output&) = delete;

    // Adds the text, or writes it out. Never throws.
    void write(std::string_view text);
    // Writes out what is buffered. When nobody reads the output any more (a
    // closed pipe), the process ends quietly with status 0: every answer
    // after this one would be lost too.
    void flush();
    // What is buffered and not yet written out.
    std::string_view buffered() const { return buffer_; }

    static constexpr std::size_t buffer_size = 1 << 16;

   private:
    bool fits(std::size_t size) const {
        return buffer_.size() + size <= buffer_.capacity() && buffer_.capacity() >= buffer_size;
    }
    void write_out(std::string_view text);

    int fd_;
    std::string buffer_;
};

}  // namespace alembra::console
