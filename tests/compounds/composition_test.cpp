// Tests of element counts, mass shares and Hill order.
#include "compounds/composition.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "compounds/compounds.hpp"
#include "support/error.hpp"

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
        // A symbol before a longer one it starts; more elements than a
        // formula usually has.
        {"Uuu U2", "Uuu:1 U:2", "U2Uuu", "U2 Uuu"},
        {"Zn Y Xe W V U Ti Te Sn Si S Sb Pt Pb P Os O N Mo Mn", "",
         "MnMoNOOsPPbPtSSbSiSnTeTiUVWXeYZn", "Mn Mo N O Os P Pb Pt S Sb Si Sn Te Ti U V W Xe Y Zn"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.formula);
        const std::optional<counted> c = count_elements(r.formula);
        ASSERT_TRUE(c);
        if (!r.counts.empty()) {
            EXPECT_EQ(dump(c->elements), r.counts);
        }
        const hill_formula h = hill(c->elements);
        EXPECT_EQ(h.unspaced, r.hill);
        EXPECT_EQ(h.spaced, r.hill_spaced);
    }
}

// The one-pass reading of a printed formula and the grammar's agree: on
// printed forms (nested groups, counts of 0, counts past 64 bits, more items
// or deeper groups than the pass holds), on texts that are not printed forms
// (which go to the grammar), and on generated printed forms.
TEST(Composition, CountPrintedAgreesWithTheGrammar) {
    const auto agree = [](const std::string& text) {
        SCOPED_TRACE(text);
        const std::optional<counted> quick = count_printed(text);
        const std::optional<counted> general = count_elements(text);
        ASSERT_EQ(quick.has_value(), general.has_value());
        if (!quick) return;
        EXPECT_EQ(dump(quick->elements), dump(general->elements));
        ASSERT_EQ(quick->elements.size(), general->elements.size());
        for (std::size_t i = 0; i < quick->elements.size(); ++i) {
            EXPECT_TRUE(values::identical(quick->elements[i].count, general->elements[i].count));
        }
    };
    for (std::string_view text : {"H2 O",
                                  "Cu S O4 (H2 O)5",
                                  "((C H3)2 O)2",
                                  "K4 (Fe (C N)6)1",
                                  "H0 O",
                                  "(H0)5 O",
                                  "H999999999999999999",
                                  "H9999999999999999999",
                                  "(H999999999)999999999 H",
                                  "(H3037000500)3037000500",
                                  "((((((((((H)2)2)2)2)2)2)2)2)2)2",
                                  "Uuu U",
                                  "co2",
                                  "Carbon",
                                  "CO",
                                  "H2  O",
                                  "Ca(O H)2",
                                  "H2 O ",
                                  "(O H",
                                  "O H)2",
                                  "H2 Xx",
                                  "",
                                  "H01 O007"}) {
        agree(std::string(text));
    }
    std::string many;
    for (int i = 0; i < 40; ++i) many += i % 2 == 0 ? "H2 " : "O ";
    agree(many + "C");

    // Generated: symbols, counts and groups as the console prints them.
    static constexpr std::string_view symbols[] = {"H", "C", "O", "N", "Cl", "Na", "Fe", "Uuu"};
    std::mt19937 random(23);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        int open = 0;
        const int items = 1 + pick(12);
        for (int i = 0; i < items; ++i) {
            if (i > 0) text += ' ';
            while (pick(4) == 0 && open < 10) {
                text += '(';
                ++open;
            }
            text += symbols[pick(8)];
            if (pick(2) == 0) text += std::to_string(pick(3) == 0 ? random() : random() % 20);
            while (open > 0 && pick(3) == 0) {
                text += ')' + std::to_string(random() % 1000);
                --open;
            }
        }
        while (open-- > 0) text += ")" + std::to_string(random() % 1000);
        agree(text);
    }
}

// A share worked out in single floats is the share of the general
// arithmetic, of the same kind and bits: for counts of 0, 1 and up to 64
// bits, and weights of 0, near a float's least and largest values.
TEST(Composition, ShareAgreesWithTheGeneralArithmetic) {
    const elements::element* hydrogen = elements::text_element("H");
    const elements::element* lead = elements::text_element("Pb");
    ASSERT_TRUE(hydrogen && lead);
    const std::int64_t counts[] = {0, 1, 2, 7, 1000003, std::int64_t{1} << 40, INT64_MAX, 16777217};
    const float weights[] = {0.0f, 18.01528f, 1e-30f, 1.0e-45f, 3.4e38f, 207.2f};
    for (const elements::element* e : {hydrogen, lead}) {
        for (std::int64_t n : counts) {
            for (float w : weights) {
                SCOPED_TRACE(e->symbol() + " " + std::to_string(n) + " " + std::to_string(w));
                const element_count c{e, values::Number(n)};
                const values::Number weight = values::Number::single_float(w);
                std::optional<values::Number> mass, percent;
                bool general_fails = false;
                try {
                    mass = e->atomic_weight() * c.count;
                    if (!weight.is_zero()) {
                        percent = values::Number::single_float(static_cast<float>(
                            values::to_float64(*mass) / values::to_float64(weight) * 100.0));
                    }
                } catch (const values::error&) {
                    general_fails = true;
                }
                const std::optional<single_share> quick = share_in_singles(c, weight);
                if (general_fails) {
                    EXPECT_FALSE(quick);
                    EXPECT_THROW(share_of(c, weight), values::error);
                    continue;
                }
                ASSERT_TRUE(quick);
                EXPECT_TRUE(values::identical(values::Number::single_float(quick->mass), *mass));
                ASSERT_EQ(quick->percent.has_value(), percent.has_value());
                if (percent) {
                    EXPECT_TRUE(
                        values::identical(values::Number::single_float(*quick->percent), *percent));
                }
                const share s = share_of(c, weight);
                EXPECT_TRUE(values::identical(s.mass, *mass));
            }
        }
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
