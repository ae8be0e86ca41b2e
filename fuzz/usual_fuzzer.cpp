// Fuzzes the reader of the usual notation. Every text gives a formula or an
// error, never both; an error points inside the text; a formula's spelling is
// read whole by the console grammar. Held against the console grammar on
// spaced formulas made from its own output: the console's printed form of the
// spelling, read again in the usual notation as it stands and with its spaces
// taken out, must weigh exactly what the spelling weighs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compounds/compounds.hpp"
#include "compounds/usual_notation.hpp"
#include "numbers/number.hpp"
#include "support/error.hpp"

namespace alembra {

namespace {

[[noreturn]] void broken(std::string_view input, std::string_view other, const char* what) {
    std::fprintf(stderr, "usual notation: %s\ninput: %.*s\nother: %.*s\n", what,
                 static_cast<int>(input.size()), input.data(), static_cast<int>(other.size()),
                 other.data());
    std::abort();
}

struct weighed {
    std::string printed;
    compounds::weighed_formula found;
    std::size_t length = 0;
};

weighed weigh(std::string_view spelling) {
    weighed w;
    w.found = compounds::read_and_weigh(spelling, w.printed, &w.length);
    return w;
}

bool same_weight(const weighed& a, const weighed& b) {
    if (a.found.weight.has_value() != b.found.weight.has_value()) return false;
    return !a.found.weight || values::identical(*a.found.weight, *b.found.weight);
}

// The usual reading of `again` (made from the printed form of `input`'s
// reading) weighs as `expected` does.
void reads_alike(std::string_view input, const std::string& again, const weighed& expected) {
    const usual_notation::outcome o = usual_notation::read(again);
    if (!o.formula) broken(input, again, "the printed form is no formula in the usual notation");
    if (o.formula->charge != 0) broken(input, again, "the printed form has a charge");
    const weighed w = weigh(o.formula->spelling);
    if (w.printed != expected.printed) broken(input, again, "read again: another print");
    if (!same_weight(w, expected)) broken(input, again, "read again: another weight");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const usual_notation::outcome o = usual_notation::read(text);
    if (o.formula.has_value() == o.error.has_value()) broken(text, "", "not one of the two");
    if (o.error) {
        const usual_notation::reading_error& e = *o.error;
        if (e.offset > text.size() || e.length > text.size() - e.offset) {
            broken(text, e.message, "the error points outside the text");
        }
        if (e.message.empty()) broken(text, "", "an error without a message");
        return 0;
    }
    const std::string& spelling = o.formula->spelling;
    if (o.formula->charge > usual_notation::max_charge ||
        o.formula->charge < -usual_notation::max_charge) {
        broken(text, spelling, "a charge beyond the bound");
    }
    weighed w;
    try {
        w = weigh(spelling);
    } catch (const values::error&) {
        broken(text, spelling, "the spelling nests too deeply for the console grammar");
    }
    if (w.found.found != compounds::reading::formula) broken(text, spelling, "no formula");
    if (w.length != spelling.size()) broken(text, spelling, "the spelling is not read whole");
    if (w.printed.size() > 100000) return 0;  // (the spaceless form is quadratic to check)

    reads_alike(text, w.printed, w);
    std::string spaceless;
    for (const char c : w.printed) {
        if (c != ' ') spaceless += c;
    }
    reads_alike(text, spaceless, w);
    return 0;
}

}  // namespace alembra
