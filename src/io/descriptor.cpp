// Waiting on a non-blocking file descriptor.
#include "io/descriptor.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace alembra::io {

// Writing is tried first and poll is entered only after a not-ready error, so a full pipe puts the
// process to sleep instead of spinning.
bool not_ready(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

bool wait_until_ready(int fd, bool for_reading) {
    pollfd p{fd, static_cast<short>(for_reading ? POLLIN : POLLOUT), 0};
    for (;;) {
        const int n = ::poll(&p, 1, -1);
        // POLLERR and POLLHUP count as ready; only a descriptor that is not open fails.
        if (n > 0) return (p.revents & POLLNVAL) == 0;
        if (n < 0 && errno != EINTR) return false;
    }
}

int write_all(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && not_ready(errno) && wait_until_ready(fd, false)) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        // A write may be partial: if 4 of 10 bytes go, the next starts at offset 4 with 6 left.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

bool input_within(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    // Only a timeout gives 0; a failed poll (-1) also returns true.
    return n != 0;
}

}  // namespace alembra::io
