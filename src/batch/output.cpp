// A buffered output file descriptor.
#include "batch/output.hpp"

#include <unistd.h>

#include <cerrno>

#include "io/descriptor.hpp"

namespace alembra::batch::output {

void sink::flush() {
    write_out(buffer_);
    buffer_.clear();
    constexpr std::size_t kept_capacity = 1 << 20;  // a huge answer's storage is let go
    if (buffer_.capacity() > kept_capacity) std::string().swap(buffer_);
}

void sink::write_unbuffered(std::string_view text) {
    flush();
    write_out(text);
}

void sink::write_out(std::string_view text) {
    const char* p = text.data();
    std::size_t left = failed_ ? 0 : text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && io::not_ready(errno) && io::wait_until_ready(fd_, false)) continue;
        if (n <= 0) {
            failed_ = true;
            failure_ = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace alembra::batch::output
