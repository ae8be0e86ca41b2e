// Fuzzes the formula grammar together with formula weight and the printed
// form. A text that is no formula gives the empty compound; the only errors
// allowed are the system's own (a count that is no whole number, an unknown
// element, a weight too large for a float). A formula that prints must read
// back as a formula of the same weight.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "chemical_compounds/compounds.hpp"
#include "startup_order.hpp"
#include "values/error.hpp"
#include "values/number.hpp"

namespace {

[[noreturn]] void broken(std::string_view input, const std::string& printed, const char* what) {
    std::fprintf(stderr, "compound: %s\ninput: %.*s\nprinted: %s\n", what,
                 static_cast<int>(input.size()), input.data(), printed.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startup_order::build_tables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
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
