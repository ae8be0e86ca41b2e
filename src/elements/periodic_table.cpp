// The element table's rows. A value with a decimal point is the single float
// nearest to that decimal; one without is an integer, which defelement turns
// into the equal single float.
#include "elements/periodic_table.hpp"

#include <optional>

#include "elements/elements.hpp"
#include "numbers/number.hpp"

namespace alembra::periodic_table {

namespace {

// Makes a Number of the single-float kind. The f suffix on each argument rounds the decimal
// straight to single precision, so no double comes in between. Values written without sf reach
// defelement as integers instead.
values::Number sf(float value) { return values::Number::single_float(value); }

// Converts to an empty optional, which is not the same as 0: the nearest-value look-ups pass over
// an absent field, while a 0 is a value like any other and can be the nearest.
constexpr std::nullopt_t absent = std::nullopt;

}  // namespace

// Defines the elements one after another, and the order of the rows matters.
// element_table::defelement puts each record in front of the earlier ones, so the last row is
// searched first and a tie in a nearest-value look-up goes to the later row. No earlier call is
// remembered: each call defines all the rows again.
void initialize() {
    using elements::defelement;
    // name, weight, number, oxidation states, boiling point, symbol, electronegativity
    // clang-format off
    defelement("Actinium", 227, 89, "3", 3470, "Ac", sf(1.1f));
    // The whole numbers in these rows, up to the boiling point 5870, lie far below 2^24, so
    // turning them into single floats loses nothing: 2740 becomes exactly 2740.0.
    defelement("Aluminum", sf(26.981541f), 13, "3", 2740, "Al", sf(1.61f));
    defelement("Americium", 243, 95, "6, 5, 4, 3", 2880, "Am", sf(1.3f));
    // Antimony stands here by its name, though its symbol is Sb. The rows follow neither names nor
    // symbols strictly, so look for an existing row by its text before adding one.
    defelement("Antimony", sf(121.757f), 51, "+/-3, 5", 1860, "Sb", sf(2.05f));
    // Nine significant digits are enough to pin down one single float: 39.948002 and 39.948 round
    // to the same one, as do 87.449997 and 87.45. The electronegativity is a present 0, not an
    // absent value.
    defelement("Argon", sf(39.948002f), 18, "", sf(87.449997f), "Ar", 0);
    defelement("Arsenic", sf(74.9216f), 33, "+/-3, 5", 876, "As", sf(2.1800001f));
    defelement("Astatine", 210, 85, "+/-1, 3, 5, 7", 610, "At", sf(2.2f));
    defelement("Gold", sf(196.96651f), 79, "3, 1", 3130, "Au", sf(2.54f));
    defelement("Boron", sf(10.811f), 5, "3", 4275, "B", sf(2.04f));
    defelement("Barium", sf(137.33f), 56, "2", 2078, "Ba", sf(0.88999999f));
    defelement("Beryllium", sf(9.0121803f), 4, "2", 3243, "Be", sf(1.5700001f));
    // With both optional fields absent, this record can't be the answer to a boiling point or
    // electronegativity look-up, but it is still found by symbol, name, number and weight.
    defelement("Bohrium", 262, 107, "", absent, "Bh", absent);
    defelement("Bismuth", sf(208.98039f), 83, "3, 5", 1837, "Bi", sf(2.02f));
    defelement("Berkelium", 247, 97, "4, 3", absent, "Bk", sf(1.3f));
    defelement("Bromine", sf(79.903999f), 35, "+/-1, 5", sf(331.85001f), "Br", sf(2.96f));
    defelement("Carbon", sf(12.011f), 6, "+/-4, 2", 5100, "C", sf(2.55f));
    // The integer 1 must become a float before the record is built, since make_element refuses an
    // integer here; element_table::defelement does this through optional_float.
    defelement("Calcium", sf(40.077999f), 20, "2", 1757, "Ca", 1);
    defelement("Cadmium", sf(112.41f), 48, "2", 1040, "Cd", sf(1.6900001f));
    defelement("Cerium", sf(140.12f), 58, "3, 4", 3715, "Ce", sf(1.12f));
    defelement("Californium", 251, 98, "3", absent, "Cf", sf(1.3f));
    defelement("Chlorine", sf(35.452702f), 17, "+/-1, 3, 5, 7", sf(239.17999f), "Cl", sf(3.1600001f));
    // Berkelium has the weight 247 too. A weight look-up for 247 finds both at distance 0 and
    // returns Curium, the later row and so the first searched.
    defelement("Curium", 247, 96, "3", absent, "Cm", sf(1.3f));
    // Symbols are compared whole and without regard to case, so the text "CO" finds this record,
    // under the key 3 * 32 + 15 = 111, and not Carbon, whose key is 3.
    defelement("Cobalt", sf(58.933201f), 27, "2, 3", 3143, "Co", sf(1.88f));
    defelement("Chromium", sf(51.995998f), 24, "6, 3, 2", 2945, "Cr", sf(1.66f));
    defelement("Cesium", sf(132.9054f), 55, "1", 944, "Cs", sf(0.79000002f));
    defelement("Copper", sf(63.546001f), 29, "2, 1", 2840, "Cu", sf(1.9f));
    defelement("Dubnium", 262, 105, "", absent, "Db", absent);
    defelement("Dysprosium", sf(162.5f), 66, "3", 2840, "Dy", sf(1.22f));
    defelement("Erbium", sf(167.25999f), 68, "3", 3140, "Er", sf(1.24f));
    defelement("Einsteinium", 252, 99, "", absent, "Es", sf(1.3f));
    defelement("Europium", sf(151.965f), 63, "3, 2", 1800, "Eu", sf(1.2f));
    defelement("Fluorine", sf(18.9984f), 9, "-1", 85, "F", sf(3.98f));
    defelement("Iron", sf(55.847f), 26, "2, 3", 3023, "Fe", sf(1.83f));
    defelement("Fermium", 257, 100, "", absent, "Fm", sf(1.3f));
    defelement("Francium", 223, 87, "1", 950, "Fr", sf(0.69999999f));
    defelement("Gallium", sf(69.723f), 31, "3", 2478, "Ga", sf(1.8099999f));
    defelement("Gadolinium", sf(157.25f), 64, "3", 3545, "Gd", sf(1.2f));
    defelement("Germanium", sf(72.610001f), 32, "4", 3107, "Ge", sf(2.01f));
    defelement("Hydrogen", sf(1.0079401f), 1, "1", sf(20.280001f), "H", sf(2.0999999f));
    // The lowest boiling point of the rows, so a boiling point look-up for 0 returns Helium: the
    // nearest value wins however far away it is.
    defelement("Helium", sf(4.0026002f), 2, "", sf(4.2160001f), "He", 0);
    defelement("Hafnium", sf(178.49001f), 72, "4", 4875, "Hf", sf(1.3f));
    defelement("Mercury", sf(200.59f), 80, "2, 1", sf(629.88f), "Hg", 2);
    defelement("Holmium", sf(164.9303f), 67, "3", 2968, "Ho", sf(1.23f));
    defelement("Hassium", 265, 108, "", absent, "Hs", absent);
    defelement("Iodine", sf(126.9045f), 53, "+/-1, 5, 7", sf(457.5f), "I", sf(2.6600001f));
    defelement("Indium", sf(114.82f), 49, "3", 2350, "In", sf(1.78f));
    defelement("Iridium", sf(192.22f), 77, "2, 3, 4, 6", 4700, "Ir", sf(2.2f));
    defelement("Potassium", sf(39.098301f), 19, "1", 1033, "K", sf(0.81999999f));
    defelement("Krypton", sf(83.800003f), 36, "", sf(120.85f), "Kr", 0);
    defelement("Lanthanum", sf(138.9055f), 57, "3", 3737, "La", sf(1.1f));
    defelement("Lithium", sf(6.941f), 3, "1", 1615, "Li", sf(0.98000002f));
    // The last of three rows with the weight 262, after Bohrium and Dubnium, so a weight look-up
    // for 262 returns this one.
    defelement("Lawrencium", 262, 103, "", absent, "Lr", absent);
    defelement("Lutetium", sf(174.967f), 71, "3", 3668, "Lu", sf(1.27f));
    defelement("Mendelevium", 258, 101, "", absent, "Md", sf(1.3f));
    defelement("Magnesium", sf(24.305f), 12, "2", 1380, "Mg", sf(1.3099999f));
    defelement("Manganese", sf(54.938f), 25, "7, 6, 4, 2, 3", 2335, "Mn", sf(1.55f));
    defelement("Molybdenum", sf(95.940002f), 42, "6, 5, 4, 3, 2", 4912, "Mo", sf(2.1600001f));
    defelement("Meitnerium", 266, 109, "", absent, "Mt", absent);
    defelement("Nitrogen", sf(14.0067f), 7, "+/-3, 5, 4, 2", sf(77.344002f), "N", sf(3.04f));
    defelement("Sodium", sf(22.989771f), 11, "1", 1156, "Na", sf(0.93000001f));
    defelement("Niobium", sf(92.906403f), 41, "5, 3", 5015, "Nb", sf(1.6f));
    defelement("Neodymium", sf(144.24001f), 60, "3", 3347, "Nd", sf(1.14f));
    defelement("Neon", sf(20.179701f), 10, "", sf(27.1f), "Ne", 0);
    defelement("Nickel", sf(58.693401f), 28, "2, 3", 3005, "Ni", sf(1.91f));
    defelement("Nobelium", 259, 102, "", absent, "No", sf(1.3f));
    defelement("Neptunium", sf(237.0482f), 93, "6, 5, 4, 3", 4175, "Np", sf(1.36f));
    defelement("Oxygen", sf(15.9994f), 8, "-2", sf(90.188004f), "O", sf(3.4400001f));
    defelement("Osmium", sf(190.2f), 76, "2, 3, 4, 6, 8", 5300, "Os", sf(2.2f));
    defelement("Phosphorus", sf(30.973761f), 15, "+/-3, 5, 4", 553, "P", sf(2.1900001f));
    defelement("Protactinium", sf(231.0359f), 91, "5, 4", 4300, "Pa", sf(1.5f));
    defelement("Lead", sf(207.2f), 82, "4, 2", 2023, "Pb", sf(2.3299999f));
    defelement("Palladium", sf(106.42f), 46, "2, 4", 3240, "Pd", sf(2.2f));
    defelement("Promethium", 145, 61, "3", 3273, "Pm", sf(1.13f));
    defelement("Polonium", 209, 84, "4, 2", absent, "Po", 2);
    defelement("Praseodymium", sf(140.9077f), 59, "3, 4", 3785, "Pr", sf(1.13f));
    defelement("Platinum", sf(195.08f), 78, "2, 4", 4100, "Pt", sf(2.28f));
    defelement("Plutonium", 244, 94, "6, 5, 4, 3", 3505, "Pu", sf(1.28f));
    defelement("Radium", sf(226.02541f), 88, "2", 1413, "Ra", sf(0.88999999f));
    defelement("Rubidium", sf(85.467796f), 37, "1", 961, "Rb", sf(0.81999999f));
    // The highest boiling point of the rows: a look-up for 10000 ends here, at a distance of 4130.
    defelement("Rhenium", sf(186.207f), 75, "7, 6, 4, 2, -1", 5870, "Re", sf(1.9f));
    defelement("Rutherfordium", 261, 104, "", absent, "Rf", absent);
    defelement("Rhodium", sf(102.9055f), 45, "2, 3, 4", 3970, "Rh", sf(2.28f));
    // The last of five rows whose electronegativity is 0, after Argon, Helium, Krypton and Neon; a
    // look-up for 0 therefore returns Radon.
    defelement("Radon", 222, 86, "", sf(211.39999f), "Rn", 0);
    defelement("Ruthenium", sf(101.07f), 44, "2, 3, 4, 6, 8", 4425, "Ru", sf(2.2f));
    defelement("Sulfur", sf(32.066002f), 16, "+/-2, 4, 6", sf(717.82001f), "S", sf(2.5799999f));
    defelement("Silver", sf(107.868f), 47, "1", 2436, "Ag", sf(1.9299999f));
    defelement("Scandium", sf(44.955898f), 21, "3", 3109, "Sc", sf(1.36f));
    defelement("Selenium", sf(78.959999f), 34, "-2, 4, 6", 958, "Se", sf(2.55f));
    defelement("Seaborgium", 263, 106, "", absent, "Sg", absent);
    defelement("Silicon", sf(28.085501f), 14, "4", 2630, "Si", sf(1.9f));
    defelement("Samarium", sf(150.36f), 62, "3, 2", 2067, "Sm", sf(1.17f));
    defelement("Strontium", sf(87.620003f), 38, "2", 1655, "Sr", sf(0.94999999f));
    defelement("Tantalum", sf(180.94791f), 73, "5", 5730, "Ta", sf(1.5f));
    defelement("Terbium", sf(158.92529f), 65, "3, 4", 3500, "Tb", sf(1.1f));
    defelement("Technetium", 98, 43, "7", 4538, "Tc", sf(1.9f));
    defelement("Tellurium", sf(127.6f), 52, "-2, 4, 6", 1261, "Te", sf(2.0999999f));
    defelement("Thorium", sf(232.0381f), 90, "4", 5060, "Th", sf(1.3f));
    // The text "Tin" is tried as a symbol first. It has three letters, matches none of the
    // three-letter symbols, and is then found by name.
    defelement("Tin", sf(118.71f), 50, "4, 2", 2876, "Sn", sf(1.96f));
    defelement("Titanium", sf(47.880001f), 22, "4, 3", 3560, "Ti", sf(1.54f));
    defelement("Thallium", sf(204.383f), 81, "3, 1", 1746, "Tl", sf(2.04f));
    defelement("Thulium", sf(168.9342f), 69, "3, 2", 2223, "Tm", sf(1.25f));
    defelement("Uranium", sf(238.02901f), 92, "6, 5, 4, 3", 4407, "U", sf(1.38f));
    // letter_symbols refuses a symbol of three letters, so this one and the next two go into the
    // probed slots of symbol_slots. "Uub" packs to (21 * 32 + 21) * 32 + 2 = 22178.
    defelement("ununbium", 277, 112, "", absent, "Uub", absent);
    defelement("ununnilium", 269, 110, "", absent, "Uun", absent);
    defelement("unununium", 272, 111, "", absent, "Uuu", absent);
    defelement("Vanadium", sf(50.941502f), 23, "5, 4, 3, 2", 3650, "V", sf(1.63f));
    defelement("Tungsten", sf(183.85001f), 74, "6, 5, 4, 3, 2", 5825, "W", sf(2.3599999f));
    defelement("Xenon", sf(131.28999f), 54, "", sf(165.10001f), "Xe", sf(2.5999999f));
    defelement("Yttrium", sf(88.905899f), 39, "3", 3611, "Y", sf(1.22f));
    defelement("Ytterbium", sf(173.03999f), 70, "3, 2", 1469, "Yb", sf(1.1f));
    defelement("Zinc", sf(65.389999f), 30, "2", 1180, "Zn", sf(1.65f));
    // As the last row, this record heads the search order. A row added below it would take that
    // place and win ties against all the rows above.
    defelement("Zirconium", sf(91.223999f), 40, "4", 4682, "Zr", sf(1.33f));
    // clang-format on
}

}  // namespace alembra::periodic_table
