// Fuzzes reading and printing numbers: a token that reads as a number must
// print as a text that reads back as the same kind and the same value (a
// single float: the same or a neighbouring value); an integer's printed form
// must also be what Number::from_decimal reads as that integer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/number.hpp"

namespace alembra {

namespace {

[[noreturn]] void round_trip_broken(std::string_view input, const std::string& printed,
                                    const char* what) {
    std::fprintf(stderr, "round trip: %s\ninput: %.*s\nprinted: %s\n", what,
                 static_cast<int>(input.size()), input.data(), printed.c_str());
    std::abort();
}

// A single float prints with 8 significant digits, which cannot tell every
// two neighbouring binary32 values apart (119999496 prints "1.199995e8",
// which reads back as 119999504), so it may come back as a neighbour.
// Every other kind comes back identical.
bool adjacent_single_floats(const values::Number& a, const values::Number& b) {
    if (a.kind() != values::kind::single_float || b.kind() != values::kind::single_float) {
        return false;
    }
    float x = a.single_value();
    float y = b.single_value();
    return std::nextafter(x, y) == y;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<values::Number> n = values::read_number(text);
    if (!n) return 0;
    std::string printed = values::print_number(*n);
    std::optional<values::Number> again = values::read_number(printed);
    if (!again) round_trip_broken(text, printed, "the printed form is no number");
    if (again->kind() != n->kind()) round_trip_broken(text, printed, "the kind changed");
    if (!values::identical(*n, *again) && !adjacent_single_floats(*n, *again)) {
        round_trip_broken(text, printed, "the value changed");
    }
    if (n->is_integer()) {
        std::optional<values::Number> decimal = values::Number::from_decimal(printed);
        if (!decimal || !values::identical(*decimal, *n)) {
            round_trip_broken(text, printed, "from_decimal reads another integer");
        }
    }
    return 0;
}
}  // namespace alembra
