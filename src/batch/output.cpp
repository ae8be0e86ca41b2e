// A buffered output file descriptor.
#include "batch/output.hpp"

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
    if (failed_ || text.empty()) return;
    if (const int error = io::write_all(fd_, text); error != 0) {
        failed_ = true;
        failure_ = error;
    }
}

}  // namespace alembra::batch::output
