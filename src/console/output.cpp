// Standard output of the console.
#include "console/output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace console {

void output::write(std::string_view text) {
    if (buffer_.size() + text.size() < flush_threshold) {
        buffer_.append(text);
        return;
    }
    flush();
    if (text.size() < flush_threshold) {
        buffer_.append(text);
    } else {
        write_out(text);
    }
}

void output::flush() {
    write_out(buffer_);
    buffer_.clear();
}

void output::write_out(std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::_Exit(0);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace console
