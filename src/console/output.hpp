// Standard output of the console: the text the session gives back, buffered
// and written out before a read that would wait, or when much has gathered.
#pragma once

#include <string>
#include <string_view>

namespace console {

class output {
   public:
    explicit output(int fd) : fd_(fd) {}
    output(const output&) = delete;
    output& operator=(const output&) = delete;

    // Adds the text; writes the buffer out once it holds a good deal. A long
    // text is written straight through instead of being copied.
    void write(std::string_view text);
    // Writes out what is buffered. When nobody reads the output any more (a
    // closed pipe), the process ends quietly with status 0: every answer
    // after this one would be lost too.
    void flush();

   private:
    static constexpr std::size_t flush_threshold = 1 << 16;

    void write_out(std::string_view text);

    int fd_;
    std::string buffer_;
};

}  // namespace console
