// Tests of element counts, mass shares and Hill order.
#include "compounds/composition.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "compounds/compounds.hpp"

namespace alembra::composition {

namespace {

// The counts as "Symbol count" pairs in order, for comparing at a glance.
std::string dump(const std::vector<element_count>& counts) {
    std::string out;
    for (const element_count& c : counts) {
        if (!out.empty()) out += ' ';
        out += c.element->symbol() + ":" + values::print_number(c.count);
    }
    return out;
}

struct row {
    std::string_view formula;  // as the console grammar reads it
    std::string_view counts;
    std::string_view hill;
    std::string_view hill_spaced;
};

TEST(Composition, CountsAndHillOrder) {
    const row rows[] = {
        {"H2 O", "H:2 O:1", "H2O", "H2 O"},
        {"Na Cl", "Na:1 Cl:1", "ClNa", "Cl Na"},
        {"C2 H5 O H", "C:2 H:6 O:1", "C2H6O", "C2 H6 O"},
        {"C H3 C O O H", "C:2 H:4 O:2", "C2H4O2", "C2 H4 O2"},
        {"H C O3", "H:1 C:1 O:3", "CHO3", "C H O3"},
        {"Cu S O4 (H2 O)5", "Cu:1 S:1 O:9 H:10", "CuH10O9S", "Cu H10 O9 S"},
        {"((C H3)2 O)2", "C:4 H:12 O:2", "C4H12O2", "C4 H12 O2"},
        {"K4 (Fe (C N)6)", "K:4 Fe:1 C:6 N:6", "C6FeK4N6", "C6 Fe K4 N6"},
        {"H0 O", "H:0 O:1", "H0O", "H0 O"},
        {"H2O", "H:2", "H2", "H2"},
        {"Ca3 (P O4", "Ca:3", "Ca3", "Ca3"},  // the unclosed group is dropped
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.formula);
        const std::optional<counted> c = count_elements(r.formula);
        ASSERT_TRUE(c);
        EXPECT_EQ(dump(c->elements), r.counts);
        const hill_formula h = hill(c->elements);
        EXPECT_EQ(h.unspaced, r.hill);
        EXPECT_EQ(h.spaced, r.hill_spaced);
    }
}

TEST(Composition, NoFormula) {
    for (std::string_view text : {"", "xyz", "Xx2", "H2 O xyz", "H2.5", "(O H)2.5", "2 H"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(count_elements(text));
    }
}

// Letter case folded by the console's reading: "CO" is read as cobalt.
TEST(Composition, FoldedCase) {
    const struct {
        std::string_view formula;
        std::string_view folded;
    } rows[] = {
        {"CO2", "Co"},      {"C O2", ""},           {"co2", "Co"},   {"h2 o", "H O"},
        {"NO CO", "No Co"}, {"carbon2 oxygen", ""}, {"HF Hf", "Hf"}, {"cO cO", "Co"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.formula);
        const std::optional<counted> c = count_elements(r.formula);
        ASSERT_TRUE(c);
        std::string folded;
        for (const elements::element* e : c->folded) {
            if (!folded.empty()) folded += ' ';
            folded += e->symbol();
        }
        EXPECT_EQ(folded, r.folded);
    }
}

// Each mass is the atomic weight times the count; the percentages are of the
// formula weight and add up to 100 within a float's rounding.
TEST(Composition, MassShares) {
    const std::optional<counted> c = count_elements("C6 H12 O6");
    ASSERT_TRUE(c);
    const values::Number weight = compounds::formula_weight(compounds::parse_compound("C6 H12 O6"));
    const std::vector<share> s = shares(c->elements, weight);
    ASSERT_EQ(s.size(), 3u);
    double sum = 0;
    for (const share& one : s) {
        EXPECT_EQ(values::print_number(one.mass),
                  values::print_number(one.element->atomic_weight() * one.count));
        ASSERT_TRUE(one.percent);
        sum += values::to_float64(*one.percent);
    }
    EXPECT_NEAR(sum, 100.0, 1e-4);
    EXPECT_EQ(values::print_number(*s[0].percent), "40.001621");

    const std::optional<counted> none = count_elements("H0");
    ASSERT_TRUE(none);
    const std::vector<share> zero = shares(none->elements, values::Number::single_float(0.0f));
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_FALSE(zero[0].percent);

    // A weight near a single float's largest value still has its shares.
    const std::optional<counted> heavy = count_elements("W999999999999999999999999999999000000");
    ASSERT_TRUE(heavy);
    const std::vector<share> all = shares(
        heavy->elements, heavy->elements[0].element->atomic_weight() * heavy->elements[0].count);
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(all[0].percent);
    EXPECT_EQ(values::print_number(*all[0].percent), "100.0");
}

}  // namespace

}  // namespace alembra::composition
