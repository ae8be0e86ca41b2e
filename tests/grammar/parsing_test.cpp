// Tests of the formula grammar: what it reads from well-formed and ill-formed
// text, the count errors, the nesting bound and the rule trace.
#include "grammar/parsing.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "numbers/number.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra {

namespace {

using compound_parsing::formula;
using compound_parsing::item;
using compound_parsing::item_kind;
using compound_parsing::parse_compound;
using compound_parsing::try_parse_compound;

// The parsed formula as a list: a name alone, (name count), ((inner) count).
// A name that is not a name word shows as "?".
std::string dump(const formula& f);

std::string dump_name(const item& i) {
    const auto* word = std::get_if<elements::name_word>(&i.element);
    return word != nullptr ? word->text : "?";
}

std::string dump_item(const item& i) {
    switch (i.kind) {
        case item_kind::element:
            return dump_name(i);
        case item_kind::element_pair:
            return "(" + dump_name(i) + " " + values::print_number(i.count) + ")";
        case item_kind::group_pair:
            return "(" + dump(i.group) + " " + values::print_number(i.count) + ")";
    }
    return "?";
}

std::string dump(const formula& f) {
    std::string out = "(";
    for (std::size_t k = 0; k < f.size(); ++k) {
        if (k > 0) out += ' ';
        out += dump_item(f[k]);
    }
    return out + ")";
}

struct parse_case {
    std::string_view input;
    std::string_view dump;
};

TEST(FormulaGrammar, ReadsItemsUpToWhereTheTextStopsFitting) {
    const parse_case cases[] = {
        {"C6 H12 O6", "((C 6) (H 12) (O 6))"},
        {"C H4", "(C (H 4))"},
        {"H2 O", "((H 2) O)"},
        {"Na Cl", "(Na Cl)"},
        // Letters run together make one name, case kept.
        {"CO", "(CO)"},
        {"C O", "(C O)"},
        {"co", "(co)"},
        {"carbon2 oxygen", "((carbon 2) oxygen)"},
        // After a count only a space leads to the next item.
        {"H2O", "((H 2))"},
        {"C6H12O6", "((C 6))"},
        {"H 2", "(H)"},
        {"H2 O xyz", "((H 2) O xyz)"},
        {"", "()"},
        {" H2", "()"},
        {"2 H", "()"},
        {"C-2", "()"},
        {"Na+ Cl-", "()"},
        {"C\tH4", "()"},
        {"C  H4", "(C (H 4))"},
        {"C H4 ", "(C (H 4))"},
        // Counts: exact integers of any size; 1 gives the element alone.
        {"H0", "((H 0))"},
        {"H01", "(H)"},
        {"H1", "(H)"},
        {"O1", "(O)"},
        {"H007", "((H 7))"},
        {"H99999999999999999999", "((H 99999999999999999999))"},
        // Groups always keep their count.
        {"(O H)2", "(((O H) 2))"},
        {"(O H)", "(((O H) 1))"},
        {"(O H)1", "(((O H) 1))"},
        {"Ca (O H)2", "(Ca ((O H) 2))"},
        {"Mg3 (P O4)2", "((Mg 3) ((P (O 4)) 2))"},
        {"(O H)2 H2", "(((O H) 2) (H 2))"},
        {"((C H3)2 O)2", "(((((C (H 3)) 2) O) 2))"},
        {"((O H))", "(((((O H) 1)) 1))"},
        {"(O H )2", "(((O H) 2))"},
        {"( O H)2", "()"},
        {"()", "()"},
        {"(O H", "()"},
        {"C (O H", "(C)"},
        {"Ca3(P O4)2", "((Ca 3))"},
        {"(O H)C", "()"},
        // Letters taken before a failed count stay collected and begin the
        // first name inside the group that follows them.
        {"Ca(O H)2", "(((CaO H) 2))"},
        {"Na(Cl)", "(((NaCl) 1))"},
    };
    for (const parse_case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(dump(parse_compound(c.input)), c.dump);
    }
}

TEST(FormulaGrammar, CountsHoldExactIntegers) {
    const formula f = parse_compound("H99999999999999999999 O7");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].count.kind(), values::kind::integer);
    EXPECT_TRUE(f[0].count == *values::Number::from_decimal("99999999999999999999"));
    EXPECT_EQ(f[1].count.kind(), values::kind::integer);
}

TEST(FormulaGrammar, CountThatIsNoWholeNumberRaises) {
    for (std::string_view input :
         {"H2.5", "H1/2", "H.", "(O H)2.5", "C H4 O2/3", "(O H)/", "((O H)2.5 C)2", "C (H2.5"}) {
        SCOPED_TRACE(input);
        EXPECT_THROW(parse_compound(input), values::reader_error);
        EXPECT_EQ(try_parse_compound(input), std::nullopt);  // the same, without the error
    }
    try {
        parse_compound("C H2.5 O7.1");
        FAIL() << "no error";
    } catch (const values::reader_error& e) {
        EXPECT_STREQ(e.what(), "The count \"2.5\" is not a whole number");  // the first bad count
    }
    EXPECT_EQ(dump(*try_parse_compound("C (O H)2")), "(C ((O H) 2))");
}

struct stretch_case {
    std::string_view input;
    std::size_t index;
    std::size_t end;
    std::string_view dump;
};

// A count is closed by a space, ")" or the end of the whole text, never by
// the end of the stretch being read.
TEST(FormulaGrammar, ReadsOnlyTheGivenStretch) {
    const stretch_case cases[] = {
        {"xx C H4", 3, std::string_view::npos, "(C (H 4))"},
        {"C H4", 0, 4, "(C (H 4))"},
        {"C H4", 0, 1, "()"},
        {"C H4", 0, 3, "(C)"},
        {"C2 H4", 0, 2, "((C 2))"},
        {"C H4", 4, 4, "()"},
    };
    for (const stretch_case& c : cases) {
        SCOPED_TRACE(c.input);
        SCOPED_TRACE(c.end);
        EXPECT_EQ(dump(parse_compound(c.input, c.index, c.end)), c.dump);
    }
}

std::string nested(std::size_t depth) {
    return std::string(depth, '(') + "H" + std::string(depth, ')');
}

TEST(FormulaGrammar, NestingIsBounded) {
    const formula deepest = parse_compound(nested(compound_parsing::max_group_depth));
    std::size_t depth = 0;
    for (const formula* f = &deepest; f->size() == 1 && (*f)[0].kind == item_kind::group_pair;
         f = &(*f)[0].group) {
        ++depth;
    }
    EXPECT_EQ(depth, compound_parsing::max_group_depth);

    EXPECT_THROW(parse_compound(nested(compound_parsing::max_group_depth + 1)),
                 values::simple_error);
    EXPECT_THROW(parse_compound(std::string(100000, '(')), values::simple_error);
}

TEST(ElementItem, CountTextOfOneGivesTheNameAlone) {
    struct item_case {
        std::string_view count;
        std::string_view dump;
    };
    const item_case cases[] = {
        {"1", "H"},
        {"01", "H"},
        {"2", "(H 2)"},
        {" 2 ", "(H 2)"},
        {"+3", "(H 3)"},
        {"-1", "(H -1)"},
        {"\t1\n", "H"},
        {"0", "(H 0)"},
        {"123456789012345678901234567890", "(H 123456789012345678901234567890)"},
    };
    for (const item_case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(dump_item(compound_parsing::strings_to_element_list("H", c.count)), c.dump);
    }
    for (std::string_view bad : {"", " ", "+", "1.5", "1/2", "1 2", "x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(compound_parsing::strings_to_element_list("H", bad), values::reader_error);
    }
}

TEST(ElementItem, EndOfStringIsTheWholeText) {
    EXPECT_FALSE(compound_parsing::end_of_string_p("C H4", 3));
    EXPECT_TRUE(compound_parsing::end_of_string_p("C H4", 4));
    EXPECT_TRUE(compound_parsing::end_of_string_p("C H4", 5));
    EXPECT_TRUE(compound_parsing::end_of_string_p("", 0));
}

// Captures what the grammar writes to trace channel while it parses.
class GrammarTrace : public ::testing::Test {
   protected:
    void SetUp() override {
        values::trace_output().put('\n');  // start on a fresh line
        values::trace_output().buffer().clear();
    }
    void TearDown() override {
        compound_parsing::meta_debug = false;
        values::trace_output().put('\n');
        values::trace_output().buffer().clear();
    }
    static std::string written() { return values::trace_output().buffer(); }
};

TEST_F(GrammarTrace, OneLinePerRuleCall) {
    compound_parsing::meta_debug = true;
    EXPECT_EQ(dump(parse_compound("C H4")), "(C (H 4))");
    EXPECT_EQ(written(),
              "MAIN : \"C H4\"\n"
              "ELEMENT-SYMBOL : \"C H4\"\n"
              "NUMBER : \" H4\"\n"
              "WHITESPACE : \" H4\"\n"
              "ELEMENT-SYMBOL : \"H4\"\n"
              "NUMBER : \"4\"\n"
              "WHITESPACE : \"\"");
}

TEST_F(GrammarTrace, GroupsAndFailedAttemptsAreTraced) {
    compound_parsing::meta_debug = true;
    EXPECT_EQ(dump(parse_compound("(O)x")), "()");
    EXPECT_EQ(written(),
              "MAIN : \"(O)x\"\n"
              "ELEMENT-SYMBOL : \"(O)x\"\n"
              "SUBCOMPOUND : \"(O)x\"\n"
              "MAIN : \"O)x\"\n"
              "ELEMENT-SYMBOL : \"O)x\"\n"
              "NUMBER : \")x\"\n"
              "WHITESPACE : \")x\"\n"
              "NUMBER : \"x\"");
}

TEST_F(GrammarTrace, SilentWhenTheSwitchIsOff) {
    compound_parsing::meta_debug = false;
    parse_compound("Ca (O H)2 xyz 2");
    EXPECT_EQ(written(), "");
}

// What a reading of a formula reports, as a compact dump: "E(name count)",
// "O" and "C(count)" for a group opened and closed, "D" for one dropped, then
// what read_formula returned, how far it read, or the error it raised.
class report_dump final : public compound_parsing::formula_reader {
   public:
    void element(std::string_view name, const values::Number& count) override {
        text += "E(" + std::string(name) + " " + values::print_number(count) + ")";
    }
    void open_group() override { text += "O"; }
    void close_group(const values::Number& count) override {
        text += "C(" + values::print_number(count) + ")";
    }
    void drop_group() override { text += "D"; }
    std::string text;
};

template <class Read>
std::string reading(std::string_view line, Read read) {
    report_dump d;
    std::size_t end = 12345;
    try {
        const bool whole_counts = read(line, d, &end);
        return d.text + (whole_counts ? " ok " : " bad count ") + std::to_string(end);
    } catch (const values::error&) {
        return d.text + " error";
    }
}

// The one pass that reads the common formulas reports what the rules report,
// on formulas made of the pieces that matter to it (names, counts of every
// length, groups, spaces) and on the same texts with a byte changed.
TEST(FormulaGrammar, OnePassAgreesWithTheGrammar) {
    const std::string_view pieces[] = {
        "H",
        "He",
        "C",
        "O",
        "Na",
        "Cl",
        "xyz",
        "co",
        "2",
        "12",
        "0",
        "01",
        "1",
        "123456789012345678",
        "1234567890123456789",
        "2.5",
        "1/2",
        " ",
        " ",
        "  ",
        "(",
        ")",
        "(",
        ")",
        "\t",
        "-",
        "+",
        "\xc3\xa9",
        "",
    };
    const char bytes[] = {' ', '(', ')', '2', 'H', '.', '/', '\t', '\0', 'a'};
    std::mt19937 random(20261224);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Mostly well-formed: items apart by spaces, some of them groups.
    auto simple = [&](auto& self, int depth) -> std::string {
        std::string f;
        const std::size_t items = 1 + pick(4);
        for (std::size_t i = 0; i < items; ++i) {
            if (i > 0) f += pick(5) == 0 ? "  " : " ";
            if (depth < 3 && pick(4) == 0) {
                f += "(" + self(self, depth + 1) + (pick(6) == 0 ? " )" : ")");
            } else {
                f += pieces[pick(7)];
            }
            if (pick(2) == 0) f += pieces[8 + pick(7)];
        }
        return f;
    };
    for (int n = 0; n < 200000; ++n) {
        std::string line;
        switch (n % 3) {
            case 0:
                line = simple(simple, 0);
                break;
            case 1:
                line = simple(simple, 0);
                line[pick(line.size())] = bytes[pick(sizeof bytes)];
                break;
            default:
                for (std::size_t k = pick(8); k > 0; --k) line += pieces[pick(std::size(pieces))];
        }
        if (pick(8) == 0) line += " ";
        SCOPED_TRACE(line);
        ASSERT_EQ(
            reading(line, [](std::string_view t, compound_parsing::formula_reader& r,
                             std::size_t* e) { return compound_parsing::read_formula(t, r, e); }),
            reading(line,
                    [](std::string_view t, compound_parsing::formula_reader& r, std::size_t* e) {
                        return compound_parsing::read_formula_by_grammar(t, r, e);
                    }));
    }
    // Deeper than the bound: the pass leaves it to the rules, which raise.
    const std::string deep = std::string(1001, '(') + "H" + std::string(1001, ')');
    EXPECT_EQ(reading(deep, [](std::string_view t, compound_parsing::formula_reader& r,
                               std::size_t* e) { return compound_parsing::read_formula(t, r, e); }),
              "" + std::string(1000, 'O') + " error");
}

}  // namespace
}  // namespace alembra
