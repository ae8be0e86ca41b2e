// The gas-law solver: a bracketing secant root finder for residual functions
// of one variable, and the four gas laws built as such residuals, whose zero
// is the one quantity the user left out.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include "numbers/number.hpp"

namespace alembra::rootsolve {

// A function of one variable whose zero is sought. It must give the same value
// for the same argument; the solver may call it with any real value.
using residual_function = std::function<values::Number(const values::Number&)>;

// Ten times the double nearest 1.1107651257113995e-16, rounded once in double
// arithmetic: bit pattern 0x3CD4028000000001, one unit in the last place above
// ten times 2^-53. Do not replace it by that neighbour.
constexpr double default_accuracy = 10.0 * 1.1107651257113995e-16;
constexpr int default_maximum_number_of_iterations = 50;

// The fixed bracket rootsolve starts from. Not symmetric about zero, so the
// first midpoint is -0.5 rather than 0.
constexpr double rootsolve_lower_start = -10000001.0;
constexpr double rootsolve_upper_start = 10000000.0;

// The molar gas constant in L kPa / (mol K), the ideal gas law's default r.
constexpr double molar_gas_constant = 8.314472;

struct secant_options {
    // The solver stops once |correction| / (|midpoint| + |estimate|) is below this.
    values::Number accuracy = values::Number::double_float(default_accuracy);
    // At most this many iterations; 0 or less takes no step at all.
    int maximum_number_of_iterations = default_maximum_number_of_iterations;
};

struct secant_result {
    // The root found, the last estimate when the limit ran out, or nothing
    // when no step was taken or no root can be formed (see secant_method).
    std::optional<values::Number> estimate{};
    // Iterations performed: the count at a stop, the limit when it ran out.
    int iterations = 0;
};

// Finds a zero of f by secant steps from the bracket a, b, shrinking the
// bracket with midpoints. Arithmetic follows the kinds of the operands, so
// from double points every value is a double. Calls f at most 2 + 2N times.
// Returns the estimate and the iteration count; running out of iterations
// still returns the last estimate with the limit. Returns no estimate, with
// the iterations completed so far, when a quotient cannot be formed (f gives
// the same value at both ends, the ends coincide, or midpoint and estimate are
// both zero) or when any value, f's own included, overflows or is not a
// number: such an arithmetic_error never leaves the solver. Other errors
// raised by f propagate.
secant_result secant_method(const residual_function& f, const values::Number& a,
                            const values::Number& b, const secant_options& options = {});

// secant_method from rootsolve_lower_start to rootsolve_upper_start (doubles)
// with the default options.
secant_result rootsolve(const residual_function& f);

// The gas laws. Each builder copies its quantities into the residual it
// returns; every absent quantity stands for the residual's argument x. Callers
// leave exactly one absent. Each product is formed left to right as written.
// Every field has an initialiser, so designated initialisers may omit any.

// The factors of a gas-law residual, the left product minus the right one,
// each product formed left to right; an absent factor stands for x.
struct residual_products {
    std::array<std::optional<values::Number>, 4> left{}, right{};
    std::size_t left_size = 0;
    std::size_t right_size = 0;
};

// The residual of the products, in the generic arithmetic.
residual_function residual_of(residual_products p);

// rootsolve of residual_of(p) worked out in plain doubles, without calling
// through a function object: the same estimate (kind and bits) and the same
// count. When exactly one factor is absent, the residual is a product of the
// present factors before x (as a double), x and the factors after it (each
// as a double), minus or from the other product (as a double), which is all
// the generic arithmetic does with a double x. Otherwise it runs rootsolve.
// Keep in sync with secant_method; checked by
// RootsolveGasLaws.DoublePathAgreesWithTheGeneralPath.
secant_result rootsolve_products(const residual_products& p);

// P1 V1 = P2 V2; residual p1 v1 - p2 v2.
struct boyle_quantities {
    std::optional<values::Number> p1{}, v1{}, p2{}, v2{};
};
residual_products boyle_products(const boyle_quantities& q);
residual_function boyle(const boyle_quantities& q);

// V1 / T1 = V2 / T2; residual v1 t2 - v2 t1.
struct charles_quantities {
    std::optional<values::Number> t1{}, v1{}, t2{}, v2{};
};
residual_products charles_products(const charles_quantities& q);
residual_function charles(const charles_quantities& q);

// P V = n R T; residual n r temp - p v. An absent r is the double
// molar_gas_constant, never x.
struct ideal_gas_quantities {
    std::optional<values::Number> p{}, v{}, n{}, temp{}, r{};
};
residual_products ideal_gas_products(const ideal_gas_quantities& q);
residual_function ideal_gas(const ideal_gas_quantities& q);

// P1 V1 / (n1 T1) = P2 V2 / (n2 T2); residual p1 v1 n2 t2 - n1 t1 p2 v2.
struct combined_gas_quantities {
    std::optional<values::Number> p1{}, v1{}, p2{}, v2{}, n1{}, t1{}, n2{}, t2{};
};
residual_products combined_gas_products(const combined_gas_quantities& q);
residual_function combined_gas(const combined_gas_quantities& q);

}  // namespace alembra::rootsolve
