// The query grammar, written directly over the matching engine.
#include "grammar/query_parsing.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "grammar/meta.hpp"

namespace alembra::query_parsing {

namespace {

// The class as a table of its members by byte, made from its test.
template <auto in_class>
constexpr std::array<bool, 256> members = [] {
    std::array<bool, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        table[c] = in_class(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return table;
}();

// Where the run of the class that starts at i ends: one look-up a byte.
template <auto in_class>
std::size_t run_end(const char* text, std::size_t i, std::size_t end) {
    while (i < end && members<in_class>[static_cast<unsigned char>(text[i])]) ++i;
    return i;
}

// Where the run of standard characters from i ends, eight bytes at a time
// while all eight are printable (each byte b is: b < 32 and b > 126 are both
// tested on the whole word at once), then a byte at a time, the line feed
// included.
std::size_t standard_run_end(const char* text, std::size_t i, std::size_t end) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    while (end - i >= 8) {
        std::uint64_t w;
        std::memcpy(&w, text + i, sizeof w);
        const std::uint64_t below_32 = (w - 32 * ones) & ~w & highs;
        const std::uint64_t above_126 = ((w + ones) | w) & highs;
        if ((below_32 | above_126) != 0) break;
        i += 8;
    }
    return run_end<standard_char>(text, i, end);
}

using run_end_function = std::size_t (*)(const char*, std::size_t, std::size_t);

// [@(class ch) $@(class ch)]: one or more characters of the class, whose run
// end_of_run finds. Returns the stretch taken, or nothing. The state moves
// once, at the end of the run.
template <run_end_function end_of_run>
std::optional<std::string_view> run_of(meta::state& s) {
    const std::size_t start = s.index;
    const std::size_t i = end_of_run(s.string.data(), start, s.end);
    if (i == start) return std::nullopt;
    s.index = i;
    return s.string.substr(start, i - start);
}

// A rule collecting one run into `into`.
template <run_end_function end_of_run>
bool collecting_rule(meta::state& s, std::string_view name, std::string_view& into) {
    return meta::call_rule(s, meta_debug, name, [&] {
        auto run = run_of<end_of_run>(s);
        if (!run) return false;
        into = *run;
        return true;
    });
}

}  // namespace

std::optional<std::string_view> number_or_letters(std::string_view string, std::size_t index,
                                                  std::size_t end) {
    meta::state s = meta::make_state(string, index, end);
    std::size_t start = s.index;
    if (!run_of<run_end<nonspace_alphabetic_char>>(s)) run_of<run_end<number_char>>(s);
    if (s.index != s.end) return std::nullopt;
    return string.substr(start, s.index - start);
}

std::optional<query_parse_result> amount_query(std::string_view string, std::size_t index,
                                               std::size_t end) {
    meta::state s = meta::make_state(string, index, end);
    query_parse_result result;
    std::string_view spaces;
    bool matched = collecting_rule<run_end<number_char>>(s, "AMOUNT", result.amount) &&
                   collecting_rule<run_end<space_char>>(s, "WHITESPACE", spaces) &&
                   collecting_rule<run_end<nonspace_alphabetic_char>>(s, "UNITS", result.units) &&
                   collecting_rule<run_end<space_char>>(s, "WHITESPACE", spaces) &&
                   collecting_rule<standard_run_end>(s, "COMPOUND", result.compound);
    if (!matched) return std::nullopt;
    return result;
}

}  // namespace alembra::query_parsing
