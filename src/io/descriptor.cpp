// Waiting on a non-blocking file descriptor.
#include "io/descriptor.hpp"

#include <poll.h>

#include <cerrno>

namespace alembra::io {

bool not_ready(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

bool wait_until_ready(int fd, bool for_reading) {
    pollfd p{fd, static_cast<short>(for_reading ? POLLIN : POLLOUT), 0};
    for (;;) {
        const int n = ::poll(&p, 1, -1);
        if (n > 0) return (p.revents & POLLNVAL) == 0;
        if (n < 0 && errno != EINTR) return false;
    }
}

bool input_within(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeout_ms);
    } while (n < 0 && errno == EINTR);
    return n != 0;
}

}  // namespace alembra::io
