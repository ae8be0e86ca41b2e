// Tests of the element record, the element table and its look-ups.
#include "elements/elements.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/number.hpp"
#include "support/error.hpp"
#include "tests/support/numbers.hpp"

namespace alembra {

namespace {

using elements::element;
using values::Number;

using test_support::single;

// Folds the ASCII letters and leaves other bytes alone, whatever the locale. The contents test
// uses it so that two symbols or names differing only in letter case count as duplicates.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The name of a look-up's result, or "(none)".
std::string name_or_none(const element* e) { return e ? e->name() : "(none)"; }

// The look-ups of the built-in table.
class ElementTable : public ::testing::Test {};

// A test that defines its own records, in a table of its own.
class CustomTable : public ::testing::Test {
   protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with an empty table
    // and its definitions reach neither the other tests nor the built-in table.
    elements::element_table table;
};

TEST_F(ElementTable, SymbolAndNameLookUps) {
    // The function pointer lets one list of cases cover the three look-ups, by symbol, by name and
    // by either.
    struct lookup_case {
        const element* (*lookup)(std::string_view);
        std::string_view text;
        std::string_view expected;  // "(none)" when nothing is found
    };
    // A match needs the whole text: letter case is ignored, but a space before or after, a further
    // letter or a cut-off name finds nothing. The symbol look-up refuses names and the name
    // look-up refuses symbols, while text_element takes both. The expected names are spelled as in
    // the table, so ununbium stays in lower case however it was asked for.
    const lookup_case cases[] = {
        {elements::symbol_element, "Kr", "Krypton"},
        {elements::symbol_element, "KR", "Krypton"},
        {elements::symbol_element, "kr", "Krypton"},
        {elements::symbol_element, "o", "Oxygen"},
        {elements::symbol_element, "O", "Oxygen"},
        {elements::symbol_element, "K", "Potassium"},
        {elements::symbol_element, "uUB", "ununbium"},
        {elements::symbol_element, " Kr", "(none)"},
        {elements::symbol_element, "Kr ", "(none)"},
        {elements::symbol_element, "Krx", "(none)"},
        {elements::symbol_element, "", "(none)"},
        {elements::symbol_element, "Krypton", "(none)"},
        {elements::name_element, "gold", "Gold"},
        {elements::name_element, "KRYPTON", "Krypton"},
        {elements::name_element, "Ununbium", "ununbium"},
        {elements::name_element, "Gol", "(none)"},
        {elements::name_element, "Au", "(none)"},
        {elements::name_element, "", "(none)"},
        {elements::text_element, "Pb", "Lead"},
        {elements::text_element, "lead", "Lead"},
        {elements::text_element, "Unobtainium", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(name_or_none(c.lookup(c.text)), c.expected);
    }
    EXPECT_EQ(elements::name_element("gold")->symbol(), "Au");
}

// The look-up by symbol, through its table indexed by the letters, finds
// what a search of the records in their order finds, for every text of one
// to three letters in both letter cases and a few that are no symbol.
TEST_F(ElementTable, SymbolLookUpAgreesWithASearchOfTheRecords) {
    // The slow reference for the comparison: it walks the records and compares symbols letter by
    // letter, without the index that symbol_element uses.
    auto searched = [](std::string_view text) {
        return elements::find_element_if([&](const elements::element& e) {
            const std::string_view symbol = e.symbol();
            // Equal lengths are checked first, which keeps the indexing of text in the loop below
            // within its bounds.
            if (symbol.size() != text.size()) return false;
            for (std::size_t i = 0; i < text.size(); ++i) {
                // The casts are needed because tolower is undefined for negative values other than
                // EOF, and the bytes of the non-ASCII text below are negative where char is
                // signed.
                if (std::tolower(static_cast<unsigned char>(symbol[i])) !=
                    std::tolower(static_cast<unsigned char>(text[i]))) {
                    return false;
                }
            }
            return true;
        });
    };
    // The characters @, [, ` and { stand directly before and after the ASCII ranges A to Z and a
    // to z, where an index computed from a letter would go wrong by one. The others try a digit,
    // spaces, a text of four letters and bytes outside ASCII.
    std::vector<std::string> texts = {"", "H2", "C ", " C", "@", "[", "`", "{", "Uuub", "\xc3\x89"};
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char a : letters) {
        texts.emplace_back(1, a);
        for (char b : letters) {
            texts.push_back({a, b});
            // Three-letter texts are built only when the first letter is u or U, or the second is
            // a lower-case x. That makes 154 of the 2704 pairs, each extended by 52 letters, or
            // 8008 texts instead of 140608.
            if (a == 'u' || a == 'U' || b == 'x') {
                for (char c : letters) texts.push_back({a, b, c});
            }
        }
    }
    std::size_t found = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const elements::element* e = elements::symbol_element(text);
        // Pointers are compared, so both ways must find the very same record, or both none.
        EXPECT_EQ(e, searched(text));
        if (e != nullptr) ++found;
    }
    // The symbols of one, two and three letters, each in every letter case.
    EXPECT_EQ(found, 14u * 2 + 95u * 4 + 3u * 8);
}

// The number is compared by value, whatever its kind: 12, 12.0 as a single float and 12.0 as a
// double float all find Magnesium. Values between whole numbers and those outside 1 to 112 find
// nothing and raise no error, even one too large for 64 bits.
TEST_F(ElementTable, AtomicNumberLookUpIsNumeric) {
    struct number_case {
        Number n;
        std::string_view expected;
    };
    const number_case cases[] = {
        {Number(12), "Magnesium"},
        {single(12.0f), "Magnesium"},
        {Number::double_float(12.0), "Magnesium"},
        {Number(1), "Hydrogen"},
        {Number(112), "ununbium"},
        {Number(0), "(none)"},
        {Number(113), "(none)"},
        {Number(-1), "(none)"},
        {single(12.5f), "(none)"},
        {Number::ratio(1, 2), "(none)"},
        {*Number::from_decimal("1000000000000000000000000000000"), "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(values::print_number(c.n));
        EXPECT_EQ(name_or_none(elements::atomic_number_element(c.n)), c.expected);
    }
}

// A designator may be a string, a name word, a number or a record. Without error_p a missing
// element is a null result, so get_element and find_element agree on all of these cases.
TEST_F(ElementTable, GetElementDispatch) {
    struct designator_case {
        std::string_view label;
        elements::designator d;
        std::string_view expected;
    };
    const element* krypton = elements::symbol_element("Kr");
    const designator_case cases[] = {
        {"string symbol", std::string("Kr"), "Krypton"},
        {"string name", std::string("Lead"), "Lead"},
        {"string name, any case", std::string("LEAD"), "Lead"},
        {"unknown string", std::string("Unobtainium"), "(none)"},
        {"name word as typed", elements::name_word{"pb"}, "Lead"},
        {"name word in capitals", elements::name_word{"PB"}, "Lead"},
        {"name word naming", elements::name_word{"KRYPTON"}, "Krypton"},
        {"integer", Number(82), "Lead"},
        {"integer 0", Number(0), "(none)"},
        {"integer 113", Number(113), "(none)"},
        {"integer -1", Number(-1), "(none)"},
        {"record", krypton, "Krypton"},
        {"null record", static_cast<const element*>(nullptr), "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(name_or_none(elements::get_element(c.d)), c.expected);
        EXPECT_EQ(name_or_none(elements::find_element(c.d)), c.expected);
    }
    // A record designates itself: the same pointer comes back, not a copy.
    EXPECT_EQ(elements::get_element(krypton), krypton);
}

// get_element is stricter than atomic_number_element, which finds Magnesium for 12.0: here a
// number must be an integer by kind, not just by value. The type_error comes with or without
// error_p, while find_element answers the same numbers with null.
TEST_F(ElementTable, GetElementRejectsNumbersThatAreNoIntegers) {
    const Number rejected[] = {single(12.0f), Number::double_float(82.0), Number::ratio(1, 2)};
    for (const Number& n : rejected) {
        SCOPED_TRACE(values::print_number(n));
        EXPECT_THROW(elements::get_element(n), values::type_error);
        EXPECT_THROW(elements::get_element(n, {.error_p = true}), values::type_error);
        EXPECT_EQ(elements::find_element(n), nullptr);  // no element, and no error
    }
}

TEST_F(ElementTable, GetElementWithErrorP) {
    struct error_case {
        elements::designator d;
        std::string_view message;
    };
    // The message shows the designator as it was given: a string in quotes with its inner quotes
    // escaped, a name word in capitals without quotes, a number in digits and a null record as
    // NIL.
    const error_case cases[] = {
        {std::string("Unobtainium"), "Element \"Unobtainium\" not found"},
        {std::string("Say \"hi\""), "Element \"Say \\\"hi\\\"\" not found"},
        {elements::name_word{"unobtainium"}, "Element UNOBTAINIUM not found"},
        {Number(113), "Element 113 not found"},
        {static_cast<const element*>(nullptr), "Element NIL not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            elements::get_element(c.d, {.error_p = true});
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "no error raised";
        } catch (const values::simple_error& e) {
            EXPECT_EQ(std::string_view(e.what()), c.message);
        }
    }
    // With error_p set, an element that is found is returned as usual.
    EXPECT_EQ(elements::get_element(std::string("Kr"), {.error_p = true})->name(), "Krypton");
}

TEST_F(ElementTable, NearestValueLookUps) {
    struct near_case {
        const element* (*lookup)(const Number&);
        Number target;
        std::string_view expected;
    };
    // The record whose value lies closest to the target wins, so a target beyond either end finds
    // the record at that end: 1/2 gives Hydrogen and 1000 gives ununbium. For 16 the closest
    // weight is Oxygen's 15.9994. On a tie the first record in table order is kept.
    const near_case cases[] = {
        {elements::atomic_weight_element, Number(16), "Oxygen"},
        {elements::atomic_weight_element, Number::ratio(1, 2), "Hydrogen"},
        {elements::atomic_weight_element, Number(1000), "ununbium"},
        {elements::electronegativity_element, single(4.0f), "Fluorine"},
        // ten elements share 1.3; the one defined last is searched first
        {elements::electronegativity_element, single(1.3f), "Thorium"},
        {elements::boiling_point_element, single(120.0f), "Krypton"},
        // an absent boiling point is no candidate, not a zero
        {elements::boiling_point_element, Number(0), "Helium"},
        {elements::boiling_point_element, Number::double_float(-5.0), "Helium"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " near " + values::print_number(c.target));
        EXPECT_EQ(name_or_none(c.lookup(c.target)), c.expected);
    }

    // Electronegativity 0.0 is a value: 0.1 finds one of the five noble gases.
    const std::set<std::string> zero_electronegativity = {"Helium", "Neon", "Argon", "Krypton",
                                                          "Radon"};
    // The five gases tie at a distance of 0.1, and the set accepts whichever is found. What counts
    // is that a stored zero takes part in the search, unlike an absent value.
    EXPECT_TRUE(zero_electronegativity.count(
        name_or_none(elements::electronegativity_element(single(0.1f)))));
}

TEST_F(ElementTable, NearestValueLeavesTheTableOrder) {
    // This has to be a copy. A reference to the table would compare it with itself at the end, and
    // a look-up that sorted the records in place would go unnoticed.
    const std::vector<const element*> before = elements::elements_table();
    elements::atomic_weight_element(Number(16));
    elements::boiling_point_element(single(120.0f));
    EXPECT_EQ(elements::elements_table(), before);
}

TEST_F(ElementTable, FindElementIfSearchesInTableOrder) {
    // The search stops at the first match from the front, where the latest definitions stand, so
    // the last one defined is found although 20 records have no oxidation states.
    const element* e =
        elements::find_element_if([](const element& x) { return x.oxidation_states().empty(); });
    EXPECT_EQ(name_or_none(e), "Xenon");  // the last row defined without oxidation states
    EXPECT_EQ(elements::find_element_if([](const element&) { return false; }), nullptr);
}

TEST_F(ElementTable, Contents) {
    const auto& table = elements::elements_table();
    // An assertion rather than an expectation, because front and back below need a table that is
    // not empty.
    ASSERT_EQ(table.size(), 112u);
    // New records go to the front, so the table runs in the reverse of the order of definition:
    // Actinium was defined first and Zirconium last.
    EXPECT_EQ(table.front()->name(), "Zirconium");
    EXPECT_EQ(table.back()->name(), "Actinium");

    // A set drops duplicates, so a size of 112 at the end proves that the symbols, the names and
    // the numbers are each distinct.
    std::set<std::string> symbols, names;
    std::set<std::int64_t> numbers;
    int absent_boiling = 0, absent_electronegativity = 0, no_oxidation_states = 0;
    for (const element* e : table) {
        SCOPED_TRACE(e->name());
        symbols.insert(lower(e->symbol()));
        names.insert(lower(e->name()));
        // Checked first because the next use reads the optional 64-bit value without asking
        // whether it is there.
        ASSERT_TRUE(e->atomic_number().is_integer());
        numbers.insert(*e->atomic_number().to_int64());
        EXPECT_EQ(e->atomic_weight().kind(), values::kind::single_float);
        if (e->boiling_point()) {
            EXPECT_EQ(e->boiling_point()->kind(), values::kind::single_float);
        } else {
            ++absent_boiling;
        }
        if (e->electronegativity()) {
            EXPECT_EQ(e->electronegativity()->kind(), values::kind::single_float);
        } else {
            ++absent_electronegativity;
        }
        if (e->oxidation_states().empty()) ++no_oxidation_states;
    }
    EXPECT_EQ(symbols.size(), 112u);
    EXPECT_EQ(names.size(), 112u);
    EXPECT_EQ(numbers.size(), 112u);
    // With 112 distinct integers, a smallest of 1 and a largest of 112 leave no gap: each atomic
    // number occurs exactly once.
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 112);
    EXPECT_EQ(absent_boiling, 18);
    EXPECT_EQ(absent_electronegativity, 10);
    EXPECT_EQ(no_oxidation_states, 20);
}

TEST_F(ElementTable, RecordsOfNote) {
    const element* actinium = elements::name_element("Actinium");
    // The assertion stops the test before a null pointer would be read; the other records below
    // are guarded the same way.
    ASSERT_NE(actinium, nullptr);
    EXPECT_TRUE(identical(actinium->atomic_weight(), single(227.0f)));
    EXPECT_TRUE(identical(*actinium->boiling_point(), single(3470.0f)));
    EXPECT_TRUE(identical(*actinium->electronegativity(), single(1.1f)));
    EXPECT_EQ(actinium->oxidation_states(), "3");
    EXPECT_EQ(actinium->symbol(), "Ac");
    EXPECT_TRUE(identical(actinium->atomic_number(), Number(89)));

    const element* argon = elements::name_element("Argon");
    ASSERT_NE(argon, nullptr);
    EXPECT_TRUE(identical(argon->atomic_weight(), single(39.948002f)));
    EXPECT_EQ(values::print_number(argon->atomic_weight()), "39.948002");
    EXPECT_EQ(argon->oxidation_states(), "");
    // Argon's electronegativity is present and 0.0, whereas Bohrium's below is absent. The two
    // must stay apart, since the nearest-value look-up treats them differently.
    EXPECT_TRUE(identical(*argon->electronegativity(), single(0.0f)));

    const element* bohrium = elements::name_element("Bohrium");
    ASSERT_NE(bohrium, nullptr);
    EXPECT_FALSE(bohrium->boiling_point().has_value());
    EXPECT_FALSE(bohrium->electronegativity().has_value());

    const element* berkelium = elements::name_element("Berkelium");
    ASSERT_NE(berkelium, nullptr);
    EXPECT_FALSE(berkelium->boiling_point().has_value());
    // Berkelium has an electronegativity but no boiling point, so each field can be absent
    // independently of the other.
    EXPECT_TRUE(identical(*berkelium->electronegativity(), single(1.3f)));
}

TEST_F(ElementTable, PrintedWeights) {
    struct weight_case {
        std::string_view name;
        std::string_view printed;
    };
    // The printed text is pinned as well as the value: a whole weight keeps its .0, as in 227.0,
    // and trailing zeros are dropped, as in 162.5.
    const weight_case cases[] = {
        {"Hydrogen", "1.0079401"}, {"Barium", "137.33"},  {"Dysprosium", "162.5"},
        {"Aluminum", "26.981541"}, {"Actinium", "227.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const element* e = elements::name_element(c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(values::print_number(e->atomic_weight()), c.printed);
    }
}

TEST(MakeElement, Defaults) {
    const element e = elements::make_element({});
    EXPECT_EQ(e.name(), "");
    EXPECT_TRUE(identical(e.atomic_weight(), Number::single_float(0.0f)));
    EXPECT_TRUE(identical(e.atomic_number(), Number(0)));
    EXPECT_EQ(e.oxidation_states(), "");
    // Fields left out are zeros that are present, not absent values, so reading through the
    // optional is valid here. Absence has to be asked for with nullopt, as the next test does.
    EXPECT_TRUE(identical(*e.boiling_point(), Number::single_float(0.0f)));
    EXPECT_EQ(e.symbol(), "");
    EXPECT_TRUE(identical(*e.electronegativity(), Number::single_float(0.0f)));
}

TEST(MakeElement, AcceptsEitherFloatKindAndAbsence) {
    elements::element_fields fields;
    fields.atomic_weight = Number::double_float(1.5);
    fields.atomic_number = Number(7);
    fields.boiling_point = std::nullopt;
    fields.electronegativity = Number::double_float(2.0);
    const element e = elements::make_element(fields);
    // A double float stays a double float; it is not narrowed to the single float that the
    // built-in table uses.
    EXPECT_TRUE(identical(e.atomic_weight(), Number::double_float(1.5)));
    EXPECT_FALSE(e.boiling_point().has_value());
}

// make_element takes floats for the weight, the boiling point and the electronegativity, and an
// integer for the atomic number; it converts nothing. When several fields are wrong the error
// names the later one, so a wrong weight together with a wrong number is reported as
// atomic_number.
TEST(MakeElement, WrongKindNamesTheLastWrongField) {
    using fields = elements::element_fields;
    struct wrong_case {
        std::string_view label;
        // A plain function pointer is enough because the lambdas in the cases capture nothing.
        void (*spoil)(fields&);
        std::string_view field;
    };
    const wrong_case cases[] = {
        {"integer weight", [](fields& f) { f.atomic_weight = Number(12); }, "atomic_weight"},
        {"ratio weight", [](fields& f) { f.atomic_weight = Number::ratio(1, 2); }, "atomic_weight"},
        {"float number", [](fields& f) { f.atomic_number = single(12.0f); }, "atomic_number"},
        {"integer boiling point", [](fields& f) { f.boiling_point = Number(120); },
         "boiling_point"},
        {"ratio electronegativity", [](fields& f) { f.electronegativity = Number::ratio(3, 2); },
         "electronegativity"},
        {"weight and electronegativity",
         [](fields& f) {
             f.atomic_weight = Number(1);
             f.electronegativity = Number(1);
         },
         "electronegativity"},
        {"weight and number",
         [](fields& f) {
             f.atomic_weight = Number(1);
             f.atomic_number = single(1.0f);
         },
         "atomic_number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from fresh defaults, which make_element accepts, so the fields that
        // spoil changes are the only wrong ones.
        fields f;
        c.spoil(f);
        try {
            elements::make_element(f);
            ADD_FAILURE() << "no error raised";
        } catch (const values::type_error& e) {
            const std::string message = e.what();
            // Only the words element and the field's name are looked for, which leaves the rest of
            // the message free to change.
            EXPECT_NE(message.find("element"), std::string::npos) << message;
            EXPECT_NE(message.find(c.field), std::string::npos) << message;
        }
    }
}

// Unlike make_element, defelement turns integers and ratios into single floats: a weight of 4
// becomes 4.0, a boiling point of 300 becomes 300.0 and 1/2 becomes 0.5. A double float keeps its
// kind, and nullopt stays absent.
TEST_F(CustomTable, DefelementConvertsToFloats) {
    table.defelement("Alpha", Number(4), 1, "", std::nullopt, "Al", Number::ratio(1, 2));
    table.defelement("Beta", Number::double_float(7.5), 2, "1", Number(300), "Be", std::nullopt);
    const element* alpha = table.name_element("Alpha");
    const element* beta = table.name_element("Beta");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    EXPECT_TRUE(identical(alpha->atomic_weight(), single(4.0f)));
    EXPECT_FALSE(alpha->boiling_point().has_value());
    EXPECT_TRUE(identical(*alpha->electronegativity(), single(0.5f)));
    EXPECT_TRUE(identical(beta->atomic_weight(), Number::double_float(7.5)));
    EXPECT_TRUE(identical(*beta->boiling_point(), single(300.0f)));
    EXPECT_FALSE(beta->electronegativity().has_value());
    // The atomic number is not converted, so 3.0 is refused although its value is whole.
    EXPECT_THROW(
        table.defelement("Gamma", Number(1), single(3.0f), "", std::nullopt, "G", std::nullopt),
        values::type_error);
    // The refused definition has added no record.
    EXPECT_EQ(table.records().size(), 2u);
}

// A second definition with the same symbol and number does not replace the first. Both records
// stay, the newer in front, and it wins by symbol, by number and when boiling points are equally
// near. The older one can still be reached by its own name.
TEST_F(CustomTable, LaterDefinitionsAreFoundFirst) {
    table.defelement("First", Number(1), 1, "", Number(10), "Xx", Number(1));
    table.defelement("Second", Number(2), 1, "", Number(10), "XX", Number(1));
    ASSERT_EQ(table.records().size(), 2u);
    EXPECT_EQ(table.records().front()->name(), "Second");
    EXPECT_EQ(name_or_none(table.symbol_element("xx")), "Second");
    EXPECT_EQ(name_or_none(table.atomic_number_element(Number(1))), "Second");
    EXPECT_EQ(name_or_none(table.atomic_number_element(single(1.0f))), "Second");
    EXPECT_EQ(name_or_none(table.boiling_point_element(Number(10))), "Second");  // tie
    EXPECT_EQ(name_or_none(table.name_element("FIRST")), "First");
}

// Nearest value, symbol and atomic number each answer null when there is no record to consider,
// without an error.
TEST_F(CustomTable, EmptyTableFindsNothing) {
    EXPECT_EQ(table.atomic_weight_element(Number(16)), nullptr);
    EXPECT_EQ(table.symbol_element("Kr"), nullptr);
    EXPECT_EQ(table.get_element(Number(36)), nullptr);
}

// A symbol that is not all letters leaves the fast look-up for the general
// index, which must find every symbol, letters or not.
TEST_F(CustomTable, SymbolsOtherThanLettersAreFound) {
    table.defelement("Letters", Number(1), 1, "", std::nullopt, "Ab", std::nullopt);
    table.defelement("Digit", Number(2), 2, "", std::nullopt, "X1", std::nullopt);
    // Letter case is ignored in this index too: x1 finds the symbol X1.
    EXPECT_EQ(name_or_none(table.symbol_element("x1")), "Digit");
    // The all-letter symbol must still be found after the digit symbol has joined the table.
    EXPECT_EQ(name_or_none(table.symbol_element("AB")), "Letters");
    EXPECT_EQ(table.symbol_element("X2"), nullptr);
}

TEST_F(CustomTable, NoValueForTheFieldFindsNothing) {
    table.defelement("Alpha", Number(4), 1, "", std::nullopt, "Al", std::nullopt);
    // The target is 0 on purpose: if an absent boiling point were read as zero, Alpha would match
    // exactly instead of being passed over.
    EXPECT_EQ(table.boiling_point_element(Number(0)), nullptr);
}

}  // namespace
}  // namespace alembra
