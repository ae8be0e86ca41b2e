// Fuzzes the formula grammar together with formula weight and the printed
// form. A text that is no formula gives the empty compound; the only errors
// allowed are the system's own (a count that is no whole number, an unknown
// element, a weight too large for a float). A formula that prints must read
// back as a formula of the same weight. Reading the text straight into its
// printed form and weight, keeping no items, must give what the parsed
// compound gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "compounds/compounds.hpp"
#include "numbers/number.hpp"
#include "support/error.hpp"

namespace alembra {

namespace {

[[noreturn]] void broken(std::string_view input, const std::string& printed, const char* what) {
    std::fprintf(stderr, "compound: %s\ninput: %.*s\nprinted: %s\n", what,
                 static_cast<int>(input.size()), input.data(), printed.c_str());
    std::abort();
}

// What the parsed compound gives, as read_and_weigh reports it.
compounds::weighed_formula through_the_items(std::string_view text, std::string& printed) {
    std::optional<compounds::compound> c = compounds::try_parse_compound(text);
    if (!c) return {compounds::reading::bad_count, std::nullopt};
    if (c->empty()) return {compounds::reading::no_formula, std::nullopt};
    if (!compounds::resolve(*c)) return {compounds::reading::unknown_element, std::nullopt};
    printed = compounds::pprint_compound_to_text(*c);
    try {
        return {compounds::reading::formula, compounds::formula_weight(*c)};
    } catch (const values::error&) {
        return {compounds::reading::formula, std::nullopt};
    }
}

void same_as_the_items(std::string_view text) {
    std::string expected_printed;
    compounds::weighed_formula expected;
    try {
        expected = through_the_items(text, expected_printed);
    } catch (const values::error&) {
        return;  // nested too deeply: both raise
    }
    std::string printed;
    const compounds::weighed_formula got = compounds::read_and_weigh(text, printed);
    if (got.found != expected.found) broken(text, printed, "read straight: another finding");
    if (got.found != compounds::reading::formula) return;
    if (printed != expected_printed) broken(text, printed, "read straight: another print");
    if (got.weight.has_value() != expected.weight.has_value() ||
        (got.weight && !values::identical(*got.weight, *expected.weight))) {
        broken(text, printed, "read straight: another weight");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    same_as_the_items(text);
    compounds::compound c;
    try {
        c = compounds::parse_compound(text);
    } catch (const values::error&) {
        return 0;
    }
    if (c.empty()) return 0;
    std::string printed;
    values::Number weight;
    try {
        printed = compounds::pprint_compound_to_text(c);
        weight = compounds::formula_weight(c);
    } catch (const values::error&) {
        return 0;
    }
    compounds::compound again = compounds::parse_compound(printed);
    if (again.empty()) broken(text, printed, "the printed form is no formula");
    if (compounds::pprint_compound_to_text(again) != printed) {
        broken(text, printed, "the printed form prints differently");
    }
    if (!values::identical(compounds::formula_weight(again), weight)) {
        broken(text, printed, "the weight changed");
    }
    return 0;
}
}  // namespace alembra
