// The bracketing secant solver and the gas-law residuals it solves.
#include "gas/rootsolve.hpp"

#include "support/error.hpp"

namespace alembra::rootsolve {

namespace {

using values::Number;

// num / den, or nothing when den is zero.
std::optional<Number> quotient(const Number& num, const Number& den) {
    if (den.is_zero()) return std::nullopt;
    return num / den;
}

// The substitution rule of every residual: the quantity when present, else x.
const Number& getvar(const std::optional<Number>& quantity, const Number& x) {
    return quantity ? *quantity : x;
}

}  // namespace

// Each iteration computes, in this order and grouping (the last bit of every
// float depends on it):
//   m = 0.5 (a + b)
//   d = (0.5 (fa + fb)) / ((fb - fa) / (b - a))
//   x = m - d
// and stops when f(x) is zero or |d| / (|m| + |x|) is below the accuracy.
// Otherwise the midpoint replaces each end whose residual agrees in sign with
// f(m) (zero agrees with both), testing fb as it stood before the iteration,
// and then x replaces a when f(x) agrees with the new fa, else b.
secant_result secant_method(const residual_function& f, const Number& a, const Number& b,
                            const secant_options& options) {
    const Number half = Number::double_float(0.5);
    const Number zero = Number::double_float(0.0);
    const int limit = options.maximum_number_of_iterations;

    int i = 0;
    try {
        Number lo = a;
        Number hi = b;
        Number flo = f(lo);
        Number fhi = f(hi);
        std::optional<Number> x;
        for (; i < limit; ++i) {
            const Number m = half * (lo + hi);
            const Number fm = f(m);
            const std::optional<Number> slope = quotient(fhi - flo, hi - lo);  // b == a?
            if (!slope) return {std::nullopt, i};
            const std::optional<Number> d = quotient(half * (flo + fhi), *slope);  // fb == fa?
            if (!d) return {std::nullopt, i};
            x = m - *d;
            const Number fx = f(*x);
            if (fx.is_zero()) return {x, i + 1};
            const std::optional<Number> relative = quotient(abs(*d), abs(m) + abs(*x));
            if (!relative) return {std::nullopt, i};  // m and x both zero?
            if (*relative < options.accuracy) return {x, i + 1};

            if (fm * flo >= zero) {
                lo = m;
                flo = fm;
            }
            if (fm * fhi >= zero) {  // fhi is still the one this iteration began with
                hi = m;
                fhi = fm;
            }
            if (fx * flo >= zero) {  // flo as just updated
                lo = *x;
                flo = fx;
            } else {
                hi = *x;
                fhi = fx;
            }
        }
        return {x, limit};
    } catch (const values::arithmetic_error&) {
        // An overflow or a value that is not a number, in f or here: no root.
        return {std::nullopt, i};
    }
}

secant_result rootsolve(const residual_function& f) {
    return secant_method(f, Number::double_float(rootsolve_lower_start),
                         Number::double_float(rootsolve_upper_start));
}

residual_function boyle(const boyle_quantities& q) {
    return [q](const Number& x) {
        return getvar(q.p1, x) * getvar(q.v1, x) - getvar(q.p2, x) * getvar(q.v2, x);
    };
}

residual_function charles(const charles_quantities& q) {
    return [q](const Number& x) {
        return getvar(q.v1, x) * getvar(q.t2, x) - getvar(q.v2, x) * getvar(q.t1, x);
    };
}

residual_function ideal_gas(const ideal_gas_quantities& q) {
    const Number r = q.r ? *q.r : Number::double_float(molar_gas_constant);
    return [q, r](const Number& x) {
        // (n r) temp, left to right.
        return getvar(q.n, x) * r * getvar(q.temp, x) - getvar(q.p, x) * getvar(q.v, x);
    };
}

residual_function combined_gas(const combined_gas_quantities& q) {
    return [q](const Number& x) {
        // ((p1 v1) n2) t2 - ((n1 t1) p2) v2, left to right.
        return getvar(q.p1, x) * getvar(q.v1, x) * getvar(q.n2, x) * getvar(q.t2, x) -
               getvar(q.n1, x) * getvar(q.t1, x) * getvar(q.p2, x) * getvar(q.v2, x);
    };
}

}  // namespace alembra::rootsolve
