// Tests of the parts of an answer as the library gives them: each number's
// value is the nearest double to its printed text, and the check of a
// suggestion's formula finds what the reading of the answers finds.
#include "session/answer_details.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "numbers/float_text.hpp"
#include "numbers/number.hpp"
#include "support/error.hpp"

namespace alembra::answer_details {

namespace {

// The value by the general reader of float texts, the double's exponent
// marker "d" read as "e".
std::optional<double> read_back(std::string text) {
    for (char& c : text) {
        if (c == 'd') c = 'e';
    }
    return values::detail::read_double(text);
}

void expect_read_back(const values::Number& n) {
    const number out = to_number(n);
    SCOPED_TRACE(out.text);
    EXPECT_EQ(out.text, values::print_number(n));  // a single's printer hands over its digits
    const std::optional<double> expected = read_back(out.text);
    ASSERT_EQ(out.value.has_value(), expected.has_value());
    if (expected) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*out.value),
                  std::bit_cast<std::uint64_t>(*expected));
    }
}

// A float's text is read back in line where it is short, and by the general
// reader otherwise: the two agree on every form a float prints in
// (positional, with an exponent, near the bounds between them, subnormal,
// negative, and doubles' longer texts).
TEST(AnswerNumbers, FloatValueIsTheNearestDoubleToItsText) {
    for (float f :
         {0.0f, -0.0f, 1.0f, 18.01528f, 83.8f, 0.001f, 0.00099999f, 9999999.0f, 10000000.0f,
          10000001.0f, 1e-5f, 3.4028235e38f, 1.4e-45f, 1.1754944e-38f, -40.001621f, 100.0f}) {
        expect_read_back(values::Number::single_float(f));
    }
    // Single floats across their whole range: every 4099th bit pattern.
    for (std::uint32_t bits = 0; bits < 0x7f800000; bits += 4099) {
        const float f = std::bit_cast<float>(bits);
        expect_read_back(values::Number::single_float(f));
        expect_read_back(values::Number::single_float(-f));
    }
    for (double d : {0.5, 0.1, 1.0000001e7, 123456789.123456789, 1e-300, 1.7976931348623157e308,
                     5e-324, 2.5e22, 9007199254740993.0}) {
        expect_read_back(values::Number::double_float(d));
    }
}

// What read_text finds of a text's formula, or "throws".
std::string reading_of(std::string_view text, bool weigh_only) {
    try {
        if (weigh_only) {
            std::size_t length = 0;
            return reads_and_weighs(text, length) ? "weighs " + std::to_string(length) : "no";
        }
        const read_result r = read_text(text);
        if (r.is_formula() && r.found.weight) return "weighs " + std::to_string(r.length);
        return "no";
    } catch (const values::error&) {
        return "throws";
    }
}

// Weighing without printing finds what reading with the printed form finds:
// formulas read in part, elements not in the table, counts no whole number,
// weights past a float (in an element, in a group, in a dropped group), and
// generated formulas.
TEST(AnswerDetails, WeighingAgreesWithReadAndWeigh) {
    const auto agree = [](const std::string& text) {
        SCOPED_TRACE(text);
        EXPECT_EQ(reading_of(text, true), reading_of(text, false));
    };
    for (std::string_view text : {"H2 O",
                                  "H2O",
                                  "Ca (O H)2",
                                  "(O H)",
                                  "Xx",
                                  "H2 Xx",
                                  "",
                                  "  ",
                                  "H2.5",
                                  "(O H)2.5",
                                  "2 H",
                                  "Ca3 (P O4",
                                  "carbon",
                                  "co2",
                                  "H0",
                                  "W999999999999999999999999999999000000",
                                  "W99999999999999999999999999999900000",
                                  "(W9999999999999999999999999999)999999999",
                                  "H2 (W9999999999999999999999999999999999999 Xx",
                                  "H ((((O))))",
                                  "((((((((((((((((((((((((((((((((((((((((((((((((((((H)))))))))))"
                                  ")))))))))))))))))))))))))"
                                  "))))))))))))))))"}) {
        agree(std::string(text));
    }
    static constexpr std::string_view pieces[] = {
        "H", "C2", "O ", " ", "(", ")", ")3", "Xx", "W99999999999999999", "Na", "9", "."};
    std::mt19937 random(21);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(random() % 10);
        for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
        agree(text);
    }
}

}  // namespace

}  // namespace alembra::answer_details
