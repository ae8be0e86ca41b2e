// The query grammar, written directly over the matching engine.
#include "query_parsing.hpp"

#include "chemical_compounds/meta.hpp"

namespace query_parsing {

namespace {

// [@(class ch) $@(class ch)]: one or more characters of the class. Returns the
// stretch taken, or nothing.
template <class Class>
std::optional<std::string_view> run_of(meta::state& s, Class in_class) {
    // Kept because s.index moves on with each character matched; the run is the text between this
    // position and where matching stops.
    std::size_t start = s.index;
    char ch;
    // The first match is tested apart from the loop, so a run of no characters gives nothing
    // rather than an empty view.
    if (!meta::match_type(s, in_class, ch)) return std::nullopt;
    while (meta::match_type(s, in_class, ch)) {
    }
    return s.string.substr(start, s.index - start);
}

// A rule collecting one run of its class into `into`.
template <class Class>
bool collecting_rule(meta::state& s, std::string_view name, Class in_class,
                     std::string_view& into) {
    return meta::call_rule(s, meta_debug, name, [&] {
        auto run = run_of(s, in_class);
        if (!run) return false;
        // Written only after a run was found, so a failed rule leaves the caller's field as it
        // was.
        into = *run;
        return true;
    });
}

}  // namespace

std::optional<std::string_view> number_or_letters(std::string_view string, std::size_t index,
                                                  std::size_t end) {
    meta::state s = meta::make_state(string, index, end);
    std::size_t start = s.index;
    // The second class is tried only when the first matches nothing, so a string mixing the two
    // stops short of the end and is refused below. If there is nothing to read, both runs fail,
    // yet the end test holds and the result is an empty view, not nothing.
    if (!run_of(s, nonspace_alphabetic_char)) run_of(s, number_char);
    if (s.index != s.end) return std::nullopt;
    return string.substr(start, s.index - start);
}

std::optional<query_parse_result> amount_query(std::string_view string, std::size_t index,
                                               std::size_t end) {
    meta::state s = meta::make_state(string, index, end);
    query_parse_result result;
    std::string_view spaces;
    // The rules run left to right from where the last one stopped, and the first failure skips the
    // rest. "12 mg H2" gives amount "12", units "mg" and compound "H2". The end of the string is
    // not tested here, so text after the compound's run stays unread.
    bool matched = collecting_rule(s, "AMOUNT", number_char, result.amount) &&
                   collecting_rule(s, "WHITESPACE", space_char, spaces) &&
                   collecting_rule(s, "UNITS", nonspace_alphabetic_char, result.units) &&
                   collecting_rule(s, "WHITESPACE", space_char, spaces) &&
                   collecting_rule(s, "COMPOUND", standard_char, result.compound);
    if (!matched) return std::nullopt;
    return result;
}

void initialize() { meta_debug = false; }

}  // namespace query_parsing
