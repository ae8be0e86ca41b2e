// Standard output of the console.
#include "console/output.hpp"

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
    if (io::write_all(fd_, text) != 0) std::_Exit(0);
}

}  // namespace alembra::console
