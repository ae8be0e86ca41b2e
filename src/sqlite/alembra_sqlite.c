/* Alembra in SQL: a loadable SQLite extension with four functions of a
 * formula, each taking the notation as an optional second argument
 * ('spaced', the console's, by default, or 'usual'):
 *
 *   alembra_weight(formula [, notation])  the formula weight, a REAL
 *   alembra_spaced(formula [, notation])  the formula in the console's spelling
 *   alembra_hill(formula [, notation])    the formula in Hill order
 *   alembra_error(formula [, notation])   why the formula cannot be read; NULL when it can
 *
 * A formula is read whole or not at all: the first three give NULL for a
 * text that is not one formula from end to end, and alembra_error says why.
 * A NULL formula gives NULL. A formula that is not text (a BLOB, a number)
 * and a notation that is neither name are errors of the statement. The
 * functions are deterministic, so they may be used in indexes and generated
 * columns.
 *
 *   .load ./alembra_sqlite
 *   SELECT alembra_weight('C6 H12 O6');          -- 180.15768
 *   SELECT alembra_hill('C2H5OH', 'usual');      -- C2H6O */
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <alembra/alembra.h>
#include <string.h>

enum which { weight, spaced, hill, error_text };

/* Each function's name, for its error messages. Keep in the order of `which`. */
static const char* const function_names[] = {"alembra_weight", "alembra_spaced", "alembra_hill",
                                             "alembra_error"};

static void statement_error(sqlite3_context* context, enum which which, const char* what) {
    char* message = sqlite3_mprintf("%s: %s", function_names[which], what);
    if (message == NULL) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_error(context, message, -1);
    sqlite3_free(message);
}

/* The formula and notation of a call, or an error of the statement. */
static int arguments(sqlite3_context* context, enum which which, int argc, sqlite3_value** argv,
                     const char** text, size_t* size, alembra_notation* notation) {
    *notation = ALEMBRA_NOTATION_SPACED;
    if (argc == 2) {
        const unsigned char* name =
            sqlite3_value_type(argv[1]) == SQLITE_TEXT ? sqlite3_value_text(argv[1]) : NULL;
        if (name == NULL) {
            statement_error(context, which, "the notation is 'spaced' or 'usual'");
            return 0;
        }
        if (strcmp((const char*)name, "usual") == 0) {
            *notation = ALEMBRA_NOTATION_USUAL;
        } else if (strcmp((const char*)name, "spaced") != 0) {
            statement_error(context, which, "the notation is 'spaced' or 'usual'");
            return 0;
        }
    }
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(context);
            return 0;
        case SQLITE_TEXT:
            break;
        default:
            statement_error(context, which, "the formula is not text");
            return 0;
    }
    *text = (const char*)sqlite3_value_text(argv[0]);
    if (*text == NULL) { /* memory ran out while SQLite made the text */
        sqlite3_result_error_nomem(context);
        return 0;
    }
    *size = (size_t)sqlite3_value_bytes(argv[0]);
    return 1;
}

static void result_of_failure(sqlite3_context* context, enum which which, alembra_status status,
                              const alembra_error* error) {
    if (status == ALEMBRA_OUT_OF_MEMORY) {
        sqlite3_result_error_nomem(context);
    } else if (which == error_text) {
        sqlite3_result_text(context, error->message, -1, SQLITE_TRANSIENT);
    } else {
        sqlite3_result_null(context);
    }
}

static void formula_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const enum which which = (enum which)(size_t)sqlite3_user_data(context);
    const char* text = NULL;
    size_t size = 0;
    alembra_notation notation;
    alembra_error error;
    alembra_formula* formula = NULL;
    alembra_status status;
    if (!arguments(context, which, argc, argv, &text, &size, &notation)) return;

    if (which == weight) {
        double value;
        status = alembra_weigh(text, size, notation, &value, &error);
        if (status == ALEMBRA_OK) {
            sqlite3_result_double(context, value);
        } else {
            result_of_failure(context, which, status, &error);
        }
        return;
    }
    /* The others read the formula as the weight does: whole, or not at all. */
    status = alembra_formula_read(text, size, notation, &formula, &error);
    if (status == ALEMBRA_OK && !alembra_formula_read_whole(formula)) {
        double ignored;
        status = alembra_weigh(text, size, notation, &ignored, &error);
    }
    if (status != ALEMBRA_OK) {
        result_of_failure(context, which, status, &error);
    } else if (which == spaced) {
        sqlite3_result_text(context, alembra_formula_spaced(formula), -1, SQLITE_TRANSIENT);
    } else if (which == hill) {
        sqlite3_result_text(context, alembra_formula_hill(formula, 0), -1, SQLITE_TRANSIENT);
    } else {
        sqlite3_result_null(context);
    }
    alembra_formula_free(formula);
}

#ifdef _WIN32
#define ALEMBRA_SQLITE_EXPORT __declspec(dllexport)
#else
#define ALEMBRA_SQLITE_EXPORT __attribute__((visibility("default")))
#endif

ALEMBRA_SQLITE_EXPORT int sqlite3_alembrasqlite_init(sqlite3* db, char** message,
                                                     const sqlite3_api_routines* api) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    size_t i;
    int arity;
    SQLITE_EXTENSION_INIT2(api);
    (void)message;
    for (i = 0; i < sizeof function_names / sizeof function_names[0]; ++i) {
        for (arity = 1; arity <= 2; ++arity) {
            const int rc = sqlite3_create_function(db, function_names[i], arity, flags, (void*)i,
                                                   formula_function, NULL, NULL);
            if (rc != SQLITE_OK) return rc;
        }
    }
    return SQLITE_OK;
}
