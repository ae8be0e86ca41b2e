// Waiting on a file descriptor that was left in non-blocking mode: the
// programs' standard input and output belong to whoever started them, who
// may have set O_NONBLOCK on them, and a read or write that says EAGAIN then
// means "not yet", never "no more".
#pragma once

#include <string_view>

namespace alembra::io {

// Whether the error of a read or write means only that the descriptor is not
// ready yet.
bool not_ready(int error);

// Waits until the descriptor can be read (for_reading) or written without
// waiting, or has been closed at its other end (the read or write that
// follows tells which). False when it cannot be waited for at all.
bool wait_until_ready(int fd, bool for_reading);

// Writes the whole text, waiting while the descriptor is not ready and going
// on after an interrupted write. 0 when it is written, else the error that
// stopped it (EIO for a write that wrote nothing).
int write_all(int fd, std::string_view text);

// Whether the descriptor has input to read, or an end or an error that a read
// would report at once, within timeout_ms milliseconds (0: now). An
// interrupted wait is waited again.
bool input_within(int fd, int timeout_ms);

}  // namespace alembra::io
