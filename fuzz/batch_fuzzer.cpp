// Fuzzes what alembra-batch makes of any text: the JSON record of a line (and
// the JSON string of any bytes) is one line of valid UTF-8 with every control
// character escaped, the plain record ends in a blank line, and the command
// line, split at NUL bytes, parses or gives a usage error.
#include <alembra/alembra.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "batch/json.hpp"
#include "batch/options.hpp"
#include "batch/report.hpp"

namespace alembra::batch {

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Valid UTF-8 with no control character left unescaped, and every backslash
// starting one of JSON's escapes.
void require_json_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        require(c >= 0x20);
        if (c == '\\') {
            require(i + 1 < text.size());
            require(std::string_view("\"\\/bfnrtu").find(text[i + 1]) != std::string_view::npos);
            i += 2;
            continue;
        }
        const std::size_t length = json::utf8_length(text.substr(i));
        require(length > 0);
        i += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string quoted;
    json::append_string(quoted, text);
    require(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
    require_json_text(quoted);

    static alembra::answerer answers;
    std::string out;
    std::string err;
    report::answer_line(1, text, answers, {.json = true, .quiet = false}, out, err);
    require(out.starts_with('{') && out.ends_with("}\n"));
    require_json_text(std::string_view(out).substr(0, out.size() - 1));
    out.clear();
    report::answer_line(2, text, answers, {.json = false, .quiet = true}, out, err);
    require(out.ends_with("\n\n"));

    std::vector<std::string_view> args;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t nul = text.find('\0', start);
        if (nul == std::string_view::npos) nul = text.size();
        args.push_back(text.substr(start, nul - start));
        start = nul + 1;
    }
    options::parsed p = options::parse(args);
    require(p.ok.has_value() != !p.error.empty());
    return 0;
}
}  // namespace alembra::batch
