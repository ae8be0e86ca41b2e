// Standard output of the console.
#include "console/output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "io/descriptor.hpp"

namespace alembra::console {

output::output(int fd) : fd_(fd) {
    try {
        buffer_.reserve(buffer_size);
    } catch (const std::bad_alloc&) {
        // No room: everything is written out as it comes.
    }
}

void output::write(std::string_view text) {
    if (fits(text.size())) {
        buffer_.append(text);
        return;
    }
    flush();
    if (fits(text.size())) {
        buffer_.append(text);
    } else {
        write_out(text);
    }
}

void output::flush() {
    write_out(buffer_);
    buffer_.clear();  // keeps the room
}

void output::write_out(std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (io::not_ready(errno) && io::wait_until_ready(fd_, false)) continue;
            std::_Exit(0);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace alembra::console
