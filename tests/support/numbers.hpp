// Helpers of the tests that handle numbers: short constructors of the float
// kinds, a text of kind and value for messages and expectations, a check of
// kind and value, and a small generator of repeatable pseudo-random bits.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "numbers/number.hpp"

namespace alembra::test_support {

inline values::Number single(float f) { return values::Number::single_float(f); }
inline values::Number dbl(double d) { return values::Number::double_float(d); }

inline const char* kind_name(values::kind k) {
    switch (k) {
        case values::kind::integer:
            return "integer";
        case values::kind::ratio:
            return "ratio";
        case values::kind::single_float:
            return "single";
        case values::kind::double_float:
            return "double";
    }
    return "?";
}

// "single 0.5", "ratio 3/250", or "nothing".
inline std::string describe(const std::optional<values::Number>& n) {
    if (!n) return "nothing";
    return std::string(kind_name(n->kind())) + " " + values::print_number(*n);
}

// Same kind and same value (a float's bits), or both nothing.
inline ::testing::AssertionResult same_number(const std::optional<values::Number>& expected,
                                              const std::optional<values::Number>& actual) {
    if (expected.has_value() == actual.has_value() &&
        (!expected || identical(*expected, *actual))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << describe(expected) << ", got " << describe(actual);
}

// xorshift64: the same bits from the same seed on every machine, so that a
// generated case that fails fails again.
class random_bits {
   public:
    explicit random_bits(std::uint64_t seed) : state_(seed == 0 ? 1 : seed) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // A value from 0 to n - 1 (n > 0).
    std::uint64_t below(std::uint64_t n) { return next() % n; }

   private:
    std::uint64_t state_;
};

}  // namespace alembra::test_support
