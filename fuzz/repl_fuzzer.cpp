// Fuzzes the whole interactive behaviour over a byte stream: command words,
// dialogue entries, the law menu and queries, in any mix, fed to a session
// line by line as the console reads them. A byte 0x03 on a line of its own
// stands for Ctrl-C. The replies must be exactly what a fresh session gives
// for the same lines, whatever came before in the process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "alembra/alembra.hpp"
#include "io/lines.hpp"

namespace alembra {

namespace {

std::string run(std::string_view input) {
    session s;
    return io::run_to_end(s, input, "\x03");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Each session is its own: running the same lines twice gives the same text.
    if (run(input) != run(input)) std::abort();
    return 0;
}
}  // namespace alembra
