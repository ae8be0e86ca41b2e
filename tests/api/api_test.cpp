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

TEST(Api, ElementByEveryDesignator) {
    for (std::string_view d : {"Kr", "kr", "KRYPTON", "krypton", "36"}) {
        SCOPED_TRACE(d);
        alembra::result<alembra::element> e = alembra::find_element(d);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->name, "Krypton");
        EXPECT_EQ(e->symbol, "Kr");
        EXPECT_EQ(e->atomic_number, 36);
        EXPECT_EQ(e->atomic_weight.text, "83.800003");
        EXPECT_EQ(*e->atomic_weight.value, 83.800003);
        EXPECT_EQ(e->electronegativity->text, "0.0");
        EXPECT_EQ(e->oxidation_states, "");
        EXPECT_EQ(e->boiling_point->text, "120.85");
    }
    alembra::result<alembra::element> bh = alembra::find_element(107);
    ASSERT_TRUE(bh);
    EXPECT_EQ(bh->symbol, "Bh");
    EXPECT_FALSE(bh->electronegativity);
    EXPECT_FALSE(bh->boiling_point);
    EXPECT_EQ(alembra::all_elements().size(), 112u);
}

// A number's double is the nearest double to its printed text, whatever its
// kind: the weight of water is 18.01528, not the single float widened.
TEST(Api, EveryDoubleIsTheNearestToItsText) {
    const auto check = [](const alembra::number& n) {
        SCOPED_TRACE(n.text);
        std::string text = n.text;
        std::replace(text.begin(), text.end(), 'd', 'e');
        ASSERT_TRUE(n.value);
        if (text.find('/') == std::string::npos) {
            EXPECT_EQ(*n.value, std::stod(text));
        }
    };
    for (const alembra::element& e : alembra::all_elements()) {
        check(e.atomic_weight);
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
    EXPECT_EQ(*alembra::read_entry("0.5d0")->value, 0.5);
}

TEST(Api, NoElement) {
    const std::string huge(1 << 20, '7');
    const std::string_view designators[] = {
        "Xx", "", "Kr ", "1.5", "0", "113", "-1", std::string_view("K\0r", 3), huge, "\xff"};
    for (std::string_view d : designators) {
        SCOPED_TRACE(d.substr(0, 20));
        alembra::result<alembra::element> e = alembra::find_element(d);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error().code, errc::not_found);
    }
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
    EXPECT_EQ(glucose->read_length, 9u);
    EXPECT_TRUE(glucose->read_whole);
    EXPECT_FALSE(glucose->suggestion);

    alembra::result<alembra::formula> water = alembra::read_formula("H2O");
    ASSERT_TRUE(water);
    EXPECT_EQ(water->normalized, "H2");
    EXPECT_EQ(water->name, std::string("diatomic hydrogen"));
    EXPECT_EQ(water->read_length, 2u);
    EXPECT_FALSE(water->read_whole);
    EXPECT_EQ(water->suggestion, std::string("H2 O"));

    alembra::result<alembra::formula> spaced = alembra::read_formula("Ca (O H)2  ");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->read_length, 9u);
    EXPECT_TRUE(spaced->read_whole);
}

TEST(Api, NoFormula) {
    struct row {
        std::string_view text;
        errc code;
    };
    const row rows[] = {
        {"", errc::not_found},        {"2 H", errc::not_found},
        {"Xx2", errc::invalid_input}, {"H2.5", errc::invalid_input},
        {"(H2", errc::not_found},     {std::string_view("\0H", 2), errc::not_found},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        alembra::result<alembra::formula> f = alembra::read_formula(r.text);
        ASSERT_FALSE(f);
        EXPECT_EQ(f.error().code, r.code);
    }
}

TEST(Api, Amount) {
    alembra::result<alembra::amount> a = alembra::convert_amount("12 mg H2");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->moles->text, "0.005952735");
    EXPECT_EQ(a->grams->text, "3/250");
    EXPECT_DOUBLE_EQ(*a->grams->value, 0.012);
    EXPECT_EQ(a->liters->text, "0.1334575");
    EXPECT_EQ(a->formula, "H2");
    // A unit that is no base unit after its prefix: every quantity absent,
    // as the console shows NIL.
    alembra::result<alembra::amount> nil = alembra::convert_amount("500 ml H2 O");
    ASSERT_TRUE(nil);
    EXPECT_FALSE(nil->moles);
    EXPECT_FALSE(nil->grams);
    EXPECT_FALSE(nil->liters);
    // An amount whose litres no single float holds has no answer, as at the
    // console.
    EXPECT_EQ(alembra::convert_amount("1" + std::string(400, '0') + " mol H2").error().code,
              errc::invalid_input);

    EXPECT_EQ(alembra::convert_amount("Kr").error().code, errc::not_found);
    EXPECT_EQ(alembra::convert_amount("12 xg H2").error().code, errc::invalid_input);
    EXPECT_EQ(alembra::convert_amount("12 g Xx").error().code, errc::invalid_input);
    EXPECT_EQ(alembra::convert_amount("1.2.3 g H2").error().code, errc::invalid_input);
}

TEST(Api, GasLaws) {
    using entries = std::vector<std::optional<std::string>>;
    alembra::result<alembra::gas_solution> p2 =
        alembra::solve_gas_law(alembra::gas_law::boyle, entries{"100", "2", std::nullopt, "4"});
    ASSERT_TRUE(p2);
    EXPECT_EQ(p2->key, "p2");
    EXPECT_EQ(p2->text, "Pressure 2: 50.0");
    EXPECT_EQ(p2->value.text, "50.0");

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
    EXPECT_EQ(
        alembra::solve_gas_law(alembra::gas_law::boyle, entries{"100", "2", "", "0"}).error().code,
        errc::no_solution);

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

bool same_number(const std::optional<alembra::number>& a, const std::optional<alembra::number>& b) {
    if (!a || !b) return !a && !b;
    return a->text == b->text && a->value == b->value;
}

// An answerer answers as answer_line does, line after line on the same
// storage, and the parts behind each answer are what the separate calls give
// for the line: no part of an earlier line is left over.
TEST(Api, AnswererAgreesWithTheSeparateCalls) {
    const std::string long_formula = [] {
        std::string f;
        for (int i = 0; i < 2000; ++i) f += "C H4 ";
        return f + "O";
    }();
    const std::string_view lines[] = {
        "12 mg H2", "Kr", "C6 H12 O6", "H2O",   "Bh",  "5 ml H2 O", long_formula,  "h2 o",
        "NaCl",     "",   "help",      "boyle", "4/2", "1 L O2",    "Ca (O H)2  ", "CuSO4"};
    alembra::answerer answers;
    for (std::string_view line : lines) {
        SCOPED_TRACE(line.substr(0, 20));
        const alembra::answer expected = alembra::answer_line(line);
        const alembra::answer_view got = answers.answer(line);
        EXPECT_EQ(got.kind, expected.kind);
        EXPECT_EQ(got.text, expected.text);
        const alembra::answerer::parts parts = answers.last_parts();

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
        } else {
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
        }
    }
    // A moved-from answerer starts afresh rather than failing.
    alembra::answerer moved = std::move(answers);
    EXPECT_EQ(moved.answer("Kr").kind, alembra::answer_kind::element);
    EXPECT_FALSE(answers.last_parts().element);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(answers.answer("Kr").kind, alembra::answer_kind::element);
}

TEST(Api, ReadEntry) {
    struct row {
        std::string_view text;
        std::optional<std::string_view> number;
    };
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
TEST(Api, ResultWithoutWhatIsAskedFor) {
    alembra::result<alembra::element> missing = alembra::find_element("Xx");
    EXPECT_EQ(missing.value().name, "");
    EXPECT_EQ(missing->symbol, "");
    alembra::result<alembra::element> found = alembra::find_element("Kr");
    EXPECT_EQ(found.error().message, "");
}

TEST(Api, SessionSurvivesAMove) {
    alembra::session a;
    a.start();
    alembra::session b = std::move(a);
    EXPECT_EQ(b.feed("36").substr(0, 7), "Krypton");
    // The moved-from session starts afresh rather than failing.
    EXPECT_EQ(a.feed("36").substr(0, 7), "Welcome");  // NOLINT(bugprone-use-after-move)
}

}  // namespace
}  // namespace alembra
