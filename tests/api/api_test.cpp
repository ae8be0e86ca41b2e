// Tests of the public interface: structured results that agree with the
// console's answers, and misuse that gives error values.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "alembra/alembra.hpp"

namespace alembra {

namespace {

using alembra::errc;

// Symbol, name and atomic number all lead to the same record, and letter case makes no difference.
// The loop runs every check for each of the five spellings, so a lookup path that fills in a field
// differently shows up under its own trace.
TEST(Api, ElementByEveryDesignator) {
    for (std::string_view d : {"Kr", "kr", "KRYPTON", "krypton", "36"}) {
        SCOPED_TRACE(d);
        alembra::result<alembra::element> e = alembra::find_element(d);
        // This must be an ASSERT: reading a member through a result that holds an error ends the
        // program, as ValueOfAnError below shows, so the test has to stop before the first arrow.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->name, "Krypton");
        EXPECT_EQ(e->symbol, "Kr");
        EXPECT_EQ(e->atomic_number, 36);
        EXPECT_EQ(e->atomic_weight.text, "83.800003");
        // Exact equality is intended. The single float nearest 83.8 is 83.80000305..., and
        // widening it would give that value, not the double written 83.800003. A tolerant
        // comparison would let the two pass for one another.
        EXPECT_EQ(*e->atomic_weight.value, 83.800003);
        // Krypton's electronegativity is present with the text "0.0", while bohrium's below is
        // absent. Zero and absent are separate answers and must stay so.
        EXPECT_EQ(e->electronegativity->text, "0.0");
        EXPECT_EQ(e->oxidation_states, "");
        EXPECT_EQ(e->boiling_point->text, "120.85");
    }
    // The overload that takes an integer, not text. Element 107 has neither electronegativity nor
    // boiling point, so it covers the optional members being empty.
    alembra::result<alembra::element> bh = alembra::find_element(107);
    ASSERT_TRUE(bh);
    EXPECT_EQ(bh->symbol, "Bh");
    EXPECT_FALSE(bh->electronegativity);
    EXPECT_FALSE(bh->boiling_point);
    // The size of the table fixes the range of valid numbers: 1 to 112 are elements, and NoElement
    // below expects 0 and 113 to be refused.
    EXPECT_EQ(alembra::all_elements().size(), 112u);
}

// A number's double is the nearest double to its printed text, whatever its
// kind: the weight of water is 18.01528, not the single float widened.
TEST(Api, EveryDoubleIsTheNearestToItsText) {
    // Parses the printed text again with std::stod and demands the very same double. Comparing
    // against the text rather than against a table of constants lets one check serve every number
    // the library hands out.
    const auto check = [](const alembra::number& n) {
        SCOPED_TRACE(n.text);
        std::string text = n.text;
        // Texts may mark the exponent with d, which std::stod does not know. It would stop there
        // and drop the exponent, reading "1.5d3" as 1.5 instead of 1500.
        std::replace(text.begin(), text.end(), 'd', 'e');
        // An ASSERT inside a lambda returns from the lambda alone. It guards the dereference
        // below, while the loops that call check go on to the next number.
        ASSERT_TRUE(n.value);
        // A fraction such as "3/250" cannot go through std::stod, which would stop at the slash
        // and return 3. For those texts the check ends with the value being present; the grams of
        // 12 mg are compared with 0.012 by hand further down.
        if (text.find('/') == std::string::npos) {
            EXPECT_EQ(*n.value, std::stod(text));
        }
    };
    for (const alembra::element& e : alembra::all_elements()) {
        check(e.atomic_weight);
        // Elements without these quantities, bohrium for one, are passed over rather than counted
        // as failures.
        if (e.electronegativity) check(*e.electronegativity);
        if (e.boiling_point) check(*e.boiling_point);
    }
    for (std::string_view f : {"H2 O", "C6 H12 O6", "Na Cl", "U F6", "C60"}) {
        check(alembra::read_formula(f)->weight);
    }
    alembra::result<alembra::amount> a = alembra::convert_amount("12 mg H2");
    check(*a->moles);
    check(*a->liters);
    EXPECT_EQ(*a->grams->value, 0.012);  // 3/250, exact: its nearest double
    EXPECT_EQ(*alembra::read_formula("H2 O")->weight.value, 18.01528);
    // An entry with the d exponent mentioned above: 0.5 times ten to the power 0 is 0.5.
    EXPECT_EQ(*alembra::read_entry("0.5d0")->value, 0.5);
}

TEST(Api, NoElement) {
    // About a million digits (1 << 20 is 1048576), far beyond any 64-bit integer. The lookup has
    // to refuse it as not found and must not wrap around to some valid atomic number.
    const std::string huge(1 << 20, '7');
    // The length 3 is given for the text with a NUL because a plain literal would end at the NUL
    // and become "K", which is potassium and would be found. "Kr " shows that a designator is not
    // trimmed, unlike a formula, whose trailing spaces are accepted.
    const std::string_view designators[] = {
        "Xx", "", "Kr ", "1.5", "0", "113", "-1", std::string_view("K\0r", 3), huge, "\xff"};
    for (std::string_view d : designators) {
        // Cuts the trace to 20 bytes so that a failure on the huge designator does not print a
        // megabyte.
        SCOPED_TRACE(d.substr(0, 20));
        alembra::result<alembra::element> e = alembra::find_element(d);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error().code, errc::not_found);
    }
    // The values are spelled as std::int64_t because a braced list in a range-for needs one common
    // type. INT64_MAX and INT64_MIN catch a lookup that narrows the number before checking its
    // range, or negates it: INT64_MIN has no positive counterpart.
    for (std::int64_t n :
         {std::int64_t{0}, std::int64_t{113}, std::int64_t{-5}, INT64_MAX, INT64_MIN}) {
        EXPECT_EQ(alembra::find_element(n).error().code, errc::not_found) << n;
    }
}

TEST(Api, Formula) {
    alembra::result<alembra::formula> glucose = alembra::read_formula("C6 H12 O6");
    ASSERT_TRUE(glucose);
    EXPECT_EQ(glucose->normalized, "C6 H12 O6");
    EXPECT_EQ(glucose->name, std::string("glucose"));
    EXPECT_EQ(glucose->description, std::string("a simple sugar"));
    EXPECT_EQ(glucose->weight.text, "180.15768");
    // Lengths count bytes, inner spaces included: C6, a space, H12, a space and O6 make 2 + 1 + 3
    // + 1 + 2 = 9.
    EXPECT_EQ(glucose->read_length, 9u);
    EXPECT_TRUE(glucose->read_whole);
    EXPECT_FALSE(glucose->suggestion);

    alembra::result<alembra::formula> water = alembra::read_formula("H2O");
    ASSERT_TRUE(water);
    // In the console's notation an item after a count needs a space before it, so the reading of
    // "H2O" ends after H2. That is still a success: a caller has to look at read_whole to learn
    // that the O was left, and at suggestion for the spelling that would take it in.
    EXPECT_EQ(water->normalized, "H2");
    EXPECT_EQ(water->name, std::string("diatomic hydrogen"));
    EXPECT_EQ(water->read_length, 2u);
    EXPECT_FALSE(water->read_whole);
    EXPECT_EQ(water->suggestion, std::string("H2 O"));

    alembra::result<alembra::formula> spaced = alembra::read_formula("Ca (O H)2  ");
    ASSERT_TRUE(spaced);
    // The text has 11 bytes, but the two trailing spaces are outside the length. They do not count
    // as unread text either, so read_whole stays true.
    EXPECT_EQ(spaced->read_length, 9u);
    EXPECT_TRUE(spaced->read_whole);
}

// How much of the text the console's reading took: up to the end of its
// last item, never the space or ")" after an element without a count.
TEST(Api, ReadLength) {
    // The flag cannot be worked out from the length alone: "H2 O " is whole with 4 of its 5 bytes
    // read, while "H2O" is not whole with 2 of 3. What matters is whether anything but spaces
    // follows the last item.
    const struct {
        std::string_view text;
        std::size_t length;
        bool whole;
    } rows[] = {
        {"H2 O)", 4, false},   {"H2 O", 4, true},      {"H2 O ", 4, true}, {"H O )", 3, false},
        {"(O H) )", 5, false}, {"Ca (O H)2", 9, true}, {"H2O", 2, false},  {"C ", 1, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        alembra::result<alembra::formula> f = alembra::read_formula(r.text);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->read_length, r.length);
        EXPECT_EQ(f->read_whole, r.whole);
    }
}

// Two kinds of failure are kept apart. With not_found the text does not begin a formula, and the
// error spans all of it. With invalid_input a formula has begun and one piece is bad, and the
// error spans just that piece.
TEST(Api, NoFormula) {
    struct row {
        std::string_view text;
        errc code;
        std::size_t offset, length;
        std::string_view message;
    };
    // Offsets and lengths are bytes of the given text. In "H2 Xx O" the bad symbol starts after
    // "H2 ", at 3, and in "(O H)1/2" the count starts after the 5 bytes of the group. The last
    // message has its size, 22, written out because it quotes a NUL, at which a plain literal
    // would be cut.
    const row rows[] = {
        {"", errc::not_found, 0, 0, "no formula starts ''"},
        {"2 H", errc::not_found, 0, 3, "no formula starts '2 H'"},
        {"Xx2", errc::invalid_input, 0, 2, "no element 'Xx'"},
        {"H2 Xx O", errc::invalid_input, 3, 2, "no element 'Xx'"},
        {"H2.5", errc::invalid_input, 1, 3, "the count '2.5' is no whole number"},
        {"(O H)1/2", errc::invalid_input, 5, 3, "the count '1/2' is no whole number"},
        {"(H2", errc::not_found, 0, 3, "no formula starts '(H2'"},
        {std::string_view("\0H", 2), errc::not_found, 0, 2,
         std::string_view("no formula starts '\0H'", 22)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        alembra::result<alembra::formula> f = alembra::read_formula(r.text);
        ASSERT_FALSE(f);
        EXPECT_EQ(f.error().code, r.code);
        EXPECT_EQ(f.error().offset, r.offset);
        EXPECT_EQ(f.error().length, r.length);
        EXPECT_EQ(f.error().message, r.message);
    }
}

// The usual notation through the library: the console's spelling, weighed
// as the console weighs it, with the charge, composition and Hill formula.
TEST(Api, UsualNotation) {
    const struct {
        std::string_view typed;
        std::string_view normalized;
        std::int64_t charge;
        std::string_view hill;
    } rows[] = {
        {"CuSO4\u00B75H2O", "Cu S O4 (H2 O)5", 0, "CuH10O9S"},
        {"[Fe(CN)6]3-", "(Fe (C N)6)1", -3, "C6FeN6"},
        {"NH4+", "N H4", 1, "H4N"},
        {"C6H5O7-3", "C6 H5 O7", -3, "C6H5O7"},
        {"CO2", "C O2", 0, "CO2"},
        {"H\u2082O", "H2 O", 0, "H2O"},
    };
    const alembra::reading_options usual{.notation = alembra::notation::usual};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        alembra::result<alembra::formula> f = alembra::read_formula(r.typed, usual);
        ASSERT_TRUE(f) << f.error().message;
        EXPECT_EQ(f->normalized, r.normalized);
        // The charge is reported on its own and does not appear in the normalized spelling or the
        // Hill formula. Both orders are taken, 3- and -3, and a bare + is a charge of 1: the 4 in
        // NH4+ stays with the hydrogen.
        EXPECT_EQ(f->charge, r.charge);
        EXPECT_EQ(f->hill, r.hill);
        // The length covers the charge too and is in bytes of what was typed, not in characters:
        // in UTF-8 the subscript two takes three bytes, so the last row is five bytes long.
        EXPECT_EQ(f->read_length, r.typed.size());
        EXPECT_TRUE(f->read_whole);
        EXPECT_FALSE(f->suggestion);
        // Weighed as the console weighs its spelling, byte for byte.
        alembra::result<alembra::formula> console = alembra::read_formula(f->normalized);
        ASSERT_TRUE(console);
        EXPECT_EQ(f->weight.text, console->weight.text);
        // The known name is looked up for the compound, so the notation it was typed in must not
        // change the result.
        EXPECT_EQ(f->name, console->name);
    }

    alembra::result<alembra::formula> bad = alembra::read_formula("H2Xx", usual);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, errc::invalid_input);
    EXPECT_EQ(bad.error().message, "no element 'Xx'");
    // The offset points into the typed text, where Xx follows "H2" directly, and not into a
    // respelled form with spaces.
    EXPECT_EQ(bad.error().offset, 2u);
    EXPECT_EQ(bad.error().length, 2u);

    alembra::result<alembra::amount> a = alembra::convert_amount("18 g H2O", usual);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->formula, "H2 O");
    alembra::result<alembra::amount> spelled = alembra::convert_amount("18 g H2 O");
    ASSERT_TRUE(spelled);
    // Reading "H2O" in the usual notation and "H2 O" in the console's must give the same moles to
    // the last digit.
    EXPECT_EQ(a->moles->text, spelled->moles->text);
    EXPECT_TRUE(a->read_whole);
    alembra::result<alembra::amount> wrong = alembra::convert_amount("18 g H2o", usual);
    ASSERT_FALSE(wrong);
    // Counted from the start of the whole line, not of the formula: "18 g " takes 5 bytes and "H2"
    // 2 more, so the o stands at 7. The usual notation does not fold case, which is why a small o
    // is an error here.
    EXPECT_EQ(wrong.error().offset, 7u);
}

// The weight alone is read_formula's weight, or an error where read_formula
// has one or does not read the whole text.
TEST(Api, FormulaWeightAlone) {
    const alembra::reading_options usual{.notation = alembra::notation::usual};
    // An empty {} leaves the default options, which read the console's notation; the rows of the
    // usual notation name it. Trailing spaces are accepted here as in read_formula.
    const struct {
        std::string_view text;
        alembra::reading_options options;
    } read[] = {{"H2 O", {}},          {"C6 H12 O6  ", {}}, {"Ca (O H)2", {}},
                {"CuSO4*5H2O", usual}, {"SO4^2-", usual},   {"C22H22N5O2-", usual}};
    for (const auto& r : read) {
        SCOPED_TRACE(r.text);
        alembra::result<alembra::number> w = alembra::formula_weight(r.text, r.options);
        ASSERT_TRUE(w) << w.error().message;
        alembra::result<alembra::formula> f = alembra::read_formula(r.text, r.options);
        EXPECT_EQ(w->text, f->weight.text);
        EXPECT_EQ(w->value, f->weight.value);
    }
    // The first row is where the two functions part. read_formula succeeds on "H2O" with
    // read_whole false, but a bare weight has no room for that warning, so formula_weight gives an
    // error that spans the unread "O", offset 2 and length 1.
    const struct {
        std::string_view text;
        alembra::reading_options options;
        errc code;
        std::size_t offset, length;
    } failed[] = {
        {"H2O", {}, errc::invalid_input, 2, 1},      // read in part
        {"H2 Xx", {}, errc::invalid_input, 3, 2},    // as read_formula
        {"", {}, errc::not_found, 0, 0},             //
        {"H2Xx", usual, errc::invalid_input, 2, 2},  //
        {"H2 O junk", usual, errc::invalid_input, 5, 4},
    };
    for (const auto& f : failed) {
        SCOPED_TRACE(f.text);
        alembra::result<alembra::number> w = alembra::formula_weight(f.text, f.options);
        ASSERT_FALSE(w);
        EXPECT_EQ(w.error().code, f.code);
        EXPECT_EQ(w.error().offset, f.offset);
        EXPECT_EQ(w.error().length, f.length);
        // No suggestion comes with this error, not even for "H2O", where read_formula offers "H2
        // O". A caller who wants one has to ask read_formula.
        EXPECT_FALSE(w.error().suggestion);
    }
}

// Each element's count, mass and share of the weight.
TEST(Api, Composition) {
    alembra::result<alembra::formula> f = alembra::read_formula("C2 H5 O H");
    ASSERT_TRUE(f);
    // Hydrogen is written twice, in H5 and in the final H, but has one entry with the count 5 + 1
    // = 6, so there are three shares and not four.
    ASSERT_EQ(f->composition.size(), 3u);
    const alembra::element_share& c = f->composition[0];
    EXPECT_EQ(c.symbol, "C");
    EXPECT_EQ(c.count.text, "2");
    EXPECT_EQ(c.mass.text, "24.021999");  // twice a single float's 12.011
    ASSERT_TRUE(c.percent);
    // 24.021999 of a weight of about 46.069 is 52.14 percent. Comparing the first five characters
    // leaves the later digits free.
    EXPECT_EQ(c.percent->text.substr(0, 5), "52.14");
    EXPECT_EQ(f->composition[1].count.text, "6");
    EXPECT_EQ(f->hill_spaced, "C2 H6 O");
}

// Without the composition, a reading gives the rest as it is, and no
// composition or Hill formula.
TEST(Api, CompositionLeftOut) {
    // The rows take both notations through full readings, a partial one, a folded one, charged
    // ones and a failure, since leaving out the composition must not disturb any of them.
    const struct {
        std::string_view text;
        alembra::notation notation;
    } read[] = {{"C2 H5 O H", alembra::notation::console}, {"H2O", alembra::notation::console},
                {"CO2", alembra::notation::console},       {"NaCl", alembra::notation::console},
                {"CuSO4·5H2O", alembra::notation::usual},  {"C6H5O7-3", alembra::notation::usual},
                {"[Fe(CN)6]3-", alembra::notation::usual}, {"Xx", alembra::notation::usual}};
    for (const auto& r : read) {
        SCOPED_TRACE(r.text);
        alembra::result<alembra::formula> all =
            alembra::read_formula(r.text, {.notation = r.notation});
        alembra::result<alembra::formula> some =
            alembra::read_formula(r.text, {.notation = r.notation, .composition = false});
        // Both readings have to succeed or fail together; after this, testing one of them is
        // enough before either is dereferenced.
        ASSERT_EQ(all.has_value(), some.has_value());
        if (!all) {
            EXPECT_EQ(all.error().message, some.error().message);
            continue;
        }
        EXPECT_EQ(some->normalized, all->normalized);
        EXPECT_EQ(some->weight.text, all->weight.text);
        EXPECT_EQ(some->name, all->name);
        EXPECT_EQ(some->charge, all->charge);
        EXPECT_EQ(some->read_whole, all->read_whole);
        EXPECT_EQ(some->suggestion, all->suggestion);
        EXPECT_EQ(some->hint, all->hint);
        // The default reading must really have a composition, or the empty one on the next line
        // would say nothing about the option.
        EXPECT_FALSE(all->composition.empty());
        EXPECT_TRUE(some->composition.empty());
        EXPECT_EQ(some->hill, "");
        EXPECT_EQ(some->hill_spaced, "");
    }
}

// The usual notation's word on the console's reading: a part read, a case
// folded, an amount's formula; nothing where both read alike.
TEST(Api, Hints) {
    alembra::result<alembra::formula> co2 = alembra::read_formula("CO2");
    ASSERT_TRUE(co2);
    // The whole text was read, and yet there is a suggestion: the letters CO matched cobalt's
    // symbol once their case was folded. A complete reading is therefore no proof that it is the
    // one the user meant, and folded names the elements concerned.
    EXPECT_TRUE(co2->read_whole);
    EXPECT_EQ(co2->folded, std::vector<std::string>{"Cobalt"});
    EXPECT_EQ(co2->suggestion, std::string("C O2"));
    EXPECT_EQ(co2->hint, "read as Co2, cobalt; CO2 in the usual notation is C O2");

    alembra::result<alembra::formula> water = alembra::read_formula("H2O");
    ASSERT_TRUE(water);
    EXPECT_EQ(water->hint, "read as H2; H2O in the usual notation is H2 O");

    alembra::result<alembra::amount> amount = alembra::convert_amount("44 g CO2");
    ASSERT_TRUE(amount);
    // The suggestion repeats the quantity and the unit, so it can be entered as it stands, while
    // the hint speaks of the formula alone.
    EXPECT_EQ(amount->suggestion, std::string("44 g C O2"));
    EXPECT_EQ(amount->hint, "read as Co2, cobalt; CO2 in the usual notation is C O2");

    // A word read as an element, its symbol in another letter case.
    alembra::answerer answers;
    const alembra::answer_view nobelium = answers.answer("NO");
    EXPECT_EQ(nobelium.kind, alembra::answer_kind::element);
    EXPECT_EQ(nobelium.suggestion, "N O");
    EXPECT_EQ(nobelium.hint, "read as No, nobelium; NO in the usual notation is N O");
    EXPECT_EQ(answers.last_parts().suggestion, std::string("N O"));
    // KR is folded to Kr just as NO is to No, but no element has the symbol R, so the usual
    // notation has no second reading to offer and the hint stays empty.
    for (std::string_view word : {"No", "kr", "KR", "krypton", "36"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(answers.answer(word).hint, "");
    }

    // Small letters or full element names bring no hint by themselves: what counts is whether the
    // usual notation would read the text as something else.
    for (std::string_view same : {"C O2", "Co2", "h2 o", "carbon2 oxygen"}) {
        SCOPED_TRACE(same);
        alembra::result<alembra::formula> f = alembra::read_formula(same);
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->suggestion);
        EXPECT_EQ(f->hint, "");
    }
}

TEST(Api, Amount) {
    alembra::result<alembra::amount> a = alembra::convert_amount("12 mg H2");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->moles->text, "0.005952735");
    // Grams stay an exact fraction: 12 mg is 12/1000 g, reduced to 3/250. Moles go through the
    // weight of H2 and come out as a decimal.
    EXPECT_EQ(a->grams->text, "3/250");
    EXPECT_DOUBLE_EQ(*a->grams->value, 0.012);
    EXPECT_EQ(a->liters->text, "0.1334575");
    EXPECT_EQ(a->formula, "H2");
    // A unit that is no base unit after its prefix: every quantity absent,
    // as the console shows NIL.
    alembra::result<alembra::amount> nil = alembra::convert_amount("500 ml H2 O");
    // The conversion counts as a success although it has no quantities, so a caller has to test
    // each of them before using it.
    ASSERT_TRUE(nil);
    EXPECT_FALSE(nil->moles);
    EXPECT_FALSE(nil->grams);
    EXPECT_FALSE(nil->liters);
    // An amount whose litres no single float holds has no answer, as at the
    // console.
    EXPECT_EQ(alembra::convert_amount("1" + std::string(400, '0') + " mol H2").error().code,
              errc::invalid_input);

    // "Kr" does not have the shape of an amount and is not found. The three after it do, but have
    // a bad unit, element or number, which is invalid input.
    EXPECT_EQ(alembra::convert_amount("Kr").error().code, errc::not_found);
    EXPECT_EQ(alembra::convert_amount("12 xg H2").error().code, errc::invalid_input);
    EXPECT_EQ(alembra::convert_amount("12 g Xx").error().code, errc::invalid_input);
    EXPECT_EQ(alembra::convert_amount("1.2.3 g H2").error().code, errc::invalid_input);
}

TEST(Api, GasLaws) {
    using entries = std::vector<std::optional<std::string>>;
    // Entries stand in the order of the law's quantities: pressure 1, volume 1, pressure 2, volume
    // 2. The one left out is solved for, here 100 × 2 / 4 = 50.
    alembra::result<alembra::gas_solution> p2 =
        alembra::solve_gas_law(alembra::gas_law::boyle, entries{"100", "2", std::nullopt, "4"});
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->key, "p2");
    EXPECT_EQ(p2->text, "Pressure 2: 50.0");
    EXPECT_EQ(p2->value.text, "50.0");

    // An empty string marks the unknown just as std::nullopt does.
    alembra::result<alembra::gas_solution> p =
        alembra::solve_gas_law(alembra::gas_law::ideal_gas, entries{"", "22.4", "1", "273.15"});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->text, "Pressure: 101.38831");

    EXPECT_EQ(alembra::solve_gas_law(alembra::gas_law::boyle, entries{"1", "2", "3", "4"})
                  .error()
                  .message,
              "You're supposed to leave one thing blank!");
    EXPECT_EQ(alembra::solve_gas_law(alembra::gas_law::boyle, entries{"1", "2"}).error().code,
              errc::invalid_input);
    // The entries are well formed, with one left out, but pressure 2 would be 100 × 2 / 0. That
    // gets a code of its own, apart from invalid input.
    EXPECT_EQ(
        alembra::solve_gas_law(alembra::gas_law::boyle, entries{"100", "2", "", "0"}).error().code,
        errc::no_solution);

    // An ASSERT, since the next line indexes the list and a shorter one would be read past its
    // end.
    ASSERT_EQ(alembra::quantities(alembra::gas_law::combined_gas).size(), 8u);
    EXPECT_EQ(alembra::quantities(alembra::gas_law::combined_gas)[3].key, "n1");
    EXPECT_EQ(alembra::find_gas_law("idealgas"), alembra::gas_law::ideal_gas);
    EXPECT_EQ(alembra::find_gas_law("Boyle"), std::nullopt);

    // A value cast from an integer outside the enumerators is no law.
    for (int outside : {4, 255, -1}) {
        SCOPED_TRACE(outside);
        const auto law = static_cast<alembra::gas_law>(outside);
        EXPECT_TRUE(alembra::quantities(law).empty());
        EXPECT_EQ(alembra::solve_gas_law(law, entries{"100", "2", "", "4"}).error().code,
                  errc::invalid_input);
    }
}

TEST(Api, AnswerLineAsTheConsolePrintsIt) {
    struct row {
        std::string_view line;
        alembra::answer_kind kind;
        std::string_view start;
    };
    // The two command rows expect no text. Running a dialogue or quitting is a matter for a
    // session; a single answered line just reports that it was a command.
    const row rows[] = {
        {"Kr", alembra::answer_kind::element, "Krypton (Kr)\nAtomic weight: 83.800003 g/mol"},
        {"C H4", alembra::answer_kind::compound, "Compound: C H4 (methane, or natural gas)"},
        {"12 mg H2", alembra::answer_kind::amount, "0.005952735 mol of H2, 3/250 g"},
        {"help", alembra::answer_kind::help, "Welcome to Alembra, a program"},
        {"boyle", alembra::answer_kind::command, ""},
        {"quit", alembra::answer_kind::command, ""},
        {"Xx", alembra::answer_kind::none, "Error: bad query. Have you read the manual?"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        alembra::answer a = alembra::answer_line(r.line);
        EXPECT_EQ(a.kind, r.kind);
        EXPECT_EQ(a.text.substr(0, r.start.size()), r.start);
    }
    EXPECT_EQ(alembra::answer_line("help").text, alembra::help_text());
    EXPECT_EQ(alembra::command_words().size(), 9u);
}

// Two absent numbers are the same, and one absent beside one present is not. Because the
// parameters are optionals, members that are plain numbers, such as atomic_weight, can be passed
// too.
bool same_number(const std::optional<alembra::number>& a, const std::optional<alembra::number>& b) {
    if (!a || !b) return !a && !b;
    return a->text == b->text && a->value == b->value;
}

// An answerer answers as answer_line does, line after line on the same
// storage, and the parts behind each answer are what the separate calls give

// The error asked for alone is the parts' error, without its suggestion.
void expect_error_alone(const alembra::answerer& answers, const alembra::answerer::parts& parts) {
    const std::optional<alembra::error> e = answers.last_error();
    // Presence is compared first, so the helper serves lines without an error as well: both sides
    // must then have none, and it returns before reading either.
    ASSERT_EQ(e.has_value(), parts.error.has_value());
    if (!e) return;
    EXPECT_EQ(e->code, parts.error->code);
    EXPECT_EQ(e->message, parts.error->message);
    EXPECT_EQ(e->offset, parts.error->offset);
    EXPECT_EQ(e->length, parts.error->length);
    EXPECT_FALSE(e->suggestion);
}

// for the line: no part of an earlier line is left over.
TEST(Api, AnswererAgreesWithTheSeparateCalls) {
    // 2000 times five bytes and a final O make 10001 bytes. The short lines that follow it in the
    // list are answered on storage that has just held this long one, which would expose stale text
    // or a stale length.
    const std::string long_formula = [] {
        std::string f;
        for (int i = 0; i < 2000; ++i) f += "C H4 ";
        return f + "O";
    }();
    // Neighbouring lines differ in kind, for instance an amount, then an element, then a compound,
    // so a part kept from the line before would appear where none is expected.
    const std::string_view lines[] = {
        "12 mg H2",    "Kr",    "C6 H12 O6", "H2O",  "Bh",       "5 ml H2 O", long_formula,
        "h2 o",        "NaCl",  "",          "help", "boyle",    "4/2",       "1 L O2",
        "Ca (O H)2  ", "CuSO4", "18 g H2O",  "CO2",  "44 g CO2", "H2 O)"};
    alembra::answerer answers;
    for (std::string_view line : lines) {
        SCOPED_TRACE(line.substr(0, 20));
        const alembra::answer expected = alembra::answer_line(line);
        const alembra::answer_view got = answers.answer(line);
        EXPECT_EQ(got.kind, expected.kind);
        EXPECT_EQ(got.text, expected.text);
        // Taken right after answer, because the parts are those of the line answered last.
        const alembra::answerer::parts parts = answers.last_parts();

        // Exactly the part that belongs to the kind of answer may be present. The same test
        // follows for the formula and the amount.
        EXPECT_EQ(parts.element.has_value(), expected.kind == alembra::answer_kind::element);
        if (parts.element) {
            alembra::result<alembra::element> e = alembra::find_element(line);
            ASSERT_TRUE(e);
            EXPECT_EQ(parts.element->name, e->name);
            EXPECT_EQ(parts.element->atomic_number, e->atomic_number);
            EXPECT_TRUE(same_number(parts.element->atomic_weight, e->atomic_weight));
            EXPECT_TRUE(same_number(parts.element->electronegativity, e->electronegativity));
            EXPECT_TRUE(same_number(parts.element->boiling_point, e->boiling_point));
            EXPECT_EQ(parts.element->oxidation_states, e->oxidation_states);
        }

        EXPECT_EQ(parts.formula.has_value(), expected.kind == alembra::answer_kind::compound);
        if (parts.formula) {
            alembra::result<alembra::formula> f = alembra::read_formula(line);
            ASSERT_TRUE(f);
            EXPECT_EQ(parts.formula->normalized, f->normalized);
            EXPECT_EQ(parts.formula->name, f->name);
            EXPECT_EQ(parts.formula->description, f->description);
            EXPECT_TRUE(same_number(parts.formula->weight, f->weight));
            EXPECT_EQ(parts.formula->read_length, f->read_length);
            EXPECT_EQ(got.read_length, f->read_length);
            EXPECT_EQ(parts.formula->read_whole, f->read_whole);
            EXPECT_EQ(parts.formula->suggestion, f->suggestion);
            // The view shows a missing suggestion as an empty string and the parts as an empty
            // optional; value_or brings the two forms together.
            EXPECT_EQ(got.suggestion, f->suggestion.value_or(""));
            EXPECT_EQ(got.hint, f->hint);
            EXPECT_EQ(parts.formula->hint, f->hint);
            EXPECT_EQ(parts.formula->folded, f->folded);
            EXPECT_EQ(parts.formula->hill, f->hill);
            EXPECT_EQ(parts.formula->composition.size(), f->composition.size());
        } else if (!parts.amount) {
            // An element, the help, a command or an unreadable line has no formula whose length
            // could be told, so the length must be back at 0 and not keep the last formula's.
            EXPECT_EQ(got.read_length, 0u);
        }

        EXPECT_EQ(parts.amount.has_value(), expected.kind == alembra::answer_kind::amount);
        if (parts.amount) {
            alembra::result<alembra::amount> a = alembra::convert_amount(line);
            ASSERT_TRUE(a);
            EXPECT_EQ(parts.amount->formula, a->formula);
            EXPECT_TRUE(same_number(parts.amount->moles, a->moles));
            EXPECT_TRUE(same_number(parts.amount->grams, a->grams));
            EXPECT_TRUE(same_number(parts.amount->liters, a->liters));
            EXPECT_EQ(parts.amount->read_length, a->read_length);
            EXPECT_EQ(got.read_length, a->read_length);
            EXPECT_EQ(parts.amount->read_whole, a->read_whole);
            EXPECT_EQ(parts.amount->suggestion, a->suggestion);
            EXPECT_EQ(got.suggestion, a->suggestion.value_or(""));
            EXPECT_EQ(parts.amount->hint, a->hint);
        }
        // A line that cannot be read still gets a proposed spelling, and it must be the one
        // suggest_spelling gives, both in the view and in the error.
        if (got.kind == alembra::answer_kind::none) {
            EXPECT_EQ(got.suggestion, alembra::suggest_spelling(line).value_or(""));
            ASSERT_TRUE(parts.error);
            EXPECT_EQ(parts.error->suggestion, alembra::suggest_spelling(line));
        }
        expect_error_alone(answers, parts);
    }
    // In the usual notation, the reading's error.
    alembra::answerer usual({.notation = alembra::notation::usual});
    // Formulas with a bad element or a stray character are mixed with an element's name and a
    // command, so the comparison covers different outcomes on the same answerer.
    for (std::string_view line : {"NaCl", "Xx2", "H2O#", "krypton", "quit"}) {
        SCOPED_TRACE(line);
        usual.answer(line);
        expect_error_alone(usual, usual.last_parts());
    }
    // A moved-from answerer starts afresh rather than failing.
    alembra::answerer moved = std::move(answers);
    EXPECT_EQ(moved.answer("Kr").kind, alembra::answer_kind::element);
    EXPECT_FALSE(answers.last_parts().element);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(answers.answer("Kr").kind, alembra::answer_kind::element);
}

// The session's parts of the line it just answered are the answerer's, the
// suggestion and hint included; a line that is no query has none.
TEST(Api, SessionGivesThePartsOfItsAnswer) {
    alembra::session s;
    alembra::answerer answers;
    for (std::string_view line : {"H2O", "CO2", "18 g H2O", "NaCl", "Kr", "C6 H12 O6", "xyz"}) {
        SCOPED_TRACE(line);
        // The session is fed without a call of start, and its first line is answered all the same.
        s.feed(line);
        answers.answer(line);
        const alembra::answerer::parts got = s.last_parts();
        const alembra::answerer::parts expected = answers.last_parts();
        EXPECT_EQ(got.element.has_value(), expected.element.has_value());
        ASSERT_EQ(got.formula.has_value(), expected.formula.has_value());
        if (got.formula) {
            EXPECT_EQ(got.formula->normalized, expected.formula->normalized);
            EXPECT_EQ(got.formula->suggestion, expected.formula->suggestion);
            EXPECT_EQ(got.formula->hint, expected.formula->hint);
            EXPECT_EQ(got.formula->hill, expected.formula->hill);
        }
        ASSERT_EQ(got.amount.has_value(), expected.amount.has_value());
        if (got.amount) {
            EXPECT_EQ(got.amount->suggestion, expected.amount->suggestion);
        }
        ASSERT_EQ(got.error.has_value(), expected.error.has_value());
        if (got.error) {
            EXPECT_EQ(got.error->suggestion, expected.error->suggestion);
        }
    }
    s.feed("boyle");
    EXPECT_FALSE(s.last_parts().error);
    // While the dialogue is open the line is taken as a value for the law and not looked up, so it
    // leaves neither a formula nor an error.
    s.feed("100");  // an entry of the dialogue
    EXPECT_FALSE(s.last_parts().formula);
    EXPECT_FALSE(s.last_parts().error);
}

// A session that keeps no lines for last_parts replies as any other, and
// gives no parts.
TEST(Api, SessionWithoutPartsRepliesTheSame) {
    // Both sessions get the same lines in step, so their dialogues stay in the same state and any
    // difference in a reply comes from the option. After "boyle" come four entries, one of them
    // empty, as many as the law has quantities.
    alembra::session keeping;
    alembra::session lean(alembra::session_options{.last_parts = false});
    EXPECT_EQ(std::string(lean.start()), std::string(keeping.start()));
    for (std::string_view line :
         {"H2O", "18 g H2O", "Kr", "xyz", "help", "boyle", "100", "2", "", "3", "law", "9"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(std::string(lean.feed(line)), std::string(keeping.feed(line)));
        const alembra::answerer::parts parts = lean.last_parts();
        // Even "xyz", which gives an error in a session that keeps its lines, must leave nothing
        // here.
        EXPECT_FALSE(parts.element || parts.formula || parts.amount || parts.error);
    }
    EXPECT_EQ(std::string(lean.finish_input()), std::string(keeping.finish_input()));
}

TEST(Api, ReadEntry) {
    struct row {
        std::string_view text;
        std::optional<std::string_view> number;
    };
    // An entry is read whole or not at all: "12abc" gives nothing, where a formula would report
    // the part it read. Fractions are reduced, 4/2 to 2, and one with a zero denominator is no
    // number.
    const row rows[] = {
        {"100", "100"}, {"1/2", "1/2"}, {"2.5", "2.5"}, {"0", "0"},    {"4/2", "2"},
        {"", {}},       {"  ", {}},     {"abc", {}},    {"12abc", {}}, {"1/0", {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        std::optional<alembra::number> n = alembra::read_entry(r.text);
        ASSERT_EQ(n.has_value(), r.number.has_value());
        if (n) {
            EXPECT_EQ(n->text, *r.number);
        }
    }
}

// Asking a result for what it has not is no fault.
// Asking an error for its value is the caller's fault: the program stops
// rather than hand back a value that stands for nothing.
TEST(ApiDeathTest, ValueOfAnError) {
    alembra::result<alembra::element> missing = alembra::find_element("Xx");
    // EXPECT_DEATH runs its statement in a child process, so the result here stays intact for the
    // next checks, even after the one that moves from it. The empty pattern accepts any message.
    EXPECT_DEATH((void)missing.value(), "");
    EXPECT_DEATH((void)missing->symbol, "");
    EXPECT_DEATH((void)std::move(missing).value(), "");
    alembra::result<alembra::element> found = alembra::find_element("Kr");
    // The other way round is allowed: a result with a value answers error() with an empty message.
    EXPECT_EQ(found.error().message, "");
}

TEST(Api, SessionSurvivesAMove) {
    alembra::session a;
    // Takes the greeting out of the way. The moved session must remember that, so its next reply
    // begins with the answer and not with the welcome.
    a.start();
    alembra::session b = std::move(a);
    EXPECT_EQ(b.feed("36").substr(0, 7), "Krypton");
    // The moved-from session starts afresh rather than failing.
    EXPECT_EQ(a.feed("36").substr(0, 7), "Welcome");  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace alembra
