// Tests of the reader of formulas in the usual notation: the spelling and
// weight of textbook formulas and dump forms, and the strict errors.
#include "compounds/usual_notation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "compounds/compounds.hpp"
#include "numbers/number.hpp"

namespace alembra::usual_notation {

namespace {

// Checks the reader of usual notation, which turns typed text into either a spelling with a charge
// or one error. Accepted spellings go on to compounds::read_and_weigh, so the rows also prove that
// the console grammar understands what this reader writes. Rejected text is checked for its fault
// code, its position and its exact message. The last test tries nesting depth, count length and
// sheer size at their limits.
struct accepted {
    std::string_view typed;
    std::string_view spelling;  // as the console grammar reads it
    // Signed, and 0 when no charge is written. It is kept out of the spelling, so it does not
    // alter the weight: "Fe3+" weighs the same 55.847 as "Fe++".
    std::int64_t charge;
    std::string_view weight;  // the console's weight of the spelling
};

// Salts, acids, hydrates, coordination compounds, organics written condensed,
// ions in each way of writing a charge, and the forms of the bulk dumps.
TEST(UsualNotation, TextbookFormulasAndDumpForms) {
    // A digit before a sign can be a count or a charge. After a lone element it belongs to the
    // charge, so "O2-" is O with -2; in "HCO3-" it stays a count and the charge is -1. A caret,
    // parentheses or a closing bracket settles it: "SO4^2-", "SO4(2-)" and "[PtCl4]2-" all give
    // -2. A sign before the digit works too, as in "C6H5O7-3". The part after a hydrate dot
    // becomes a group with its leading number as the count, so "5H2O" is spelled "(H2 O)5". Square
    // and curly brackets are spelled as parentheses.
    const accepted rows[] = {
        {"H2O", "H2 O", 0, "18.01528"},
        {"NaCl", "Na Cl", 0, "58.442474"},
        {"CO2", "C O2", 0, "44.0098"},
        {"C6H12O6", "C6 H12 O6", 0, "180.15768"},
        {"Ca(OH)2", "Ca (O H)2", 0, "74.092682"},
        {"H2SO4", "H2 S O4", 0, "98.079483"},
        {"NH3", "N H3", 0, "17.030519"},
        {"CH3COOH", "C H3 C O O H", 0, "60.052559"},
        {"KMnO4", "K Mn O4", 0, "158.03391"},
        {"CuSO4·5H2O", "Cu S O4 (H2 O)5", 0, "249.686"},
        {"HCl", "H Cl", 0, "36.46064"},
        {"NaOH", "Na O H", 0, "39.997108"},
        {"CaCO3", "Ca C O3", 0, "100.0872"},
        {"C2H5OH", "C2 H5 O H", 0, "46.069038"},
        {"CO", "C O", 0, "28.010399"},
        {"NO", "N O", 0, "30.0061"},
        {"NO2", "N O2", 0, "46.005501"},
        {"HF", "H F", 0, "20.00634"},
        {"CS2", "C S2", 0, "76.143005"},
        {"CF4", "C F4", 0, "88.004601"},
        {"HO", "H O", 0, "17.007339"},
        {"HNO3", "H N O3", 0, "63.01284"},
        {"KNO3", "K N O3", 0, "101.1032"},
        {"NaHCO3", "Na H C O3", 0, "84.006912"},
        {"H3PO4", "H3 P O4", 0, "97.995178"},
        {"Mg3(PO4)2", "Mg3 (P O4)2", 0, "262.85773"},
        {"Al2(SO4)3", "Al2 (S O4)3", 0, "342.15387"},
        {"(NH4)2SO4", "(N H4)2 S O4", 0, "132.14052"},
        {"K2Cr2O7", "K2 Cr2 O7", 0, "294.18439"},
        {"Fe2O3", "Fe2 O3", 0, "159.6922"},
        {"C12H22O11", "C12 H22 O11", 0, "342.30008"},
        {"Pb(NO3)2", "Pb (N O3)2", 0, "331.20978"},
        {"CH3(CH2)14COOH", "C H3 (C H2)14 C O O H", 0, "256.42889"},
        {"C6H5NO2", "C6 H5 N O2", 0, "123.1112"},
        {"Ni(CO)4", "Ni (C O)4", 0, "170.735"},
        {"K4[Fe(CN)6]", "K4 (Fe (C N)6)", 0, "368.34641"},
        {"[Cu(NH3)4]SO4", "(Cu (N H3)4) S O4", 0, "227.73167"},
        {"[Co(NH3)6]Cl3", "(Co (N H3)6) Cl3", 0, "267.47443"},
        {"{[Co(NH3)6]}Cl3", "((Co (N H3)6)) Cl3", 0, "267.47443"},
        {"Na2B4O7·10H2O", "Na2 B4 O7 (H2 O)10", 0, "381.37213"},
        {"Na2S2O3·5H2O", "Na2 S2 O3 (H2 O)5", 0, "248.18614"},
        {"MgSO4·7H2O", "Mg S O4 (H2 O)7", 0, "246.47556"},
        {"CoCl2·6H2O", "Co Cl2 (H2 O)6", 0, "237.93028"},
        {"KAl(SO4)2·12H2O", "K Al (S O4)2 (H2 O)12", 0, "474.39038"},
        {"Na2CO3•10H2O", "Na2 C O3 (H2 O)10", 0, "286.14154"},
        {"Na2CO3⋅10H2O", "Na2 C O3 (H2 O)10", 0, "286.14154"},
        {"CuSO4.5H2O", "Cu S O4 (H2 O)5", 0, "249.686"},
        {"CuSO4*5H2O", "Cu S O4 (H2 O)5", 0, "249.686"},
        {"CaSO4 · 2H2O", "Ca S O4 (H2 O)2", 0, "172.17216"},
        {"Fe3+", "Fe", 3, "55.847"},
        {"Fe+3", "Fe", 3, "55.847"},
        {"Ca2+", "Ca", 2, "40.077999"},
        {"O2-", "O", -2, "15.9994"},
        {"H+", "H", 1, "1.0079401"},
        {"Cl-", "Cl", -1, "35.452702"},
        {"Fe++", "Fe", 2, "55.847"},
        {"SO4--", "S O4", -2, "96.063599"},
        {"N3−", "N", -3, "14.0067"},
        {"Fe(3+)", "Fe", 3, "55.847"},
        {"SO4^2-", "S O4", -2, "96.063599"},
        {"SO4(2-)", "S O4", -2, "96.063599"},
        {"Cr2O7^2-", "Cr2 O7", -2, "215.98779"},
        {"[Fe(CN)6]3-", "(Fe (C N)6)", -3, "211.9532"},
        {"[PtCl4]2-", "(Pt Cl4)", -2, "336.89081"},
        {"[Ag(NH3)2]+", "(Ag (N H3)2)", 1, "141.92903"},
        {"NH4+", "N H4", 1, "18.03846"},
        {"MnO4-", "Mn O4", -1, "118.9356"},
        {"HCO3-", "H C O3", -1, "61.017139"},
        {"C22H22N5O2-", "C22 H22 N5 O2", -1, "388.44901"},
        {"C6H5O7-3", "C6 H5 O7", -3, "189.1015"},
        {"C6H5O7(3-)", "C6 H5 O7", -3, "189.1015"},
        {"C4H10N+", "C4 H10 N", 1, "72.130096"},
        {"Fe(CN)6^4-", "Fe (C N)6", -4, "211.9532"},
        {"H₂O", "H2 O", 0, "18.01528"},
        {"CH₃COOH", "C H3 C O O H", 0, "60.052559"},
        {"SO₄²⁻", "S O4", -2, "96.063599"},
        {"NO3⁻", "N O3", -1, "62.004898"},
        {"Al³⁺", "Al", 3, "26.981541"},
        {"C34 H32 Fe N4 O4", "C34 H32 Fe N4 O4", 0, "616.49951"},
        {"O4 S -2", "O4 S", -2, "96.063599"},
        {"C H4", "C H4", 0, "16.042759"},
        {" H2O ", "H2 O", 0, "18.01528"},
        {"H2  O", "H2 O", 0, "18.01528"},
        {"Uub", "Uub", 0, "277.0"},
        {"C60", "C60", 0, "720.65997"},
    };
    for (const accepted& r : rows) {
        SCOPED_TRACE(r.typed);
        const outcome o = read(r.typed);
        // The message is evaluated only when the assertion fails, which is when the error is
        // expected to be set.
        ASSERT_TRUE(o.formula) << o.error->message;
        // An outcome holds a formula or an error, not both.
        EXPECT_FALSE(o.error);
        EXPECT_EQ(o.formula->spelling, r.spelling);
        EXPECT_EQ(o.formula->charge, r.charge);
        // The console grammar reads the spelling whole, and weighs it.
        std::string printed;
        // Receives how much of the spelling the console grammar read. Without comparing it to the
        // full size, a spelling read only in part could pass as a formula.
        std::size_t length = 0;
        const compounds::weighed_formula w =
            compounds::read_and_weigh(o.formula->spelling, printed, &length);
        ASSERT_EQ(w.found, compounds::reading::formula);
        EXPECT_EQ(length, r.spelling.size());
        // A formula can be found and still have no weight, so this is checked before the value is
        // used.
        ASSERT_TRUE(w.weight);
        // Compared as printed text, so the order of the items in the spelling counts as well,
        // since it can change the last digits of the sum.
        EXPECT_EQ(values::print_number(*w.weight), r.weight);
    }
}

// One faulty input and the complete error expected for it.
struct rejected {
    std::string_view typed;
    fault code;
    std::size_t offset;
    std::size_t length;
    // A view and not a C string, because one message contains a NUL byte.
    std::string_view message;
};

TEST(UsualNotation, StrictErrors) {
    // The position covers the smallest piece to blame: a whole count, a bracket, or the rest of
    // the text where reading stopped. For blank input it is the end, with length 0. A dot can join
    // a hydrate, as in "CuSO4.5H2O", but in "H2.5" no formula follows the number, so the error is
    // a count that is not whole. Long quotes are cut: the 36 bytes left after "H2O" are reported
    // in full by the length, while the message shows the first 24 and "...". The row with a NUL
    // needs explicit sizes, as a plain literal would end at that byte.
    const rejected rows[] = {
        {"", fault::no_formula, 0, 0, "no formula"},
        {"   ", fault::no_formula, 3, 0, "no formula"},
        {"+", fault::no_formula, 0, 1, "the charge '+' has no formula"},
        {"2-", fault::no_formula, 0, 2, "the charge '2-' has no formula"},
        {"(2-)", fault::no_formula, 0, 4, "the charge '(2-)' has no formula"},
        {"\u00B2\u207B", fault::no_formula, 0, 5, "the charge '\u00B2\u207B' has no formula"},
        {"Xx", fault::unknown_element, 0, 2, "no element 'Xx'"},
        {"H2Xx3", fault::unknown_element, 2, 2, "no element 'Xx'"},
        {"Nacl", fault::unknown_element, 0, 4, "no element 'Nacl'"},
        {"co2", fault::lower_case, 0, 2, "no element symbol starts with a small letter: 'co'"},
        {"H2o", fault::lower_case, 2, 1, "no element symbol starts with a small letter: 'o'"},
        {"NaCl xx", fault::lower_case, 5, 2, "no element symbol starts with a small letter: 'xx'"},
        {"(H2O", fault::unclosed_group, 0, 1, "'(' is never closed"},
        {"Ca3[PO4", fault::unclosed_group, 3, 1, "'[' is never closed"},
        {"H2O)", fault::unopened_group, 3, 1, "')' closes no group"},
        {"(H2O]", fault::unopened_group, 4, 1, "']' does not close '('"},
        {"()", fault::empty_group, 0, 2, "the group '()' is empty"},
        {"Na( )Cl", fault::empty_group, 2, 3, "the group '( )' is empty"},
        {"H0", fault::bad_count, 1, 1, "the count '0' is no positive whole number"},
        {"H01", fault::bad_count, 1, 2, "the count '01' is no positive whole number"},
        {"H\u2080", fault::bad_count, 1, 3, "the count '\u2080' is no positive whole number"},
        {"Fe0.95O", fault::bad_count, 2, 4, "the count '0.95' is no positive whole number"},
        {"H2.5", fault::bad_count, 1, 3, "the count '2.5' is no whole number"},
        {"CuSO4\u00B70H2O", fault::bad_count, 7, 1, "the count '0' is no positive whole number"},
        {"Fe3++", fault::bad_charge, 2, 3, "the charge '3++' is written twice over"},
        {"Fe+1234567", fault::bad_charge, 2, 8, "the charge '+1234567' is too large"},
        {"H2O#", fault::trailing_text, 3, 1, "'#' follows the formula"},
        {"H2O 5", fault::trailing_text, 4, 1, "'5' follows the formula"},
        {"H2O/2", fault::trailing_text, 3, 2, "'/2' follows the formula"},
        {"2H2O", fault::trailing_text, 0, 4, "'2H2O' is no formula"},
        {"H2\tO", fault::trailing_text, 2, 2, "'\tO' follows the formula"},
        {"(H#)", fault::trailing_text, 2, 2, "'#)' has no place in a formula"},
        {"CuSO4\u00B7", fault::trailing_text, 5, 2, "no formula after '\u00B7'"},
        {"SO4^2", fault::trailing_text, 3, 2, "'^2' follows the formula"},
        {"Fe3+ x", fault::trailing_text, 3, 3, "'+ x' follows the formula"},
        {"H2O#and more text than a message quotes", fault::trailing_text, 3, 36,
         "'#and more text than a me...' follows the formula"},
        {std::string_view("H\0O", 3), fault::trailing_text, 1, 2,
         std::string_view("'\0O' follows the formula", 24)},
        {"H\xFF", fault::trailing_text, 1, 1, "'\xFF' follows the formula"},
        {"\xCC\x81H", fault::trailing_text, 0, 3, "'\xCC\x81H' is no formula"},
    };
    for (const rejected& r : rows) {
        SCOPED_TRACE(r.typed);
        const outcome o = read(r.typed);
        // If the text is wrongly accepted, the failure shows the spelling it was given.
        ASSERT_TRUE(o.error) << o.formula->spelling;
        EXPECT_FALSE(o.formula);
        EXPECT_EQ(o.error->code, r.code);
        EXPECT_EQ(o.error->offset, r.offset);
        EXPECT_EQ(o.error->length, r.length);
        EXPECT_EQ(o.error->message, r.message);
    }
}

// Limits: groups nested as deep as the console grammar reads and one deeper,
// a count of a million digits and one more, a line of megabytes.
TEST(UsualNotation, Limits) {
    // The deepest nesting accepted; the test below shows that one more level is refused.
    const std::size_t deepest = 999;
    const std::string nested = std::string(deepest, '(') + "H" + std::string(deepest, ')');
    // The hydrate part stands beside the nested groups and not inside them, so it must not use up
    // a level.
    const outcome deep = read(nested + "\u00B7H2O");
    ASSERT_TRUE(deep.formula);
    std::string printed;
    // The console grammar has to accept the same depth, or this reader would hand out spellings
    // that cannot be read back.
    EXPECT_EQ(compounds::read_and_weigh(deep.formula->spelling, printed).found,
              compounds::reading::formula);

    const outcome deeper = read("(" + nested + ")");
    ASSERT_TRUE(deeper.error);
    EXPECT_EQ(deeper.error->code, fault::too_deep);
    // Offsets start at 0, so 999 is the thousandth "(", the first one past the limit.
    EXPECT_EQ(deeper.error->offset, deepest);

    // Exactly the longest count allowed. Only acceptance is checked here, not a weight.
    const std::string digits(values::max_number_digits, '7');
    EXPECT_TRUE(read("H" + digits).formula);
    const outcome more = read("H" + digits + "7");
    ASSERT_TRUE(more.error);
    EXPECT_EQ(more.error->code, fault::bad_count);
    // The error covers the whole count, including the digit that went over the limit.
    EXPECT_EQ(more.error->length, values::max_number_digits + 1);

    // Repeating three letters and digits 500000 times gives 1.5 million bytes of input without a
    // single space.
    std::string long_formula;
    for (int i = 0; i < 500000; ++i) long_formula += "CH2";
    const outcome polymer = read(long_formula);
    ASSERT_TRUE(polymer.formula);
    // Each "CH2" turns into "C H2" and a separating space, 5 bytes for 3, and the last one has no
    // space after it: 500000 * 5 - 1 = 2499999.
    EXPECT_EQ(polymer.formula->spelling.size(), long_formula.size() / 3 * 5 - 1);
}

}  // namespace

}  // namespace alembra::usual_notation
