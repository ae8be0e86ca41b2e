// Fuzzes the whole interactive loop over a byte stream: command words,
// dialogue entries, the law menu and queries, in any mix. The input reaches
// the loop through an in-memory file; what the loop writes goes to
// /dev/null.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "startup_order.hpp"
#include "text_interface.hpp"
#include "values/format.hpp"

namespace {

[[noreturn]] void give_up() { std::abort(); }

// Writes the whole input, then rewinds, so the loop reads it from the start.
int input_file(const std::uint8_t* data, std::size_t size) {
    int fd = memfd_create("repl-input", MFD_CLOEXEC);
    if (fd < 0) give_up();
    std::size_t written = 0;
    while (written < size) {
        ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0) give_up();
        written += static_cast<std::size_t>(n);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) give_up();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The loop writes standard output (file descriptor 1) directly.
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) give_up();
    ::close(null);
    startup_order::build_tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fd = input_file(data, size);
    text_interface::alembra_repl(fd);
    values::standard_output().flush();
    ::close(fd);
    return 0;
}
