// Integers of any size for the exact values past 127 bits, from the backend
// chosen when the program is configured: GMP, or Boost.Multiprecision where
// GMP cannot be had. Both give the same values; the number layer uses only
// the functions that both backends define (see bignum_gmp.hpp).
#pragma once

#include <optional>

#if ALEMBRA_BIGNUM_BOOST
#include "numbers/bignum_boost.hpp"
#else
#include "numbers/bignum_gmp.hpp"
#endif

namespace alembra::values::detail {

#if ALEMBRA_BIGNUM_BOOST
namespace big = boost_backend;
#else
namespace big = gmp_backend;
#endif

// The float of type F (float or double) nearest to num/den (den > 0), ties to
// even, subnormals included; a value below half the least subnormal gives a
// zero of num's sign. Nothing when the nearest value is past F's range.
template <class F>
std::optional<F> nearest_float(const big::integer& num, const big::integer& den);

}  // namespace alembra::values::detail
