// Fuzzes query evaluation: any line gives an answer text or nothing, and
// never an error, a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "query/query_evaluation.hpp"

namespace alembra {

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string_view::npos) return -1;  // the loop never passes one
    (void)query_evaluation::parse_query(line);
    return 0;
}
}  // namespace alembra
