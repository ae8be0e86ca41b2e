/* Alembra from C: element look-ups, formulas, amounts, gas laws, the answer
 * text of a line and the console's whole dialogue, over the same engine and
 * with the same answers as the console program.
 *
 * Conventions for every function here:
 *   - Text goes in as a pointer and a size in bytes. Any byte may appear, NUL
 *     included (such text simply names nothing). The pointer may be NULL only
 *     when the size is 0.
 *   - Text comes out NUL-terminated, owned by the record it belongs to: an
 *     element's texts live as long as the process, a handle's as long as the
 *     handle (or until the call the function names). The caller never frees
 *     them.
 *   - A function that can fail returns an alembra_status; on failure it fills
 *     the caller's alembra_error (when one is given, NULL is allowed) with the
 *     code, the offending part of the input and a message, and leaves the
 *     outputs NULL or zero. No call aborts, raises or leaks, whatever the
 *     input, and memory running out is a status like any other.
 *   - Handles are made by a *_new or reading call and freed by their *_free
 *     function, which accepts NULL. Freeing a handle twice, or using it after
 *     it is freed, is undefined behaviour.
 *   - No set-up call is needed. Calls on separate handles may run on separate
 *     threads at once; one handle must not be used from two threads at once.
 *   - A double is the nearest double to the number's printed text: water
 *     weighs 18.01528, the text "18.01528" read as a double.
 */
#ifndef ALEMBRA_ALEMBRA_H
#define ALEMBRA_ALEMBRA_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define ALEMBRA_C_API
#else
#define ALEMBRA_C_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The engine's version, "0.3". */
ALEMBRA_C_API const char* alembra_version(void);

/* ------------------------------------------------------------- errors */

typedef enum alembra_status {
    ALEMBRA_OK = 0,
    ALEMBRA_NOT_FOUND = 1,        /* the text names nothing Alembra knows */
    ALEMBRA_INVALID_INPUT = 2,    /* the text is malformed for this call */
    ALEMBRA_NO_SOLUTION = 3,      /* a gas law has no answer for the values given */
    ALEMBRA_OUT_OF_MEMORY = 4,    /* memory ran out while the answer was worked out */
    ALEMBRA_INVALID_ARGUMENT = 5, /* a NULL pointer, or a value out of range */
    ALEMBRA_BUFFER_TOO_SMALL = 6  /* the caller's buffer cannot hold the answer */
} alembra_status;

/* Why a call failed. offset and length mark the offending bytes of the input
 * (both 0 where no part of it is to blame); message is a short English
 * sentence for a person, NUL-terminated, cut short if it would not fit. */
typedef struct alembra_error {
    alembra_status code;
    size_t offset;
    size_t length;
    char message[256];
} alembra_error;

/* The status's name in lower case ("not_found"); "unknown" for a value that
 * is no status. */
ALEMBRA_C_API const char* alembra_status_name(alembra_status status);

/* A text with its size, for arguments that come in arrays. */
typedef struct alembra_text {
    const char* data;
    size_t size;
} alembra_text;

/* ------------------------------------------------------------ numbers */

/* A number of an answer: its printed form ("83.800003", "3/250", "0.5d0") and
 * the nearest double to it. An absent number has text NULL and has_value 0;
 * a number beyond a double's range has its text and has_value 0. */
typedef struct alembra_number {
    const char* text;
    size_t size; /* of text, in bytes */
    double value;
    int has_value;
} alembra_number;

/* ----------------------------------------------------------- elements */

/* One of the elements of the built-in table. Records and their texts live as
 * long as the process and never change. */
typedef struct alembra_element {
    const char* name;   /* "Krypton" */
    const char* symbol; /* "Kr" */
    int atomic_number;
    alembra_number atomic_weight;     /* g/mol */
    alembra_number electronegativity; /* absent: none known */
    const char* oxidation_states;     /* "+/-3, 5"; "" when none */
    alembra_number boiling_point;     /* kelvins; absent: none known */
} alembra_element;

/* The element named by its symbol or name in any letter case ("Kr", "kr",
 * "krypton"), or by its atomic number written in digits ("36").
 * ALEMBRA_NOT_FOUND when none has it. */
ALEMBRA_C_API alembra_status alembra_element_find(const char* text, size_t size,
                                                  const alembra_element** element,
                                                  alembra_error* error);
/* The element of an atomic number; ALEMBRA_NOT_FOUND where the table has none. */
ALEMBRA_C_API alembra_status alembra_element_by_number(int64_t atomic_number,
                                                       const alembra_element** element,
                                                       alembra_error* error);
/* The number of elements in the table, and each of them in the order the
 * console searches them (NULL for an index past the end). */
ALEMBRA_C_API size_t alembra_element_count(void);
ALEMBRA_C_API const alembra_element* alembra_element_at(size_t index);

/* ----------------------------------------------------------- formulas */

/* How a formula is written. */
typedef enum alembra_notation {
    /* As the console reads it: elements apart, each count right after its
     * element or group ("C6 H12 O6", "Ca (O H)2"); letter case is folded. */
    ALEMBRA_NOTATION_SPACED = 0,
    /* As chemists write it: symbols by their letter case, hydrates and
     * charges ("C6H12O6", "CuSO4·5H2O", "SO4^2-"); read strictly, whole. */
    ALEMBRA_NOTATION_USUAL = 1
} alembra_notation;

typedef struct alembra_formula alembra_formula;

/* Reads a formula. In the spaced notation the formula at the start of the
 * text is read, as far as it goes (see read_length and suggestion); in the
 * usual notation the whole text must be one formula. ALEMBRA_NOT_FOUND when
 * no formula starts the text; ALEMBRA_INVALID_INPUT, with the offending part,
 * for a count that is no whole number, an element not in the table, or (in
 * the usual notation) anything that does not belong. The handle is freed with
 * alembra_formula_free. */
ALEMBRA_C_API alembra_status alembra_formula_read(const char* text, size_t size,
                                                  alembra_notation notation,
                                                  alembra_formula** formula, alembra_error* error);
ALEMBRA_C_API void alembra_formula_free(alembra_formula* formula);

/* The formula in the console's spelling ("C6 H12 O6"). */
ALEMBRA_C_API const char* alembra_formula_spaced(const alembra_formula* formula);
/* The formula weight in g/mol, of the neutral formula when it has a charge. */
ALEMBRA_C_API alembra_number alembra_formula_weight(const alembra_formula* formula);
/* The common name and its description, when Alembra knows them; else NULL. */
ALEMBRA_C_API const char* alembra_formula_name(const alembra_formula* formula);
ALEMBRA_C_API const char* alembra_formula_description(const alembra_formula* formula);
/* The formula in Hill order: carbon, then hydrogen, then the rest by symbol
 * (all by symbol without carbon), a count of 1 not written, unspaced
 * ("C2H6O") or spaced ("C2 H6 O"); the charge is not written. */
ALEMBRA_C_API const char* alembra_formula_hill(const alembra_formula* formula, int spaced);
/* The charge written after a formula in the usual notation ("SO4^2-": -2);
 * 0 when none, and always in the spaced notation. */
ALEMBRA_C_API int64_t alembra_formula_charge(const alembra_formula* formula);
/* How many bytes of the text the formula took up, and whether nothing but
 * spaces follows them. */
ALEMBRA_C_API size_t alembra_formula_read_length(const alembra_formula* formula);
ALEMBRA_C_API int alembra_formula_read_whole(const alembra_formula* formula);
/* When the spaced notation reads the text otherwise than the usual one does
 * (only a part of it, "H2O"; a symbol's letter case folded, "CO2" read as
 * Co2): the usual reading's spelling in the spaced notation ("H2 O", "C O2");
 * else NULL. Never set in the usual notation. */
ALEMBRA_C_API const char* alembra_formula_suggestion(const alembra_formula* formula);
/* With a suggestion, a sentence that says why ("read as Co2, cobalt; CO2 in
 * the usual notation is C O2"); else NULL. */
ALEMBRA_C_API const char* alembra_formula_hint(const alembra_formula* formula);

/* One element of a formula's composition: how many atoms, their mass in the
 * formula's weight and their share of it. */
typedef struct alembra_component {
    const alembra_element* element;
    alembra_number count;   /* "6", a whole number */
    alembra_number mass;    /* g/mol: the atomic weight times the count */
    alembra_number percent; /* of the formula weight; absent when that is 0 */
} alembra_component;

/* The number of distinct elements of the formula, and each in the order it
 * first stands in the formula, its count summed over the formula ("Cu S O4
 * (H2 O)5": Cu 1, S 1, O 9, H 10), its texts owned by the formula. 0, with
 * the component zeroed, for an index past the end; 1 otherwise. */
ALEMBRA_C_API size_t alembra_formula_component_count(const alembra_formula* formula);
ALEMBRA_C_API int alembra_formula_component(const alembra_formula* formula, size_t index,
                                            alembra_component* component);

/* The weight alone, as alembra_formula_read would give it, for many formulas
 * in a row: the whole text must be the formula in either notation (trailing
 * spaces allowed), else ALEMBRA_INVALID_INPUT with the part that was not read. */
ALEMBRA_C_API alembra_status alembra_weigh(const char* text, size_t size, alembra_notation notation,
                                           double* weight, alembra_error* error);

/* ------------------------------------------------------------ amounts */

typedef struct alembra_amount alembra_amount;

/* An amount line, as in "12 mg H2": a number, a unit with an optional metric
 * prefix and a formula, separated by spaces. ALEMBRA_NOT_FOUND when the line
 * has not that shape; ALEMBRA_INVALID_INPUT when it has but cannot be
 * converted (an unknown prefix, an element not in the table). The handle is
 * freed with alembra_amount_free. */
ALEMBRA_C_API alembra_status alembra_amount_convert(const char* line, size_t size,
                                                    alembra_notation notation,
                                                    alembra_amount** amount, alembra_error* error);
ALEMBRA_C_API void alembra_amount_free(alembra_amount* amount);
/* Each absent where the console's answer shows NIL; litres of an ideal gas at
 * 273.15 K and 101300 Pa. */
ALEMBRA_C_API alembra_number alembra_amount_moles(const alembra_amount* amount);
ALEMBRA_C_API alembra_number alembra_amount_grams(const alembra_amount* amount);
ALEMBRA_C_API alembra_number alembra_amount_liters(const alembra_amount* amount);
/* The amount's formula in the console's spelling, and, as for a formula, a
 * suggestion and its hint when the spaced notation read the line's formula
 * otherwise than the usual one does, the suggestion being the whole line
 * respelled ("18 g H2 O" for "18 g H2O"); else NULL. */
ALEMBRA_C_API const char* alembra_amount_formula(const alembra_amount* amount);
ALEMBRA_C_API const char* alembra_amount_suggestion(const alembra_amount* amount);
ALEMBRA_C_API const char* alembra_amount_hint(const alembra_amount* amount);

/* ----------------------------------------------------------- gas laws */

typedef enum alembra_gas_law {
    ALEMBRA_BOYLE = 0,
    ALEMBRA_CHARLES = 1,
    ALEMBRA_IDEAL_GAS = 2,
    ALEMBRA_COMBINED_GAS = 3
} alembra_gas_law;

/* The law by name: "boyle", "charles", "idealgas" or "ideal_gas",
 * "combinedgas" or "combined_gas"; ALEMBRA_NOT_FOUND for any other text. */
ALEMBRA_C_API alembra_status alembra_gas_law_find(const char* name, size_t size,
                                                  alembra_gas_law* law);
/* The quantities of a law in the order its dialogue asks for them: boyle p1
 * v1 p2 v2; charles t1 v1 t2 v2; ideal_gas p v n temp; combined_gas t1 v1 p1
 * n1 t2 v2 p2 n2. The count is 0 for a value that is no law; a key ("p1") or
 * label ("Pressure 1") is NULL for an index past the end, and lives as long
 * as the process. */
ALEMBRA_C_API size_t alembra_gas_law_quantity_count(alembra_gas_law law);
ALEMBRA_C_API const char* alembra_gas_law_quantity_key(alembra_gas_law law, size_t index);
ALEMBRA_C_API const char* alembra_gas_law_quantity_label(alembra_gas_law law, size_t index);

/* A law solved for its one missing quantity. */
typedef struct alembra_gas_solution {
    const char* key;   /* the quantity solved for, as alembra_gas_law_quantity_key */
    const char* label; /* "Pressure 2" */
    double value;      /* the nearest double to value_text */
    char value_text[64];
    char text[128]; /* the dialogue's line, "Pressure 2: 50.0" */
} alembra_gas_solution;

/* Solves the law for the one quantity left out. entries holds one text per
 * quantity, in the order above, each read as the dialogue reads an entry (a
 * number: "100", "1/2", "2.5", "1e3"); an entry with data NULL, a blank one or
 * one that is no number is the one to solve for. ALEMBRA_INVALID_INPUT when
 * the count is wrong or not exactly one entry is left out; ALEMBRA_NO_SOLUTION
 * when the law has no answer for those values. */
ALEMBRA_C_API alembra_status alembra_gas_solve(alembra_gas_law law, const alembra_text* entries,
                                               size_t count, alembra_gas_solution* solution,
                                               alembra_error* error);

/* ----------------------------------------------------------- any line */

typedef enum alembra_answer_kind {
    ALEMBRA_ANSWER_ELEMENT = 0,  /* an element report */
    ALEMBRA_ANSWER_COMPOUND = 1, /* a formula's name and weight */
    ALEMBRA_ANSWER_AMOUNT = 2,   /* moles, grams and litres */
    ALEMBRA_ANSWER_HELP = 3,     /* the help text, for "help" and "?" */
    ALEMBRA_ANSWER_COMMAND = 4,  /* a command word with no answer text ("quit", "boyle") */
    ALEMBRA_ANSWER_NONE = 5      /* nothing understood the line: the bad-query text */
} alembra_answer_kind;

/* The answer to one line typed at the console's prompt, as the console prints
 * it (without the blank line after it), copied into the caller's buffer with
 * a NUL after it. *needed (when given) is set to the answer's size plus one
 * for the NUL; when that is more than buffer_size, nothing is copied and the
 * call returns ALEMBRA_BUFFER_TOO_SMALL, so a NULL buffer of size 0 asks for
 * the size. *kind (when given) is set in either case. */
ALEMBRA_C_API alembra_status alembra_answer_line(const char* line, size_t size, char* buffer,
                                                 size_t buffer_size, size_t* needed,
                                                 alembra_answer_kind* kind, alembra_error* error);

/* Answers one line after another, keeping its storage from line to line. */
typedef struct alembra_answerer alembra_answerer;

/* An answerer of lines in the spaced notation, as the console reads them. */
ALEMBRA_C_API alembra_status alembra_answerer_new(alembra_answerer** answerer);
/* An answerer of lines in the notation given: in the usual one, a line is
 * answered as the console answers the spaced spelling of the formula in it
 * ("CuSO4·5H2O" as "Cu S O4 (H2 O)5", "18 g H2O" as "18 g H2 O"), and a line
 * that is no formula there only as an element ("krypton", "36"). */
ALEMBRA_C_API alembra_status alembra_answerer_new_in(alembra_notation notation,
                                                     alembra_answerer** answerer);
ALEMBRA_C_API void alembra_answerer_free(alembra_answerer* answerer);
/* The answer to one line, as alembra_answer_line gives it; the text is owned
 * by the answerer until its next answer. Every output pointer may be NULL.
 * ALEMBRA_OUT_OF_MEMORY, with the kind ALEMBRA_ANSWER_NONE and an empty
 * text, when memory ran out while the answer was worked out (the line may
 * well have an answer). */
ALEMBRA_C_API alembra_status alembra_answerer_answer(alembra_answerer* answerer, const char* line,
                                                     size_t size, alembra_answer_kind* kind,
                                                     const char** text, size_t* text_size);
/* The structured results behind the last answer, made when first asked for:
 * the element of an element answer, the formula of a compound answer (as
 * alembra_formula_read gives it in the spaced notation, suggestion
 * included), the amount of an amount answer; NULL for any other answer, and
 * when memory runs out. The formula and amount are owned by the answerer
 * until its next answer. */
ALEMBRA_C_API const alembra_element* alembra_answerer_element(alembra_answerer* answerer);
ALEMBRA_C_API const alembra_formula* alembra_answerer_formula(alembra_answerer* answerer);
ALEMBRA_C_API const alembra_amount* alembra_answerer_amount(alembra_answerer* answerer);
/* For the last line: how many bytes of it a compound's or an amount's
 * formula took up (0 for other answers); the suggestion and its hint of a
 * compound or amount answer, or for a line without an answer the spelling to
 * suggest (NULL when there is none), owned by the answerer until its next
 * answer. */
ALEMBRA_C_API size_t alembra_answerer_read_length(const alembra_answerer* answerer);
ALEMBRA_C_API const char* alembra_answerer_suggestion(const alembra_answerer* answerer);
ALEMBRA_C_API const char* alembra_answerer_hint(const alembra_answerer* answerer);
/* For a line without an answer, why, where the reading can tell (in the usual
 * notation, the formula's error with its offset in the line): 1, with the
 * error filled in; 0 otherwise. */
ALEMBRA_C_API int alembra_answerer_error(alembra_answerer* answerer, alembra_error* error);

/* ------------------------------------------------------------ session */

/* What a session's next line is read as. */
typedef enum alembra_awaiting {
    ALEMBRA_AWAITING_QUERY = 0,       /* a line at the "> " prompt */
    ALEMBRA_AWAITING_ENTRY = 1,       /* a quantity of a gas-law dialogue */
    ALEMBRA_AWAITING_MENU_CHOICE = 2, /* the number of a law, after the law menu */
    ALEMBRA_AWAITING_NOTHING = 3      /* finished: "quit", "bye" or the end of input */
} alembra_awaiting;

/* The console's whole dialogue, fed what the user types one line at a time.
 * Each call gives exactly the bytes the console writes in reply, up to and
 * including its next prompt, owned by the session until its next call. */
typedef struct alembra_session alembra_session;

ALEMBRA_C_API alembra_status alembra_session_new(alembra_session** session);
ALEMBRA_C_API void alembra_session_free(alembra_session* session);
/* The welcome line and the first prompt; any other call made first starts
 * with them. */
ALEMBRA_C_API alembra_status alembra_session_start(alembra_session* session, const char** reply,
                                                   size_t* reply_size);
/* One line as typed, without its line break. */
ALEMBRA_C_API alembra_status alembra_session_feed(alembra_session* session, const char* line,
                                                  size_t size, const char** reply,
                                                  size_t* reply_size);
/* The end of the input: the rest of a dialogue is read as blank entries and
 * the session finishes. */
ALEMBRA_C_API alembra_status alembra_session_finish(alembra_session* session, const char** reply,
                                                    size_t* reply_size);
/* Abandons the dialogue or menu under way and prompts afresh (Ctrl-C). */
ALEMBRA_C_API alembra_status alembra_session_interrupt(alembra_session* session, const char** reply,
                                                       size_t* reply_size);
/* ALEMBRA_AWAITING_NOTHING for a NULL session. */
ALEMBRA_C_API alembra_awaiting alembra_session_state(const alembra_session* session);

#ifdef __cplusplus
}
#endif

#endif /* ALEMBRA_ALEMBRA_H */
