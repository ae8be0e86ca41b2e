// The bracketing secant solver and the gas-law residuals it solves.
#include "gas/rootsolve.hpp"

#include <cmath>
#include <span>
#include <utility>

#include "support/error.hpp"

namespace alembra::rootsolve {

namespace {

using values::Number;

// A double that raises arithmetic_error where a double-float Number does: on
// a result that overflows or is not a number. The solver's second value type,
// for residuals that are plain doubles.
class checked_double {
   public:
    constexpr checked_double(double v) : v_(v) {}  // NOLINT: a double is one
    double value() const { return v_; }
    bool is_zero() const { return v_ == 0.0; }

    friend checked_double operator+(checked_double a, checked_double b) {
        return checked(a.v_ + b.v_);
    }
    friend checked_double operator-(checked_double a, checked_double b) {
        return checked(a.v_ - b.v_);
    }
    friend checked_double operator*(checked_double a, checked_double b) {
        return checked(a.v_ * b.v_);
    }
    // The solver divides only by a value it has tested for zero.
    friend checked_double operator/(checked_double a, checked_double b) {
        return checked(a.v_ / b.v_);
    }
    friend checked_double abs(checked_double a) { return std::fabs(a.v_); }
    friend bool operator<(checked_double a, checked_double b) { return a.v_ < b.v_; }
    friend bool operator>=(checked_double a, checked_double b) { return a.v_ >= b.v_; }

   private:
    static checked_double checked(double v) {
        if (!std::isfinite(v)) values::raise<values::arithmetic_error>("floating-point overflow");
        return v;
    }

    double v_;
};

// num / den, or nothing when den is zero.
template <class V>
std::optional<V> quotient(const V& num, const V& den) {
    if (den.is_zero()) return std::nullopt;
    return num / den;
}

// The substitution rule of every residual: the quantity when present, else x.
const Number& getvar(const std::optional<Number>& quantity, const Number& x) {
    return quantity ? *quantity : x;
}

template <class V>
struct secant_found {
    std::optional<V> estimate;
    int iterations = 0;
};

// Each iteration computes, in this order and grouping (the last bit of every
// float depends on it):
//   m = 0.5 (a + b)
//   d = (0.5 (fa + fb)) / ((fb - fa) / (b - a))
//   x = m - d
// and stops when f(x) is zero or |d| / (|m| + |x|) is below the accuracy.
// Otherwise the midpoint replaces each end whose residual agrees in sign with
// f(m) (zero agrees with both), testing fb as it stood before the iteration,
// and then x replaces a when f(x) agrees with the new fa, else b. V is Number
// or checked_double, whose operations raise arithmetic_error alike.
template <class V, class F>
secant_found<V> secant(const F& f, const V& a, const V& b, const V& half, const V& zero,
                       const V& accuracy, int limit) {
    int i = 0;
    try {
        V lo = a;
        V hi = b;
        V flo = f(lo);
        V fhi = f(hi);
        std::optional<V> x;
        for (; i < limit; ++i) {
            const V m = half * (lo + hi);
            const V fm = f(m);
            const std::optional<V> slope = quotient(fhi - flo, hi - lo);  // b == a?
            if (!slope) return {std::nullopt, i};
            const std::optional<V> d = quotient(half * (flo + fhi), *slope);  // fb == fa?
            if (!d) return {std::nullopt, i};
            x = m - *d;
            const V fx = f(*x);
            if (fx.is_zero()) return {x, i + 1};
            const std::optional<V> relative = quotient(abs(*d), abs(m) + abs(*x));
            if (!relative) return {std::nullopt, i};  // m and x both zero?
            if (*relative < accuracy) return {x, i + 1};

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

// A residual whose one absent factor x is a double: (prefix x) after...
// minus the other product, or the other product minus it, every value a
// double. The prefix is the product of the factors before x, absent when x
// comes first.
struct linear_residual {
    bool x_on_left = true;
    std::optional<checked_double> prefix;
    std::array<checked_double, 3> after{0.0, 0.0, 0.0};
    std::size_t after_size = 0;
    checked_double other = 0.0;

    checked_double operator()(checked_double x) const {
        checked_double t = prefix ? *prefix * x : x;
        for (std::size_t k = 0; k < after_size; ++k) t = t * after[k];
        return x_on_left ? t - other : other - t;
    }
};

// The product of the factors, left to right (all present, at least one).
Number product_of(std::span<const std::optional<Number>> factors) {
    Number p = *factors[0];
    for (std::size_t k = 1; k < factors.size(); ++k) p = p * *factors[k];
    return p;
}

std::size_t absent_count(std::span<const std::optional<Number>> factors) {
    std::size_t absent = 0;
    for (const auto& f : factors) absent += !f.has_value();
    return absent;
}

// The residual of the products as a linear_residual. Precondition: exactly
// one factor absent. Throws arithmetic_error where the generic residual would
// at its first call (a product that overflows, an exact value too large for a
// double).
linear_residual linear_of(const residual_products& p) {
    std::span<const std::optional<Number>> left(p.left.data(), p.left_size);
    std::span<const std::optional<Number>> right(p.right.data(), p.right_size);
    linear_residual r;
    r.x_on_left = absent_count(left) == 1;
    std::span<const std::optional<Number>> with_x = r.x_on_left ? left : right;
    std::span<const std::optional<Number>> without_x = r.x_on_left ? right : left;
    std::size_t at = 0;
    while (with_x[at]) ++at;
    if (at > 0) r.prefix = values::to_float64(product_of(with_x.first(at)));
    for (std::size_t k = at + 1; k < with_x.size(); ++k) {
        r.after[r.after_size++] = values::to_float64(*with_x[k]);
    }
    r.other = values::to_float64(product_of(without_x));
    return r;
}

}  // namespace

secant_result secant_method(const residual_function& f, const Number& a, const Number& b,
                            const secant_options& options) {
    secant_found<Number> found =
        secant<Number>(f, a, b, Number::double_float(0.5), Number::double_float(0.0),
                       options.accuracy, options.maximum_number_of_iterations);
    return {std::move(found.estimate), found.iterations};
}

secant_result rootsolve(const residual_function& f) {
    return secant_method(f, Number::double_float(rootsolve_lower_start),
                         Number::double_float(rootsolve_upper_start));
}

residual_function residual_of(residual_products p) {
    return [p = std::move(p)](const Number& x) {
        Number l = getvar(p.left[0], x);
        for (std::size_t k = 1; k < p.left_size; ++k) l = l * getvar(p.left[k], x);
        Number r = getvar(p.right[0], x);
        for (std::size_t k = 1; k < p.right_size; ++k) r = r * getvar(p.right[k], x);
        return l - r;
    };
}

secant_result rootsolve_products(const residual_products& p) {
    const std::size_t absent = absent_count(std::span(p.left.data(), p.left_size)) +
                               absent_count(std::span(p.right.data(), p.right_size));
    if (absent != 1) return rootsolve(residual_of(p));
    linear_residual f;
    try {
        f = linear_of(p);
    } catch (const values::arithmetic_error&) {
        return {std::nullopt, 0};  // where the first call of the residual raises
    }
    const secant_found<checked_double> found =
        secant<checked_double>(f, rootsolve_lower_start, rootsolve_upper_start, 0.5, 0.0,
                               default_accuracy, default_maximum_number_of_iterations);
    if (!found.estimate) return {std::nullopt, found.iterations};
    return {Number::double_float(found.estimate->value()), found.iterations};
}

residual_products boyle_products(const boyle_quantities& q) {
    return {.left = {q.p1, q.v1}, .right = {q.p2, q.v2}, .left_size = 2, .right_size = 2};
}

residual_products charles_products(const charles_quantities& q) {
    return {.left = {q.v1, q.t2}, .right = {q.v2, q.t1}, .left_size = 2, .right_size = 2};
}

residual_products ideal_gas_products(const ideal_gas_quantities& q) {
    // (n r) temp, left to right.
    const Number r = q.r ? *q.r : Number::double_float(molar_gas_constant);
    return {.left = {q.n, r, q.temp}, .right = {q.p, q.v}, .left_size = 3, .right_size = 2};
}

residual_products combined_gas_products(const combined_gas_quantities& q) {
    // ((p1 v1) n2) t2 - ((n1 t1) p2) v2, left to right.
    return {.left = {q.p1, q.v1, q.n2, q.t2},
            .right = {q.n1, q.t1, q.p2, q.v2},
            .left_size = 4,
            .right_size = 4};
}

residual_function boyle(const boyle_quantities& q) { return residual_of(boyle_products(q)); }

residual_function charles(const charles_quantities& q) { return residual_of(charles_products(q)); }

residual_function ideal_gas(const ideal_gas_quantities& q) {
    return residual_of(ideal_gas_products(q));
}

residual_function combined_gas(const combined_gas_quantities& q) {
    return residual_of(combined_gas_products(q));
}

}  // namespace alembra::rootsolve
