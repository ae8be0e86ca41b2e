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

#include "startup_order.hpp"
#include "text_interface.hpp"

namespace {

std::string run(std::string_view input) {
    text_interface::session s;
    std::string out(s.start());
    std::size_t pos = 0;
    while (!s.finished()) {
        if (pos >= input.size()) {
            out += s.finish_input();
            break;
        }
        std::size_t newline = input.find('\n', pos);
        std::string_view line;
        if (newline == std::string_view::npos) {
            line = input.substr(pos);
            pos = input.size();
        } else {
            line = input.substr(pos, newline - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            pos = newline + 1;
        }
        out += line == "\x03" ? s.interrupt() : s.feed(line);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startup_order::build_tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Each session is its own: running the same lines twice gives the same text.
    if (run(input) != run(input)) std::abort();
    return 0;
}
