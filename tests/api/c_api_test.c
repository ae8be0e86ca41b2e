/* The C interface as a C program uses it: every function, its results, its
 * errors, and the arguments a careless caller passes (NULL pointers, short
 * buffers, NUL bytes, a huge text). Built as C99 with every warning an error,
 * and run under the sanitizers and valgrind. Prints each failed check and
 * exits with status 1 if there was one. */
#include <alembra/alembra.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Shared by both check macros. A failed check adds one and the test goes on; main turns the total
   into the exit status. */
static int failures = 0;

/* The do and while (0) make the macro a single statement, so it can stand in an if without braces.
   A failure does not leave the function, which is why conditions below test a pointer for NULL
   before they read through it. */
#define CHECK(cond)                                                         \
    do {                                                                    \
        if (!(cond)) {                                                      \
            printf("%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                     \
        }                                                                   \
    } while (0)

/* NULL equals NULL and nothing else. The first line has to come before strcmp, whose behaviour on
   NULL is undefined, and it lets a table row say NULL where no text is expected. */
static int same(const char* a, const char* b) {
    if (a == NULL || b == NULL) return a == b;
    return strcmp(a, b) == 0;
}

/* The first argument is evaluated once, into got_, so a call may be passed there; the second may
   be evaluated several times and should have no side effects. NULL is printed as "(null)" by hand
   because passing it to %s is undefined. */
#define CHECK_TEXT(actual, expected)                                                            \
    do {                                                                                        \
        const char* got_ = (actual);                                                            \
        if (!same(got_, (expected))) {                                                          \
            printf("%s:%d: %s is \"%s\", not \"%s\"\n", __FILE__, __LINE__, #actual,            \
                   got_ != NULL ? got_ : "(null)", (expected) != NULL ? (expected) : "(null)"); \
            ++failures;                                                                         \
        }                                                                                       \
    } while (0)

/* Shortens the calls whose text is an ordinary C string. The library takes a pointer and a length,
   so a text with a NUL inside has to go to alembra_formula_read directly, or strlen would cut it. */
static alembra_status read_c(const char* text, alembra_notation notation, alembra_formula** f,
                             alembra_error* e) {
    return alembra_formula_read(text, strlen(text), notation, f, e);
}

static void test_version_and_status_names(void) {
    /* The expected string has to change together with the library's version. */
    CHECK_TEXT(alembra_version(), "0.3");
    CHECK_TEXT(alembra_status_name(ALEMBRA_OK), "ok");
    CHECK_TEXT(alembra_status_name(ALEMBRA_NOT_FOUND), "not_found");
    CHECK_TEXT(alembra_status_name(ALEMBRA_BUFFER_TOO_SMALL), "buffer_too_small");
    /* C lets any integer be cast to the enum, so the function must have an answer for values
       without a name. */
    CHECK_TEXT(alembra_status_name((alembra_status)99), "unknown");
}

static void test_elements(void) {
    static const struct {
        const char* designator;
        const char* symbol;
    } found[] = {{"Kr", "Kr"}, {"kr", "Kr"}, {"KRYPTON", "Kr"}, {"36", "Kr"}, {"1", "H"}};
    /* Covers an unknown symbol, the numbers on either side of the valid range 1 to 112, the empty
       text and a symbol split by a space. */
    static const char* const not_found[] = {"Xx", "0", "113", "", "K r"};
    const alembra_element* e = NULL;
    alembra_error error;
    size_t i;
    for (i = 0; i < sizeof found / sizeof found[0]; ++i) {
        CHECK(alembra_element_find(found[i].designator, strlen(found[i].designator), &e, &error) ==
              ALEMBRA_OK);
        /* The NULL test comes first and stops the rest, since a failed CHECK above does not end
           the loop. */
        CHECK(e != NULL && same(e->symbol, found[i].symbol));
    }
    for (i = 0; i < sizeof not_found / sizeof not_found[0]; ++i) {
        CHECK(alembra_element_find(not_found[i], strlen(not_found[i]), &e, &error) ==
              ALEMBRA_NOT_FOUND);
        /* When this loop starts, e still points to hydrogen from the one before. A failed search
           must therefore store NULL, or the caller would go on with an old element. */
        CHECK(e == NULL && error.code == ALEMBRA_NOT_FOUND && error.message[0] != '\0');
    }

    /* The error argument may be NULL when the caller needs just the status. */
    CHECK(alembra_element_by_number(36, &e, NULL) == ALEMBRA_OK);
    CHECK(e != NULL && same(e->name, "Krypton") && e->atomic_number == 36);
    CHECK(e != NULL && same(e->atomic_weight.text, "83.800003"));
    /* size is the length of the text without its terminating NUL, 9 for 83.800003. The value is
       compared exactly, as it has to be the double nearest to that text. */
    CHECK(e != NULL && e->atomic_weight.value == 83.800003 && e->atomic_weight.size == 9);
    CHECK(e != NULL && e->electronegativity.has_value && e->boiling_point.value == 120.85);
    CHECK(alembra_element_by_number(-1, &e, &error) == ALEMBRA_NOT_FOUND && e == NULL);
    CHECK(alembra_element_by_number(INT64_MAX, &e, &error) == ALEMBRA_NOT_FOUND);

    /* Bohrium has no electronegativity: an absent number. */
    CHECK(alembra_element_by_number(107, &e, NULL) == ALEMBRA_OK);
    /* Absence is shown by a NULL text and a has_value of 0. A caller has to look at one of them
       before using value. */
    CHECK(e != NULL && e->electronegativity.text == NULL && !e->electronegativity.has_value);

    CHECK(alembra_element_count() == 112);
    /* The first index past the end gives NULL, so a loop may also run until it meets NULL. */
    CHECK(alembra_element_at(alembra_element_count()) == NULL);
    /* Goes from index to element to atomic number and back. The pointers must be identical, not
       merely the contents: both functions hand out the same object, and this test frees none of
       them. */
    for (i = 0; i < alembra_element_count(); ++i) {
        const alembra_element* at = alembra_element_at(i);
        const alembra_element* by_number = NULL;
        CHECK(at != NULL &&
              alembra_element_by_number(at->atomic_number, &by_number, NULL) == ALEMBRA_OK &&
              by_number == at);
    }
}

/* Formulas in the console's notation: its spelling, weight, name and how much
 * of the text was read. */
static void test_spaced_formulas(void) {
    /* Each row holds everything the accessors should say about one text. The third is read in
       part, with 2 of its 3 bytes, and is still a success; the fourth has trailing spaces that do
       not count as unread. */
    static const struct {
        const char* text;
        const char* spaced;
        const char* weight;
        double value;
        const char* name;        /* NULL: none known */
        const char* description; /* NULL: none known */
        size_t read_length;
        int read_whole;
        const char* suggestion;
    } cases[] = {
        {"H2 O", "H2 O", "18.01528", 18.01528, "water", NULL, 4, 1, NULL},
        {"C6 H12 O6", "C6 H12 O6", "180.15768", 180.15768, "glucose", "a simple sugar", 9, 1, NULL},
        {"H2O", "H2", "2.0158801", 2.0158801, "diatomic hydrogen", NULL, 2, 0, "H2 O"},
        {"Ca (O H)2  ", "Ca (O H)2", "74.092682", 74.092682, NULL, NULL, 9, 1, NULL},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        alembra_formula* f = NULL;
        alembra_error error;
        alembra_number w;
        printf("  formula \"%s\"\n", cases[i].text);
        CHECK(read_c(cases[i].text, ALEMBRA_NOTATION_SPACED, &f, &error) == ALEMBRA_OK);
        /* Without a handle the other checks would repeat the same failure many times over, so the
           loop goes on to the next row. */
        if (f == NULL) continue;
        w = alembra_formula_weight(f);
        CHECK_TEXT(alembra_formula_spaced(f), cases[i].spaced);
        CHECK_TEXT(w.text, cases[i].weight);
        CHECK(w.has_value && w.value == cases[i].value && w.size == strlen(cases[i].weight));
        CHECK_TEXT(alembra_formula_name(f), cases[i].name);
        CHECK_TEXT(alembra_formula_description(f), cases[i].description);
        CHECK(alembra_formula_read_length(f) == cases[i].read_length);
        CHECK(alembra_formula_read_whole(f) == cases[i].read_whole);
        CHECK_TEXT(alembra_formula_suggestion(f), cases[i].suggestion);
        /* The spaced notation's formulas in this table carry no charge, so 0 is expected for each
           of them. */
        CHECK(alembra_formula_charge(f) == 0);
        /* A successful read gives the caller a handle to free. All the checks on the row's texts
           come before this. */
        alembra_formula_free(f);
    }
}

static void test_formula_errors(void) {
    static const struct {
        const char* text;
        alembra_status code;
    } cases[] = {
        {"", ALEMBRA_NOT_FOUND},
        {"%", ALEMBRA_NOT_FOUND},
        {"Xx2", ALEMBRA_INVALID_INPUT},
        {"H2.5", ALEMBRA_INVALID_INPUT},
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        /* It starts as its own address, a value that is not NULL and is never read through. The
           check below can then pass only if the failing call itself stores NULL. */
        alembra_formula* f = (alembra_formula*)&f; /* set to NULL by the call */
        alembra_error error;
        printf("  formula error \"%s\"\n", cases[i].text);
        CHECK(read_c(cases[i].text, ALEMBRA_NOTATION_SPACED, &f, &error) == cases[i].code);
        /* After a failure there is no handle, so nothing is freed here. The error repeats the
           returned status and always carries a message in these cases. */
        CHECK(f == NULL && error.code == cases[i].code && error.message[0] != '\0');
    }
}

/* Formulas as chemists write them: the console's spelling, the charge, the
 * Hill formula; and the errors, which point at the offending part. */
static void test_usual_formulas(void) {
    static const struct {
        const char* text;
        const char* spaced;
        int64_t charge;
        const char* hill;
        const char* hill_spaced;
    } cases[] = {
        {"C6H12O6", "C6 H12 O6", 0, "C6H12O6", "C6 H12 O6"},
        {"CuSO4\u00b75H2O", "Cu S O4 (H2 O)5", 0, "CuH10O9S", "Cu H10 O9 S"},
        {"SO4^2-", "S O4", -2, "O4S", "O4 S"},
        {"NH4+", "N H4", 1, "H4N", "H4 N"},
        {"NaCl", "Na Cl", 0, "ClNa", "Cl Na"},
    };
    /* Offsets are bytes of the typed text: the unmatched parenthesis of "H2O)" stands at 3. "co2"
       fails here because the usual notation keeps to the letter case, while the spaced one would
       fold it to cobalt. */
    static const struct {
        const char* text;
        size_t offset, length;
    } errors[] = {{"H2Xx", 2, 2}, {"H2O)", 3, 1}, {"co2", 0, 2}};
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        alembra_formula* f = NULL;
        alembra_formula* spelled = NULL;
        alembra_error error;
        printf("  usual \"%s\"\n", cases[i].text);
        CHECK(read_c(cases[i].text, ALEMBRA_NOTATION_USUAL, &f, &error) == ALEMBRA_OK);
        if (f == NULL) continue;
        CHECK_TEXT(alembra_formula_spaced(f), cases[i].spaced);
        CHECK(alembra_formula_charge(f) == cases[i].charge);
        CHECK_TEXT(alembra_formula_hill(f, 0), cases[i].hill);
        /* The second argument chooses between the joined form and the one with spaces between the
           elements. */
        CHECK_TEXT(alembra_formula_hill(f, 1), cases[i].hill_spaced);
        CHECK(alembra_formula_read_whole(f) && alembra_formula_suggestion(f) == NULL);
        /* Weighed as the console weighs its spelling. */
        CHECK(read_c(cases[i].spaced, ALEMBRA_NOTATION_SPACED, &spelled, NULL) == ALEMBRA_OK);
        /* Compares the texts of the two weights, so even a different last digit between the
           notations would fail. */
        CHECK_TEXT(alembra_formula_weight(f).text, alembra_formula_weight(spelled).text);
        alembra_formula_free(spelled);
        alembra_formula_free(f);
    }
    for (i = 0; i < sizeof errors / sizeof errors[0]; ++i) {
        alembra_formula* f = NULL;
        alembra_error error;
        double w;
        printf("  usual error \"%s\"\n", errors[i].text);
        /* The handle is checked to be NULL on the next line, so this loop, too, has nothing to
           free. */
        CHECK(read_c(errors[i].text, ALEMBRA_NOTATION_USUAL, &f, &error) == ALEMBRA_INVALID_INPUT);
        CHECK(f == NULL && error.offset == errors[i].offset && error.length == errors[i].length);
        /* The function that gives just the weight must refuse the same texts with the same status. */
        CHECK(alembra_weigh(errors[i].text, strlen(errors[i].text), ALEMBRA_NOTATION_USUAL, &w,
                            NULL) == ALEMBRA_INVALID_INPUT);
    }
}

/* The spaced notation's reading of text in the usual one: a suggestion and
 * the sentence that says why. */
static void test_hints(void) {
    alembra_formula* f = NULL;
    alembra_amount* a = NULL;
    CHECK(read_c("CO2", ALEMBRA_NOTATION_SPACED, &f, NULL) == ALEMBRA_OK);
    /* The spelling shows what was really read: Co2, cobalt twice, and not carbon dioxide. The
       suggestion on the next line holds the other reading. */
    CHECK_TEXT(alembra_formula_spaced(f), "Co2");
    CHECK_TEXT(alembra_formula_suggestion(f), "C O2");
    CHECK(alembra_formula_hint(f) != NULL && strstr(alembra_formula_hint(f), "C O2") != NULL);
    /* Freed before f is used again: the next read stores a new handle over the old pointer, and
       this one would be lost. */
    alembra_formula_free(f);
    CHECK(read_c("H2 O", ALEMBRA_NOTATION_SPACED, &f, NULL) == ALEMBRA_OK);
    /* No hint is NULL and not an empty string, unlike in the C++ interface. */
    CHECK(alembra_formula_hint(f) == NULL);
    alembra_formula_free(f);
    CHECK(alembra_amount_convert("18 g H2O", 8, ALEMBRA_NOTATION_SPACED, &a, NULL) == ALEMBRA_OK);
    /* The whole line is respelled with its number and unit, so it can be passed straight back to
       the conversion. */
    CHECK_TEXT(alembra_amount_suggestion(a), "18 g H2 O");
    CHECK(alembra_amount_hint(a) != NULL);
    alembra_amount_free(a);
    CHECK(alembra_amount_convert("18 g H2O", 8, ALEMBRA_NOTATION_USUAL, &a, NULL) == ALEMBRA_OK);
    CHECK_TEXT(alembra_amount_formula(a), "H2 O");
    /* Typed in the notation it is read in, the same line needs no advice. */
    CHECK(alembra_amount_suggestion(a) == NULL && alembra_amount_hint(a) == NULL);
    alembra_amount_free(a);
}

/* The handle's composition: each element once, with its count and share. */
static void test_composition(void) {
    alembra_formula* f = NULL;
    alembra_component c;
    size_t i;
    double percent = 0;
    CHECK(read_c("C6 H12 O6", ALEMBRA_NOTATION_SPACED, &f, NULL) == ALEMBRA_OK);
    /* An index equal to the count is already out of range. The call returns 0 and clears the
       struct, as the next line checks, so no uninitialized pointers are left in c. */
    CHECK(alembra_formula_component(f, alembra_formula_component_count(f), &c) == 0);
    CHECK(c.element == NULL && c.count.text == NULL);
    CHECK(alembra_formula_component_count(f) == 3);
    for (i = 0; i < alembra_formula_component_count(f); ++i) {
        CHECK(alembra_formula_component(f, i, &c) == 1 && c.element != NULL);
        CHECK(c.percent.has_value && c.mass.has_value && c.count.text != NULL);
        percent += c.percent.value;
    }
    /* Each share is rounded on its own, so the three need not add up to exactly 100; a thousandth
       is allowed. */
    CHECK(fabs(percent - 100) < 1e-3);
    CHECK(alembra_formula_component(f, 1, &c) == 1);
    /* Index 1 is hydrogen because the components come in the order of the Hill formula: carbon,
       hydrogen, then oxygen. */
    CHECK(c.element != NULL && same(c.element->symbol, "H"));
    CHECK_TEXT(c.count.text, "12");
    CHECK(c.count.value == 12);
    /* A NULL destination gives 0 even when the index is valid. */
    CHECK(alembra_formula_component(f, 0, NULL) == 0);
    alembra_formula_free(f);
}

static void test_weigh(void) {
    double w = 0;
    alembra_error error;
    CHECK(alembra_weigh("H2 O", 4, ALEMBRA_NOTATION_SPACED, &w, &error) == ALEMBRA_OK);
    /* The call before this writes the double directly, with no handle to free. */
    CHECK(w == 18.01528);
    /* A formula read in part is an error here, pointing at what was left. */
    CHECK(alembra_weigh("H2O ", 4, ALEMBRA_NOTATION_SPACED, &w, &error) == ALEMBRA_INVALID_INPUT);
    /* w still held water's weight from the first call; it must be overwritten with NaN so that an
       ignored status cannot pass for a result. The error spans the O alone, offset 2 and length 1,
       and leaves out the space after it. */
    CHECK(isnan(w) && error.offset == 2 && error.length == 1);
    CHECK(alembra_weigh("Xx", 2, ALEMBRA_NOTATION_SPACED, &w, &error) == ALEMBRA_INVALID_INPUT);
    /* Invalid argument means a mistake in the call, here a notation that does not exist. Invalid
       input, as above, means a mistake in the text. */
    CHECK(alembra_weigh("H2 O", 4, (alembra_notation)7, &w, &error) == ALEMBRA_INVALID_ARGUMENT);
}

static void test_amounts(void) {
    alembra_amount* a = NULL;
    alembra_error error;
    alembra_number n;
    CHECK(alembra_amount_convert("12 mg H2", 8, ALEMBRA_NOTATION_SPACED, &a, &error) == ALEMBRA_OK);
    CHECK_TEXT(alembra_amount_formula(a), "H2");
    n = alembra_amount_grams(a);
    /* 12 mg is 12/1000 g, kept as the reduced fraction 3/250. The exact text and the nearest
       double, 0.012, come together in one number. */
    CHECK_TEXT(n.text, "3/250");
    CHECK(n.has_value && n.value == 0.012);
    n = alembra_amount_moles(a);
    CHECK_TEXT(n.text, "0.005952735");
    CHECK(n.value == 0.005952735);
    n = alembra_amount_liters(a);
    CHECK_TEXT(n.text, "0.1334575");
    CHECK(alembra_amount_suggestion(a) == NULL);
    alembra_amount_free(a);

    /* A unit that is no amount: the quantities are absent, not zero. */
    CHECK(alembra_amount_convert("2 kK H2", 7, ALEMBRA_NOTATION_SPACED, &a, &error) == ALEMBRA_OK);
    /* The conversion itself succeeded, so the status does not tell that the amount is unusable;
       has_value does. */
    n = alembra_amount_moles(a);
    CHECK(n.text == NULL && !n.has_value);
    alembra_amount_free(a);

    CHECK(alembra_amount_convert("H2", 2, ALEMBRA_NOTATION_SPACED, &a, &error) ==
          ALEMBRA_NOT_FOUND);
    /* A text without a quantity is not an amount and is not found. With a number and a bad unit,
       as in the next call, it is invalid input. */
    CHECK(a == NULL && error.code == ALEMBRA_NOT_FOUND);
    CHECK(alembra_amount_convert("2 Qg H2", 7, ALEMBRA_NOTATION_SPACED, &a, &error) ==
          ALEMBRA_INVALID_INPUT);
    CHECK(alembra_amount_formula(NULL) == NULL && !alembra_amount_grams(NULL).has_value);
}

static void test_gas_laws(void) {
    /* Pairs each law with the name that finds it and its number of quantities: 4 for three of the
       laws, 8 for the combined one. */
    static const struct {
        const char* name;
        alembra_gas_law law;
        size_t quantities;
    } laws[] = {{"boyle", ALEMBRA_BOYLE, 4},
                {"charles", ALEMBRA_CHARLES, 4},
                {"idealgas", ALEMBRA_IDEAL_GAS, 4},
                {"combined_gas", ALEMBRA_COMBINED_GAS, 8}};
    alembra_gas_law law = ALEMBRA_BOYLE;
    alembra_gas_solution s;
    alembra_error error;
    /* Each entry is a pointer and a length, in the order pressure 1, volume 1, pressure 2, volume
       2. A NULL pointer with length 0 marks the quantity to solve for. */
    alembra_text entries[4] = {{"100", 3}, {"2", 1}, {NULL, 0}, {"4", 1}};
    size_t i;
    for (i = 0; i < sizeof laws / sizeof laws[0]; ++i) {
        CHECK(alembra_gas_law_find(laws[i].name, strlen(laws[i].name), &law) == ALEMBRA_OK);
        CHECK(law == laws[i].law && alembra_gas_law_quantity_count(law) == laws[i].quantities);
        /* The index just past the last quantity gives NULL, so the keys can also be walked without
           asking for the count. */
        CHECK(alembra_gas_law_quantity_key(law, laws[i].quantities) == NULL);
    }
    CHECK(alembra_gas_law_find("boil", 4, &law) == ALEMBRA_NOT_FOUND);
    /* A value that names no law has no quantities, and a loop over them does nothing. */
    CHECK(alembra_gas_law_quantity_count((alembra_gas_law)9) == 0);
    CHECK_TEXT(alembra_gas_law_quantity_key(ALEMBRA_BOYLE, 2), "p2");
    CHECK_TEXT(alembra_gas_law_quantity_label(ALEMBRA_BOYLE, 2), "Pressure 2");
    CHECK(alembra_gas_law_quantity_label(ALEMBRA_BOYLE, 4) == NULL);

    /* Boyle's law keeps pressure times volume constant: 100 × 2 / 4 = 50. */
    CHECK(alembra_gas_solve(ALEMBRA_BOYLE, entries, 4, &s, &error) == ALEMBRA_OK);
    CHECK_TEXT(s.key, "p2");
    CHECK_TEXT(s.label, "Pressure 2");
    CHECK_TEXT(s.value_text, "50.0");
    CHECK_TEXT(s.text, "Pressure 2: 50.0");
    CHECK(s.value == 50.0);

    /* Two left out; a wrong count; an unknown law. */
    entries[0].data = "";
    /* An entry of length 0 counts as left out whether or not its pointer is NULL. Together with
       the third entry two quantities are now missing, and the law cannot be solved. */
    entries[0].size = 0;
    CHECK(alembra_gas_solve(ALEMBRA_BOYLE, entries, 4, &s, &error) == ALEMBRA_INVALID_INPUT);
    /* s was filled by the successful call before, so the failed one has to clear it. */
    CHECK(s.key == NULL && error.message[0] != '\0');
    CHECK(alembra_gas_solve(ALEMBRA_BOYLE, entries, 3, &s, &error) == ALEMBRA_INVALID_INPUT);
    CHECK(alembra_gas_solve((alembra_gas_law)9, entries, 4, &s, &error) ==
          ALEMBRA_INVALID_ARGUMENT);
}

static void test_answer_line(void) {
    char buffer[256];
    size_t needed = 0;
    alembra_answer_kind kind = ALEMBRA_ANSWER_NONE;
    alembra_error error;
    const char* expected = "H2 O, water, 18.01528";
    CHECK(alembra_answer_line("H2 O", 4, buffer, sizeof buffer, &needed, &kind, &error) ==
          ALEMBRA_OK);
    /* needed includes the terminating NUL, so it is the buffer size to allocate and one more than
       strlen. */
    CHECK(kind == ALEMBRA_ANSWER_COMPOUND && needed == strlen(buffer) + 1);
    CHECK(strstr(buffer, "18.01528") != NULL);
    (void)expected;

    /* Asking for the size, then a buffer one byte short. */
    CHECK(alembra_answer_line("Kr", 2, NULL, 0, &needed, &kind, &error) ==
          ALEMBRA_BUFFER_TOO_SMALL);
    /* The kind and the size are given even though no text could be written, so a caller can
       measure first, allocate, and call again. */
    CHECK(kind == ALEMBRA_ANSWER_ELEMENT && needed > 1 && needed < sizeof buffer);
    /* A marker for the next call: a buffer that is one byte short must be left alone, not filled
       with a cut text. */
    buffer[0] = 'x';
    CHECK(alembra_answer_line("Kr", 2, buffer, needed - 1, NULL, NULL, &error) ==
          ALEMBRA_BUFFER_TOO_SMALL);
    CHECK(buffer[0] == 'x');
    /* Exactly needed bytes are enough, which pins down that the count has the NUL in it and
       nothing more. */
    CHECK(alembra_answer_line("Kr", 2, buffer, needed, NULL, NULL, &error) == ALEMBRA_OK);
    CHECK(strncmp(buffer, "Krypton (Kr)", 12) == 0);

    CHECK(alembra_answer_line("quit", 4, buffer, sizeof buffer, NULL, &kind, NULL) == ALEMBRA_OK);
    /* A command still writes an empty string, so the buffer can be printed without looking at the
       kind. */
    CHECK(kind == ALEMBRA_ANSWER_COMMAND && buffer[0] == '\0');
    CHECK(alembra_answer_line("%%", 2, buffer, sizeof buffer, NULL, &kind, NULL) == ALEMBRA_OK);
    CHECK(kind == ALEMBRA_ANSWER_NONE);
    /* A line that cannot be answered is no failure of the call: the status is ok, the kind says
       none, and the text is the console's message. */
    CHECK_TEXT(buffer, "Error: bad query. Have you read the manual?");
}

static void test_answerer(void) {
    alembra_answerer* a = NULL;
    alembra_answer_kind kind = ALEMBRA_ANSWER_NONE;
    const char* text = NULL;
    size_t size = 0;
    const alembra_formula* f;
    CHECK(alembra_answerer_new(&a) == ALEMBRA_OK && a != NULL);

    CHECK(alembra_answerer_answer(a, "H2O", 3, &kind, &text, &size) == ALEMBRA_OK);
    /* size leaves out the terminating NUL here, unlike needed in alembra_answer_line, which counts
       it. */
    CHECK(kind == ALEMBRA_ANSWER_COMPOUND && text != NULL && strlen(text) == size);
    /* The formula belongs to the answerer. It is not freed here, and it is used before the next
       line is answered, after which it has to be asked for again. */
    f = alembra_answerer_formula(a);
    CHECK(f != NULL && alembra_formula_read_length(f) == 2);
    CHECK_TEXT(alembra_formula_suggestion(f), "H2 O");
    CHECK(alembra_answerer_element(a) == NULL && alembra_answerer_amount(a) == NULL);

    CHECK(alembra_answerer_answer(a, "Kr", 2, &kind, &text, &size) == ALEMBRA_OK);
    /* The formula of the line before is gone as soon as a line of another kind is answered. */
    CHECK(kind == ALEMBRA_ANSWER_ELEMENT && alembra_answerer_formula(a) == NULL);
    CHECK(alembra_answerer_element(a) != NULL && alembra_answerer_element(a)->atomic_number == 36);

    CHECK(alembra_answerer_answer(a, "12 mg H2", 8, &kind, &text, &size) == ALEMBRA_OK);
    CHECK(kind == ALEMBRA_ANSWER_AMOUNT && alembra_answerer_amount(a) != NULL);
    CHECK_TEXT(alembra_amount_grams(alembra_answerer_amount(a)).text, "3/250");

    /* Any of the three results can be left out by passing NULL: here the kind, further down the
       text and the size. */
    CHECK(alembra_answerer_answer(a, "help", 4, NULL, &text, &size) == ALEMBRA_OK);
    CHECK(size > 100 && alembra_answerer_amount(a) == NULL);

    /* The hint of a line that the console reads otherwise than the usual
     * notation, and of one it cannot read at all. */
    CHECK(alembra_answerer_answer(a, "CO2", 3, &kind, NULL, NULL) == ALEMBRA_OK);
    CHECK(kind == ALEMBRA_ANSWER_COMPOUND && alembra_answerer_read_length(a) == 3);
    CHECK_TEXT(alembra_answerer_suggestion(a), "C O2");
    CHECK(alembra_answerer_hint(a) != NULL);
    CHECK(alembra_answerer_answer(a, "NaCl", 4, &kind, NULL, NULL) == ALEMBRA_OK);
    CHECK(kind == ALEMBRA_ANSWER_NONE);
    /* Even when the spaced notation cannot read the line at all, the respelled form is offered. */
    CHECK_TEXT(alembra_answerer_suggestion(a), "Na Cl");
    CHECK(alembra_answerer_answer(a, "Kr", 2, &kind, NULL, NULL) == ALEMBRA_OK);
    CHECK(alembra_answerer_suggestion(a) == NULL && alembra_answerer_hint(a) == NULL);
    /* Returns 0 when the last line had no error, and accepts NULL from a caller who merely wants
       to know whether there was one. */
    CHECK(alembra_answerer_error(a, NULL) == 0);
    alembra_answerer_free(a);

    /* In the usual notation: lines as chemists write them, and the error of
     * one that is no formula there. */
    CHECK(alembra_answerer_new_in(ALEMBRA_NOTATION_USUAL, &a) == ALEMBRA_OK);
    CHECK(alembra_answerer_answer(a, "CuSO4*5H2O", 10, &kind, &text, NULL) == ALEMBRA_OK);
    CHECK(kind == ALEMBRA_ANSWER_COMPOUND && strstr(text, "Cu S O4 (H2 O)5") != NULL);
    f = alembra_answerer_formula(a);
    /* Oxygen stands both in the sulfate and in the water but is one component, so there are four:
       copper, sulfur, oxygen and hydrogen. */
    CHECK(f != NULL && alembra_formula_component_count(f) == 4);
    CHECK(alembra_answerer_answer(a, "H2Xx", 4, &kind, NULL, NULL) == ALEMBRA_OK);
    CHECK(kind == ALEMBRA_ANSWER_NONE);
    {
        alembra_error error;
        /* Answering gave the status ok, since the line was handled. What is wrong with it has to
           be asked for separately, and the offset shows where in the line. */
        CHECK(alembra_answerer_error(a, &error) == 1);
        CHECK(error.code == ALEMBRA_INVALID_INPUT && error.offset == 2 && error.length == 2);
    }
    alembra_answerer_free(a);
    /* a still holds the address of the answerer just freed, so the refused call must overwrite it
       with NULL. */
    CHECK(alembra_answerer_new_in((alembra_notation)5, &a) == ALEMBRA_INVALID_ARGUMENT &&
          a == NULL);
}

static void test_session(void) {
    alembra_session* s = NULL;
    const char* reply = NULL;
    size_t size = 0;
    CHECK(alembra_session_new(&s) == ALEMBRA_OK && s != NULL);
    /* A new session waits for a query even before start is called; start gives the greeting. */
    CHECK(alembra_session_state(s) == ALEMBRA_AWAITING_QUERY);
    CHECK(alembra_session_start(s, &reply, &size) == ALEMBRA_OK);
    CHECK(reply != NULL && strncmp(reply, "Welcome to Alembra", 18) == 0);
    /* Each part depends on the one before: without size >= 2 the pointer could fall before the
       start of the reply. The prompt is the last thing in the text, with no newline behind it. */
    CHECK(size >= 2 && strcmp(reply + size - 2, "> ") == 0);

    CHECK(alembra_session_feed(s, "boyle", 5, &reply, &size) == ALEMBRA_OK);
    /* The name of a law opens a dialogue, and the next lines are taken as its entries until it
       ends or is interrupted. */
    CHECK(alembra_session_state(s) == ALEMBRA_AWAITING_ENTRY);
    CHECK(alembra_session_interrupt(s, &reply, &size) == ALEMBRA_OK);
    /* The interrupt drops the dialogue and not the session, so the line fed next is answered as a
       query again. */
    CHECK(alembra_session_state(s) == ALEMBRA_AWAITING_QUERY);

    CHECK(alembra_session_feed(s, "Kr", 2, &reply, &size) == ALEMBRA_OK);
    CHECK(strstr(reply, "Krypton (Kr)") != NULL);
    CHECK(alembra_session_finish(s, &reply, NULL) == ALEMBRA_OK);
    CHECK(alembra_session_state(s) == ALEMBRA_AWAITING_NOTHING);
    alembra_session_free(s);
}

/* What a careless caller passes: each a status, never a crash. */
static void test_bad_arguments(void) {
    const alembra_element* e = NULL;
    alembra_formula* f = NULL;
    alembra_amount* a = NULL;
    alembra_answerer* answerer = NULL;
    alembra_session* s = NULL;
    alembra_gas_law law;
    alembra_gas_solution solution;
    alembra_error error;
    /* A NULL pointer that claims three bytes is a mistake in the call. With length 0 the same
       pointer would be a quantity left out, as in test_gas_laws. */
    alembra_text null_entry = {NULL, 3};
    double w;
    /* Neither reply nor size starts out as NULL or zero, so a later check can tell whether a
       failing call really cleared them. */
    const char* reply = (const char*)&reply;
    size_t size = 7;
    char buffer[4];
    /* An array of characters and not a string: it has no terminator, so its length has to come
       from sizeof, which is 4. */
    static const char with_nul[] = {'H', '2', '\0', 'O'};

    CHECK(alembra_element_find(NULL, 2, &e, &error) == ALEMBRA_INVALID_ARGUMENT);
    /* The message names the argument at fault. */
    CHECK(error.code == ALEMBRA_INVALID_ARGUMENT && strstr(error.message, "text") != NULL);
    CHECK(alembra_element_find("Kr", 2, NULL, NULL) == ALEMBRA_INVALID_ARGUMENT);
    /* NULL with length 0 is an empty text and not a bad argument, so the search runs and finds
       nothing. */
    CHECK(alembra_element_find(NULL, 0, &e, NULL) == ALEMBRA_NOT_FOUND);
    CHECK(alembra_element_by_number(1, NULL, NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_formula_read(NULL, 1, ALEMBRA_NOTATION_SPACED, &f, NULL) ==
          ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_formula_read("H", 1, ALEMBRA_NOTATION_SPACED, NULL, NULL) ==
          ALEMBRA_INVALID_ARGUMENT);
    /* A negative value is refused like one that is too large. */
    CHECK(alembra_formula_read("H", 1, (alembra_notation)-1, &f, NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_weigh("H", 1, ALEMBRA_NOTATION_SPACED, NULL, NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_weigh(NULL, 1, ALEMBRA_NOTATION_SPACED, &w, NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_amount_convert(NULL, 1, ALEMBRA_NOTATION_SPACED, &a, NULL) ==
          ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_amount_convert("1 g H", 5, ALEMBRA_NOTATION_SPACED, NULL, NULL) ==
          ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_gas_law_find(NULL, 1, &law) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_gas_law_find("boyle", 5, NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_gas_solve(ALEMBRA_BOYLE, NULL, 4, &solution, NULL) == ALEMBRA_INVALID_ARGUMENT);
    /* One entry is also a wrong count for this law, which would be invalid input. The status shows
       that the NULL pointer is judged first. */
    CHECK(alembra_gas_solve(ALEMBRA_BOYLE, &null_entry, 1, &solution, NULL) ==
          ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_gas_solve(ALEMBRA_BOYLE, NULL, 0, NULL, NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_answer_line(NULL, 1, buffer, sizeof buffer, NULL, NULL, NULL) ==
          ALEMBRA_INVALID_ARGUMENT);
    /* NULL with a size of 0 asks how much room is needed, but NULL with a size of 5 promises room
       that is not there. */
    CHECK(alembra_answer_line("Kr", 2, NULL, 5, NULL, NULL, NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_answerer_new(NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_answerer_answer(NULL, "Kr", 2, NULL, &reply, &size) == ALEMBRA_INVALID_ARGUMENT);
    /* Cleared even though the call failed on its first argument, so a caller who overlooks the
       status does not print an old reply. */
    CHECK(reply == NULL && size == 0);
    CHECK(alembra_answerer_element(NULL) == NULL && alembra_answerer_formula(NULL) == NULL &&
          alembra_answerer_amount(NULL) == NULL);
    CHECK(alembra_answerer_read_length(NULL) == 0 && alembra_answerer_suggestion(NULL) == NULL &&
          alembra_answerer_hint(NULL) == NULL && alembra_answerer_error(NULL, &error) == 0);
    CHECK(alembra_answerer_new_in(ALEMBRA_NOTATION_USUAL, NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_session_new(NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_session_start(NULL, &reply, &size) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_session_feed(NULL, "Kr", 2, &reply, &size) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_session_finish(NULL, NULL, NULL) == ALEMBRA_INVALID_ARGUMENT);
    CHECK(alembra_session_interrupt(NULL, NULL, NULL) == ALEMBRA_INVALID_ARGUMENT);
    /* A missing session answers like a finished one, so a loop that runs while something is
       awaited comes to an end. */
    CHECK(alembra_session_state(NULL) == ALEMBRA_AWAITING_NOTHING);

    /* The accessors of a NULL handle answer NULL or zero. */
    CHECK(alembra_formula_spaced(NULL) == NULL && alembra_formula_name(NULL) == NULL &&
          alembra_formula_description(NULL) == NULL && alembra_formula_hill(NULL, 0) == NULL &&
          alembra_formula_suggestion(NULL) == NULL && alembra_formula_charge(NULL) == 0 &&
          alembra_formula_hint(NULL) == NULL && alembra_formula_read_length(NULL) == 0 &&
          alembra_formula_read_whole(NULL) == 0 && alembra_formula_component_count(NULL) == 0 &&
          !alembra_formula_weight(NULL).has_value);
    CHECK(alembra_amount_moles(NULL).text == NULL && alembra_amount_liters(NULL).text == NULL &&
          alembra_amount_suggestion(NULL) == NULL && alembra_amount_hint(NULL) == NULL);
    /* Freeing NULL does nothing, as with free itself, so cleanup code needs no test of its own. */
    alembra_formula_free(NULL);
    alembra_amount_free(NULL);
    alembra_answerer_free(NULL);
    alembra_session_free(NULL);

    /* A NUL inside the text is a byte like any other: the formula stops there. */
    CHECK(alembra_formula_read(with_nul, sizeof with_nul, ALEMBRA_NOTATION_SPACED, &f, NULL) ==
          ALEMBRA_OK);
    /* The formula is H2 and the NUL is what was left unread, so the text is not whole, although
       C's string functions would see nothing after the 2. */
    CHECK(alembra_formula_read_length(f) == 2 && !alembra_formula_read_whole(f));
    alembra_formula_free(f);
    /* The length 3 takes in the NUL, which makes the designator a different text from "Kr". */
    CHECK(alembra_element_find("Kr\0", 3, &e, NULL) == ALEMBRA_NOT_FOUND);

    /* A session fed a line with a NUL answers it as the console does. */
    CHECK(alembra_session_new(&s) == ALEMBRA_OK);
    CHECK(alembra_session_feed(s, with_nul, sizeof with_nul, &reply, &size) == ALEMBRA_OK);
    /* The reply may quote the fed line with its NUL, at which strlen stops. So the length can be
       smaller than size, and equality would be too strict. */
    CHECK(reply != NULL && strlen(reply) <= size);
    alembra_session_free(s);
    (void)answerer;
}

/* 100 MB of text: an answer, never a crash. */
static void test_huge_text(void) {
    /* 100 × 1048576 bytes. The buffer gets no terminator, so the calls below have to keep to the
       length they are given. */
    const size_t size = (size_t)100 << 20;
    char* text = malloc(size);
    const alembra_element* e = NULL;
    alembra_formula* f = NULL;
    alembra_error error;
    double w;
    /* A machine without that much memory to spare skips this test, and that does not count as a
       failure. */
    if (text == NULL) return;
    memset(text, 'k', size);
    CHECK(alembra_element_find(text, size, &e, &error) == ALEMBRA_NOT_FOUND);
    /* The formula is followed by nothing but spaces. They are not unread text, so the weight must
       be plain water's and the reading whole, however long the tail. */
    memset(text, ' ', size);
    memcpy(text, "H2 O", 4);
    CHECK(alembra_weigh(text, size, ALEMBRA_NOTATION_SPACED, &w, &error) == ALEMBRA_OK);
    CHECK(w == 18.01528);
    CHECK(alembra_formula_read(text, size, ALEMBRA_NOTATION_SPACED, &f, &error) == ALEMBRA_OK);
    CHECK(alembra_formula_read_whole(f));
    alembra_formula_free(f);
    free(text);
}

/* Each test makes and frees its own handles, and they share nothing but the failure count, so
   their order is free. The huge text comes last. */
int main(void) {
    test_version_and_status_names();
    test_elements();
    test_spaced_formulas();
    test_formula_errors();
    test_usual_formulas();
    test_hints();
    test_composition();
    test_weigh();
    test_amounts();
    test_gas_laws();
    test_answer_line();
    test_answerer();
    test_session();
    test_bad_arguments();
    test_huge_text();
    if (failures != 0) {
        printf("%d checks failed\n", failures);
        /* The status tells a test runner the outcome; the count and each failed check are printed
           for the reader. */
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
