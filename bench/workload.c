/* Writes the benchmark inputs to standard output: the mixed workload of every
 * kind of line the calculator answers, the formula-weight workload, and the
 * pathological single lines. The same arguments always give the same bytes. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* splitmix64: small, fast and the same on every platform. */
static uint64_t rng_state = 0x416c656d62726121ULL;

static uint64_t next_random(void) {
    uint64_t z = (rng_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

/* A number in [0, n). */
static unsigned below(unsigned n) { return (unsigned)(next_random() % n); }

/* Percent chance. */
static int chance(unsigned percent) { return below(100) < percent; }

/* The element table by atomic number (row i is number i + 1). */
static const char* const elements[][2] = {
    {"H", "Hydrogen"},     {"He", "Helium"},      {"Li", "Lithium"},      {"Be", "Beryllium"},
    {"B", "Boron"},        {"C", "Carbon"},       {"N", "Nitrogen"},      {"O", "Oxygen"},
    {"F", "Fluorine"},     {"Ne", "Neon"},        {"Na", "Sodium"},       {"Mg", "Magnesium"},
    {"Al", "Aluminum"},    {"Si", "Silicon"},     {"P", "Phosphorus"},    {"S", "Sulfur"},
    {"Cl", "Chlorine"},    {"Ar", "Argon"},       {"K", "Potassium"},     {"Ca", "Calcium"},
    {"Sc", "Scandium"},    {"Ti", "Titanium"},    {"V", "Vanadium"},      {"Cr", "Chromium"},
    {"Mn", "Manganese"},   {"Fe", "Iron"},        {"Co", "Cobalt"},       {"Ni", "Nickel"},
    {"Cu", "Copper"},      {"Zn", "Zinc"},        {"Ga", "Gallium"},      {"Ge", "Germanium"},
    {"As", "Arsenic"},     {"Se", "Selenium"},    {"Br", "Bromine"},      {"Kr", "Krypton"},
    {"Rb", "Rubidium"},    {"Sr", "Strontium"},   {"Y", "Yttrium"},       {"Zr", "Zirconium"},
    {"Nb", "Niobium"},     {"Mo", "Molybdenum"},  {"Tc", "Technetium"},   {"Ru", "Ruthenium"},
    {"Rh", "Rhodium"},     {"Pd", "Palladium"},   {"Ag", "Silver"},       {"Cd", "Cadmium"},
    {"In", "Indium"},      {"Sn", "Tin"},         {"Sb", "Antimony"},     {"Te", "Tellurium"},
    {"I", "Iodine"},       {"Xe", "Xenon"},       {"Cs", "Cesium"},       {"Ba", "Barium"},
    {"La", "Lanthanum"},   {"Ce", "Cerium"},      {"Pr", "Praseodymium"}, {"Nd", "Neodymium"},
    {"Pm", "Promethium"},  {"Sm", "Samarium"},    {"Eu", "Europium"},     {"Gd", "Gadolinium"},
    {"Tb", "Terbium"},     {"Dy", "Dysprosium"},  {"Ho", "Holmium"},      {"Er", "Erbium"},
    {"Tm", "Thulium"},     {"Yb", "Ytterbium"},   {"Lu", "Lutetium"},     {"Hf", "Hafnium"},
    {"Ta", "Tantalum"},    {"W", "Tungsten"},     {"Re", "Rhenium"},      {"Os", "Osmium"},
    {"Ir", "Iridium"},     {"Pt", "Platinum"},    {"Au", "Gold"},         {"Hg", "Mercury"},
    {"Tl", "Thallium"},    {"Pb", "Lead"},        {"Bi", "Bismuth"},      {"Po", "Polonium"},
    {"At", "Astatine"},    {"Rn", "Radon"},       {"Fr", "Francium"},     {"Ra", "Radium"},
    {"Ac", "Actinium"},    {"Th", "Thorium"},     {"Pa", "Protactinium"}, {"U", "Uranium"},
    {"Np", "Neptunium"},   {"Pu", "Plutonium"},   {"Am", "Americium"},    {"Cm", "Curium"},
    {"Bk", "Berkelium"},   {"Cf", "Californium"}, {"Es", "Einsteinium"},  {"Fm", "Fermium"},
    {"Md", "Mendelevium"}, {"No", "Nobelium"},    {"Lr", "Lawrencium"},   {"Rf", "Rutherfordium"},
    {"Db", "Dubnium"},     {"Sg", "Seaborgium"},  {"Bh", "Bohrium"},      {"Hs", "Hassium"},
    {"Mt", "Meitnerium"},  {"Uun", "ununnilium"}, {"Uuu", "unununium"},   {"Uub", "ununbium"},
};
enum { element_count = sizeof elements / sizeof elements[0] };

/* Elements that real formulas are mostly made of. */
static const char* const common_symbols[] = {
    "H",  "C",  "N",  "O",  "F",  "Na", "Mg", "Al", "Si", "P",  "S", "Cl", "K",  "Ca", "Ti",
    "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Br", "Ag", "Sn", "I", "Ba", "Pb", "U",
};
enum { common_count = sizeof common_symbols / sizeof common_symbols[0] };

/* The formulas that have compound notes. */
static const char* const noted_formulas[] = {
    "Na Cl",  "C6 H12 O6", "H2 S O4", "H2 O",    "H2",     "O2",     "C O2",
    "C O",    "C H4",      "C2 H6",   "C3 H8",   "C4 H10", "C5 H12", "C6 H14",
    "C7 H16", "C8 H18",    "C9 H20",  "C10 H22", "C O3",   "H C O3", "N O3",
    "P O4",   "S O4",      "S O3",    "N H4",    "O H",    "C N",    "C5 H5 N H",
};
enum { noted_count = sizeof noted_formulas / sizeof noted_formulas[0] };

/* Formulas with groups, nested ones among them. */
static const char* const grouped_formulas[] = {
    "Ca (O H)2",    "Mg3 (P O4)2",       "(N H4)2 S O4", "Al2 (S O4)3",    "Fe (N O3)3",
    "((C H3)2 O)2", "Cu (N H3)4 (O H)2", "(O H)2 H2",    "K4 (Fe (C N)6)", "Ca3 (P O4)2",
};
enum { grouped_count = sizeof grouped_formulas / sizeof grouped_formulas[0] };

/* Every metric prefix, and the base units. */
static const char* const prefixes[] = {
    "y",  "z", "a", "f", "p", "n", "u", "m", "c", "d",
    "da", "h", "k", "M", "G", "T", "P", "E", "Z", "Y",
};
enum { prefix_count = sizeof prefixes / sizeof prefixes[0] };

static const char* const base_units[] = {"g", "mol", "L"};

/* Lines that no kind of query answers. */
static const char* const bad_queries[] = {
    "NaCl", "12 mg",   "5 xg H2", "12 g Xx", "3.5",         "1/2",        "1/0",
    ".",    "Quit",    "",        " 36",     "hello world", "H2.5",       "C-2",
    "xyz",  "Na+ Cl-", "( O H)2", "Water",   "12 lb H2 O",  "1.2.3 g H2", "unobtainium",
};
enum { bad_count = sizeof bad_queries / sizeof bad_queries[0] };

/* Letter case as a person might type it: as written, lower, upper or mixed. */
static void put_cased(const char* text) {
    unsigned style = below(100);
    for (const char* p = text; *p; ++p) {
        char c = *p;
        int lower = c >= 'a' && c <= 'z';
        int upper = c >= 'A' && c <= 'Z';
        if (style >= 55 && style < 75 && upper) c = (char)(c - 'A' + 'a');
        if (style >= 75 && style < 90 && lower) c = (char)(c - 'a' + 'A');
        if (style >= 90 && (lower || upper) && chance(50)) c = (char)(c ^ 0x20);
        putchar(c);
    }
}

/* The count after an element: none, small, or now and then large. */
static void put_count(void) {
    unsigned roll = below(100);
    if (roll < 45) return;
    if (roll < 95)
        printf("%u", 2 + below(19));
    else
        printf("%u", 100 + below(100000));
}

static void put_element_item(void) {
    fputs(common_symbols[below(common_count)], stdout);
    put_count();
}

/* A formula: one with notes, one of the grouped ones, or one to six random
 * items of which at most one is a group. */
static void put_formula(void) {
    unsigned roll = below(100);
    if (roll < 20) {
        const char* f = noted_formulas[below(noted_count)];
        if (chance(15))
            put_cased(f);
        else
            fputs(f, stdout);
        return;
    }
    if (roll < 30) {
        fputs(grouped_formulas[below(grouped_count)], stdout);
        return;
    }
    unsigned items = 1 + below(6);
    unsigned group_at = chance(25) ? below(items) : items;
    for (unsigned i = 0; i < items; ++i) {
        if (i) putchar(' ');
        if (i != group_at) {
            put_element_item();
            continue;
        }
        unsigned inner = 1 + below(3);
        putchar('(');
        for (unsigned j = 0; j < inner; ++j) {
            if (j) putchar(' ');
            put_element_item();
        }
        putchar(')');
        if (chance(80)) printf("%u", 1 + below(6));
    }
}

/* An amount: an integer, a ratio or a decimal. */
static void put_amount(void) {
    unsigned roll = below(100);
    if (roll < 45)
        printf("%u", 1 + below(100000));
    else if (roll < 65)
        printf("%u/%u", 1 + below(1000), 1 + below(1000));
    else if (roll < 95)
        printf("%u.%u", below(1000), below(1000));
    else
        printf("%u.", below(1000));
}

static void put_amount_query(void) {
    put_amount();
    putchar(' ');
    if (chance(85)) fputs(prefixes[below(prefix_count)], stdout);
    fputs(base_units[below(3)], stdout);
    putchar(' ');
    put_formula();
}

static void put_element_query(void) {
    const char* const* row = elements[below(element_count)];
    unsigned roll = below(100);
    if (roll < 45)
        put_cased(row[0]);
    else if (roll < 75)
        put_cased(row[1]);
    else
        printf("%u", 1 + below(element_count));
}

/* A dialogue entry: a value, or the empty line. */
static void put_entry(int blank) {
    if (!blank) {
        if (chance(60))
            printf("%u", 1 + below(1000));
        else
            printf("%u.%u", 1 + below(500), below(100));
    }
    putchar('\n');
}

/* A gas-law dialogue: the command (or "law" and the menu choice) and its
 * entries with one left blank; now and then a second blank gets the reminder
 * instead of an answer. Writes nothing and returns 0 when the dialogue needs
 * more than room lines; returns the number of lines written otherwise. */
static unsigned put_dialogue(unsigned long room) {
    static const char* const commands[] = {"boyle", "charles", "idealgas", "combinedgas"};
    static const char* const menu_choice[] = {"1", "2", "4", "3"};
    unsigned law = below(4);
    int by_menu = chance(30);
    unsigned entries = law == 3 ? 8 : 4;
    unsigned lines = 1 + (unsigned)by_menu + entries;
    if (lines > room) return 0;
    if (by_menu)
        printf("law\n%s\n", menu_choice[law]);
    else
        printf("%s\n", commands[law]);
    unsigned blank = below(entries);
    unsigned second = chance(5) ? below(entries) : entries;
    for (unsigned i = 0; i < entries; ++i) put_entry(i == blank || i == second);
    return lines;
}

/* Every kind of line, in fixed proportions; exactly `lines` lines. Without
 * dialogues, the query lines alone, in the same proportions to each other. */
static void mixed_lines(unsigned long lines, int dialogues) {
    unsigned long written = 0;
    while (written < lines) {
        unsigned roll = below(100);
        if (roll < 4 && !dialogues) continue;
        if (roll < 4) {
            unsigned n = put_dialogue(lines - written);
            if (n) {
                written += n;
                continue;
            }
            roll = 99;  // no room left for a dialogue
        }
        if (roll < 30)
            put_element_query();
        else if (roll < 55)
            put_formula();
        else if (roll < 88)
            put_amount_query();
        else
            fputs(bad_queries[below(bad_count)], stdout);
        putchar('\n');
        ++written;
    }
}

static void mixed(unsigned long lines) { mixed_lines(lines, 1); }

static void queries(unsigned long lines) { mixed_lines(lines, 0); }

static void formulas(unsigned long lines) {
    for (unsigned long i = 0; i < lines; ++i) {
        put_formula();
        putchar('\n');
    }
}

/* One formula line of about `bytes` bytes: "C H4 O2 " over and over, then H. */
static void long_formula(unsigned long bytes) {
    static const char unit[] = "C H4 O2 ";
    for (unsigned long i = 0; i + sizeof unit <= bytes; i += sizeof unit - 1) fputs(unit, stdout);
    fputs("H\n", stdout);
}

/* One word of `bytes` letters, looked up as an element name. */
static void long_word(unsigned long bytes) {
    for (unsigned long i = 0; i < bytes; ++i) putchar("abcdefghijklmnopqrstuvwxyz"[i % 26]);
    putchar('\n');
}

/* `depth` groups, one inside the other, around water. */
static void nested(unsigned long depth) {
    for (unsigned long i = 0; i < depth; ++i) putchar('(');
    fputs("H2 O", stdout);
    for (unsigned long i = 0; i < depth; ++i) putchar(')');
    putchar('\n');
}

/* An amount of `digits` digits, in milligrams of water. */
static void long_amount(unsigned long digits) {
    putchar('1');
    for (unsigned long i = 1; i < digits; ++i) putchar((char)('0' + i % 10));
    fputs(" mg H2 O\n", stdout);
}

/* One formula as the large public compound dumps write them: unspaced, in
 * Hill order (carbon, then hydrogen, then the others alphabetically; without
 * carbon all alphabetically), a count after each element but 1, sometimes a
 * trailing charge ("C22H22N5O2-", "C6H5O7-3", "C4H10N+"); with `spaced`, the
 * elements apart by spaces as the console reads them ("C22 H22 N5 O2"). A few
 * in a hundred cannot be read. */
static void put_dump_formula(int spaced) {
    static const char* const organic[] = {"B", "Br", "Cl", "F", "I", "K",
                                          "N", "Na", "O",  "P", "S", "Si"};
    static const char* const inorganic[] = {"Al", "Ca", "Cl", "Cu", "Fe", "K", "Mg",
                                            "N",  "Na", "O",  "P",  "S",  "Zn"};
    const char* sep = spaced ? " " : "";
    unsigned kind = below(100);
    if (kind < 3) { /* unreadable: an unknown symbol, lower case, stray text */
        static const char* const bad[] = {"C6H12O6?", "Xx2O", "c6h6", "C2H5Q", "CH3)2", ""};
        fputs(bad[below(sizeof bad / sizeof bad[0])], stdout);
        return;
    }
    unsigned used = 0; /* a bit per entry of the table in use */
    const char* first = "";
    if (kind < 88) {
        unsigned c = 1 + below(40);
        fputs("C", stdout);
        if (c > 1) printf("%u", c);
        unsigned h = below(2 * c + 3);
        if (h > 0) printf(h > 1 ? "%sH%u" : "%sH", sep, h);
        unsigned others = below(5);
        for (unsigned i = 0; i < others; ++i) used |= 1u << below(12);
        for (unsigned i = 0; i < 12; ++i) {
            if (used & (1u << i)) {
                unsigned n = 1 + (chance(50) ? 0 : below(8));
                printf(n > 1 ? "%s%s%u" : "%s%s", sep, organic[i], n);
            }
        }
    } else {
        unsigned count = 1 + below(3);
        for (unsigned i = 0; i < count; ++i) used |= 1u << below(13);
        for (unsigned i = 0; i < 13; ++i) {
            if (used & (1u << i)) {
                unsigned n = 1 + (chance(50) ? 0 : below(6));
                printf(n > 1 ? "%s%s%u" : "%s%s", first, inorganic[i], n);
                first = sep;
            }
        }
    }
    if (chance(12)) { /* a trailing charge */
        static const char* const charges[] = {"-", "+", "-2", "+2", "-3", "+3"};
        printf("%s%s", spaced ? " " : "", charges[below(6)]);
    }
}

/* The data benchmark's table: a header, then an id and a formula a row. */
static void dump_rows(unsigned long rows, int spaced) {
    fputs("id\tformula\n", stdout);
    for (unsigned long i = 1; i <= rows; ++i) {
        printf("%lu\t", i);
        put_dump_formula(spaced);
        putchar('\n');
    }
}

static void dump(unsigned long rows) { dump_rows(rows, 0); }

static void dump_spaced(unsigned long rows) { dump_rows(rows, 1); }

int main(int argc, char** argv) {
    static const struct {
        const char* name;
        void (*write)(unsigned long);
    } kinds[] = {
        {"mixed", mixed},
        {"queries", queries},
        {"formulas", formulas},
        {"long-formula", long_formula},
        {"long-word", long_word},
        {"nested", nested},
        {"long-amount", long_amount},
        {"dump", dump},
        {"dump-spaced", dump_spaced},
    };
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (argc == 3) {
        unsigned long n = strtoul(argv[2], NULL, 10);
        for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i) {
            if (strcmp(argv[1], kinds[i].name) == 0) {
                kinds[i].write(n);
                return fflush(stdout) != 0;
            }
        }
    }
    fputs(
        "usage: workload {mixed|queries|formulas|long-formula|long-word|nested|long-amount"
        "|dump|dump-spaced} N\n",
        stderr);
    return 2;
}
