// The C interface: a client of the C++ interface that holds its results in
// handles and turns every failure, out of memory included, into a status.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "alembra/alembra.h"
#include "alembra/alembra.hpp"

// Checks a C caller's arguments, runs the C++ engine and lends the results back as C records and
// strings. Text comes in as pointer and size through text_argument, and a failure goes out through
// from_error or out_of_memory. Formula, amount, answerer and session handles own the C++ objects
// that the returned strings point into, so freeing a handle ends those strings. Element records
// come instead from one shared table made on first use. An answerer keeps only its last answer,
// whose formula and amount handles make_parts builds on demand; a session keeps only its last
// reply.
struct alembra_formula {
    alembra::formula f;
    // One C record per entry of f.composition, in the same order. Their texts point into the
    // strings of f, so f must be in place before make_components runs and its composition must not
    // change afterwards.
    std::vector<alembra_component> components;
};

// Owns the C++ amount whose strings the alembra_amount_ functions hand out.
struct alembra_amount {
    alembra::amount a;
};

// The engine together with copies of what its last answer said, so that the accessors can be
// called after the answer in any order. alembra_answerer_answer resets this state at the start of
// each call.
struct alembra_answerer {
    explicit alembra_answerer(alembra::reading_options options) : engine(options) {}

    alembra::answerer engine;
    // Decides which accessor may give something: element, formula and amount each ask for their
    // own kind, and the error accessor asks for none.
    alembra::answer_kind kind = alembra::answer_kind::none;
    std::size_t read_length = 0;
    // The last answer's suggestion and hint, NUL-terminated.
    std::string suggestion;
    std::string hint;
    // The parts of the last answer, made when first asked for.
    bool parts_made = false;
    // The C++ form of the parts. The two handles below are made from it, while an element is
    // looked up in the shared table by its atomic number.
    alembra::answerer::parts parts;
    // Held inside the answerer and lent to the caller, who must not pass it to
    // alembra_formula_free.
    std::optional<alembra_formula> formula;
    std::optional<alembra_amount> amount;
};

// The engine and the buffer that its replies are copied into. The next start, feed, finish or
// interrupt overwrites that buffer, so a reply pointer is good only until then.
struct alembra_session {
    alembra::session engine;
    std::string reply;  // the last reply, NUL-terminated
};

namespace {

// Every message fits the error's buffer: the end is cut off, never the start.
void set_message(alembra_error& e, std::string_view message) {
    // copy() returns how many bytes it wrote, at most the buffer's size less one, which leaves
    // room for the NUL that it does not write itself.
    const std::size_t n = message.copy(e.message, sizeof e.message - 1);
    e.message[n] = '\0';
}

// Fills the error if the caller gave one and returns the code either way, so that a caller of this
// can report and return in one statement. Offset and length stay 0 when the failure has no place
// in the text.
alembra_status fail(alembra_error* error, alembra_status code, std::string_view message,
                    std::size_t offset = 0, std::size_t length = 0) {
    if (error != nullptr) {
        error->code = code;
        error->offset = offset;
        error->length = length;
        set_message(*error, message);
    }
    return code;
}

// Resets a caller's error on success, so that an error struct used for several calls does not keep
// an older message.
alembra_status succeed(alembra_error* error) {
    if (error != nullptr) {
        error->code = ALEMBRA_OK;
        error->offset = 0;
        error->length = 0;
        error->message[0] = '\0';
    }
    return ALEMBRA_OK;
}

alembra_status out_of_memory(alembra_error* error) {
    // The message is a literal copied into the caller's own buffer, so reporting this needs no
    // memory.
    return fail(error, ALEMBRA_OUT_OF_MEMORY, "Memory ran out.");
}

alembra_status null_argument(alembra_error* error, const char* which) {
    if (error != nullptr) {
        error->code = ALEMBRA_INVALID_ARGUMENT;
        error->offset = 0;
        error->length = 0;
        // snprintf cuts the text to the buffer and ends it with a NUL, without building a string
        // that could itself fail to allocate.
        std::snprintf(error->message, sizeof error->message, "The argument %s is NULL.", which);
    }
    return ALEMBRA_INVALID_ARGUMENT;
}

alembra_status from_error(alembra_error* error, const alembra::error& e) {
    // The value kept if the engine's code matches none of the cases below.
    alembra_status code = ALEMBRA_INVALID_INPUT;
    switch (e.code) {
        case alembra::errc::not_found:
            code = ALEMBRA_NOT_FOUND;
            break;
        case alembra::errc::invalid_input:
            code = ALEMBRA_INVALID_INPUT;
            break;
        case alembra::errc::no_solution:
            code = ALEMBRA_NO_SOLUTION;
            break;
        case alembra::errc::out_of_memory:
            code = ALEMBRA_OUT_OF_MEMORY;
            break;
    }
    // An offset counts only together with a length: an error of length 0 is reported at offset 0,
    // whatever offset it carries.
    return fail(error, code, e.message, e.length != 0 ? e.offset : 0, e.length);
}

// A text argument: NULL only with size 0.
std::optional<std::string_view> text_argument(const char* text, std::size_t size) {
    if (text == nullptr) {
        // NULL with a size is a caller's mistake, told apart by nullopt. NULL with size 0 is the
        // empty text, so the engine still gets to judge it.
        if (size != 0) return std::nullopt;
        return std::string_view();
    }
    return std::string_view(text, size);
}

// Borrows the text of n, so n must outlive the record. A number may have a text but no double;
// then the value is NAN and the last field is 0, and callers should test that field and not the
// value.
alembra_number c_number(const alembra::number& n) {
    return {n.text.c_str(), n.text.size(), n.value.value_or(NAN), n.value.has_value() ? 1 : 0};
}

alembra_number c_number(const std::optional<alembra::number>& n) {
    // A missing number has a NULL text, which tells it from a number whose text is present but
    // whose double is not.
    if (!n) return {nullptr, 0, NAN, 0};
    return c_number(*n);
}

// The element table as C records, made once on first use from the C++
// records, which it keeps so that the texts outlive every caller.
struct element_table {
    std::vector<alembra::element> records;
    std::vector<alembra_element> c_records;
    std::vector<std::size_t> by_atomic_number;  // index into records, or npos
    std::unordered_map<std::string_view, std::size_t> by_symbol;

    element_table() : records(alembra::all_elements()) {
        // Throwing here keeps an empty table from being stored for good in the static of
        // elements().
        if (records.empty()) throw std::bad_alloc();  // all_elements() ran out of memory
        c_records.reserve(records.size());
        for (const alembra::element& e : records) {
            c_records.push_back({e.name.c_str(), e.symbol.c_str(), e.atomic_number,
                                 c_number(e.atomic_weight), c_number(e.electronegativity),
                                 e.oxidation_states.c_str(), c_number(e.boiling_point)});
            const auto n = static_cast<std::size_t>(e.atomic_number);
            // Grows the index to reach n and marks the gaps as npos. If the first element has
            // number 1, the index grows from 0 to 2 entries: entry 0 stays npos and entry 1
            // becomes 0, the position of that record.
            if (n >= by_atomic_number.size()) by_atomic_number.resize(n + 1, npos);
            by_atomic_number[n] = c_records.size() - 1;
            // emplace keeps the first record if a symbol comes twice. The key is a view of the
            // symbol in records, not a copy.
            by_symbol.emplace(e.symbol, c_records.size() - 1);
        }
    }

    const alembra_element* of(int atomic_number) const {
        // The sign is tested before the cast, since a negative int would turn into a huge index.
        if (atomic_number < 0 || static_cast<std::size_t>(atomic_number) >= by_atomic_number.size())
            return nullptr;
        const std::size_t i = by_atomic_number[static_cast<std::size_t>(atomic_number)];
        // The pointer stays good until the program ends, because c_records does not change after
        // construction.
        return i == npos ? nullptr : &c_records[i];
    }

    const alembra_element* of(std::string_view symbol) const {
        auto found = by_symbol.find(symbol);
        return found != by_symbol.end() ? &c_records[found->second] : nullptr;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

// Throws std::bad_alloc when the table cannot be made; the next call tries
// again.
const element_table& elements() {
    // A function's static is made once even when several threads arrive together, and it counts as
    // not made if its constructor throws.
    static const element_table table;
    return table;
}

// Fills a formula handle's composition from its C++ record, whose texts it
// points into. Throws std::bad_alloc.
void make_components(alembra_formula& out) {
    out.components.clear();
    // Reserving first means the push_back calls below do not reallocate.
    out.components.reserve(out.f.composition.size());
    const element_table& table = elements();
    for (const alembra::element_share& share : out.f.composition) {
        // The element pointer is NULL when the table has no such symbol. The three numbers borrow
        // their texts from share, which is a reference into out.f and not a copy.
        out.components.push_back({table.of(share.symbol), c_number(share.count),
                                  c_number(share.mass), c_number(share.percent)});
    }
}

bool valid_notation(alembra_notation notation) {
    // C lets a caller pass any integer as an enum, so the value is tested before options_of, which
    // would take anything but usual for the console's spelling.
    return notation == ALEMBRA_NOTATION_SPACED || notation == ALEMBRA_NOTATION_USUAL;
}

alembra::reading_options options_of(alembra_notation notation) {
    return {.notation = notation == ALEMBRA_NOTATION_USUAL ? alembra::notation::usual
                                                           : alembra::notation::console};
}

alembra_status bad_notation(alembra_error* error) {
    return fail(error, ALEMBRA_INVALID_ARGUMENT, "The notation is neither spaced nor usual.");
}

const char* c_text(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

// Turns an empty string into NULL, so that C callers have one test for a text that is not there.
// c_text does the same for an optional, but lets a present empty string through.
const char* c_text_or_null(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

alembra_status read_formula(std::string_view text, alembra_notation notation, alembra_formula& out,
                            alembra_error* error) {
    if (!valid_notation(notation)) return bad_notation(error);
    alembra::result<alembra::formula> r = alembra::read_formula(text, options_of(notation));
    if (!r) return from_error(error, r.error());
    // The formula moves into the handle before the components are made. Made from r instead, they
    // would point into strings that end with this function.
    out.f = std::move(r).value();
    make_components(out);
    return succeed(error);
}

alembra_status reply(alembra_session* session, std::string_view text, const char** out,
                     std::size_t* size) {
    // The copy comes first, since assign may throw and may move the buffer. The caller's pointers
    // are set only once the text is in its final place.
    session->reply.assign(text);
    if (out != nullptr) *out = session->reply.c_str();
    if (size != nullptr) *size = session->reply.size();
    return ALEMBRA_OK;
}

// The common frame of the session functions: clear the outputs, refuse a NULL session, run one
// engine call and keep its reply.
template <class Call>
alembra_status session_call(alembra_session* session, const char** out, std::size_t* size,
                            Call&& call) {
    if (out != nullptr) *out = nullptr;
    if (size != nullptr) *size = 0;
    if (session == nullptr) return ALEMBRA_INVALID_ARGUMENT;
    try {
        // If call returns a string by value, that temporary lives until this whole statement ends,
        // so reply can still copy from it.
        return reply(session, call(session->engine), out, size);
    } catch (...) {
        // The outputs are still NULL and 0 here, because reply sets them only after its one step
        // that can throw.
        session->reply.clear();
        return ALEMBRA_OUT_OF_MEMORY;
    }
}

// A range test, which relies on Boyle's law having the lowest value of the C enum and the combined
// gas law the highest.
bool valid_law(alembra_gas_law law) { return law >= ALEMBRA_BOYLE && law <= ALEMBRA_COMBINED_GAS; }

alembra::gas_law cpp_law(alembra_gas_law law) { return static_cast<alembra::gas_law>(law); }

// The C and C++ enums are converted by plain casts, in cpp_law, alembra_gas_law_find, the answer
// functions and alembra_session_state. These checks stop the build if a value named here drifts
// apart from its twin.
static_assert(static_cast<int>(alembra::gas_law::boyle) == ALEMBRA_BOYLE);
static_assert(static_cast<int>(alembra::gas_law::charles) == ALEMBRA_CHARLES);
static_assert(static_cast<int>(alembra::gas_law::ideal_gas) == ALEMBRA_IDEAL_GAS);
static_assert(static_cast<int>(alembra::gas_law::combined_gas) == ALEMBRA_COMBINED_GAS);
static_assert(static_cast<int>(alembra::answer_kind::element) == ALEMBRA_ANSWER_ELEMENT);
static_assert(static_cast<int>(alembra::answer_kind::compound) == ALEMBRA_ANSWER_COMPOUND);
static_assert(static_cast<int>(alembra::answer_kind::amount) == ALEMBRA_ANSWER_AMOUNT);
static_assert(static_cast<int>(alembra::answer_kind::help) == ALEMBRA_ANSWER_HELP);
static_assert(static_cast<int>(alembra::answer_kind::command) == ALEMBRA_ANSWER_COMMAND);
static_assert(static_cast<int>(alembra::answer_kind::none) == ALEMBRA_ANSWER_NONE);
// (answer_kind::out_of_memory is no kind in C but a status of its own.)
static_assert(static_cast<int>(alembra::awaiting::query) == ALEMBRA_AWAITING_QUERY);
static_assert(static_cast<int>(alembra::awaiting::entry) == ALEMBRA_AWAITING_ENTRY);
static_assert(static_cast<int>(alembra::awaiting::menu_choice) == ALEMBRA_AWAITING_MENU_CHOICE);
static_assert(static_cast<int>(alembra::awaiting::nothing) == ALEMBRA_AWAITING_NOTHING);

// Copies at most size - 1 bytes and a NUL.
void copy_text(char* to, std::size_t size, std::string_view text) {
    // The size must be at least 1, as 0 less 1 would wrap to a huge count. Both callers pass the
    // sizeof of an array.
    const std::size_t n = text.copy(to, size - 1);
    to[n] = '\0';
}

}  // namespace

extern "C" {

const char* alembra_version(void) {
    // Kept in a static string so that the returned pointer ends with a NUL and stays good after
    // the call.
    static const std::string text(alembra::version());
    return text.c_str();
}

const char* alembra_status_name(alembra_status status) {
    switch (status) {
        case ALEMBRA_OK:
            return "ok";
        case ALEMBRA_NOT_FOUND:
            return "not_found";
        case ALEMBRA_INVALID_INPUT:
            return "invalid_input";
        case ALEMBRA_NO_SOLUTION:
            return "no_solution";
        case ALEMBRA_OUT_OF_MEMORY:
            return "out_of_memory";
        case ALEMBRA_INVALID_ARGUMENT:
            return "invalid_argument";
        case ALEMBRA_BUFFER_TOO_SMALL:
            return "buffer_too_small";
    }
    // Reached by integers outside the enum, which C allows.
    return "unknown";
}

// --- elements

alembra_status alembra_element_find(const char* text, size_t size, const alembra_element** element,
                                    alembra_error* error) {
    // The output pointer is tested before anything else, because the next step already writes NULL
    // through it. After that, a failure on any path leaves the caller with NULL.
    if (element == nullptr) return null_argument(error, "element");
    *element = nullptr;
    const std::optional<std::string_view> t = text_argument(text, size);
    if (!t) return null_argument(error, "text");
    try {
        const alembra::result<alembra::element> r = alembra::find_element(*t);
        // r is a local copy that ends with this call, so only its atomic number is used, to find
        // the lasting record in the shared table.
        if (!r) return from_error(error, r.error());
        *element = elements().of(r->atomic_number);
        // The engine found the element but the table has no record of it; this is reported with
        // the same status as a table that could not be made.
        if (*element == nullptr) return out_of_memory(error);
        return succeed(error);
    } catch (...) {
        return out_of_memory(error);
    }
}

alembra_status alembra_element_by_number(int64_t atomic_number, const alembra_element** element,
                                         alembra_error* error) {
    if (element == nullptr) return null_argument(error, "element");
    *element = nullptr;
    try {
        // The 64-bit number goes to the engine unnarrowed, so a value too large for an int is
        // judged as it stands and not cut down to some other element.
        const alembra::result<alembra::element> r = alembra::find_element(atomic_number);
        if (!r) return from_error(error, r.error());
        *element = elements().of(r->atomic_number);
        if (*element == nullptr) return out_of_memory(error);
        return succeed(error);
    } catch (...) {
        return out_of_memory(error);
    }
}

size_t alembra_element_count(void) {
    try {
        return elements().c_records.size();
    } catch (...) {
        // 0 means that the table could not be made, as a table that exists has at least one
        // record.
        return 0;
    }
}

const alembra_element* alembra_element_at(size_t index) {
    try {
        const element_table& table = elements();
        // Positions follow the order of all_elements(), not the atomic number: index 0 is the
        // first record.
        return index < table.c_records.size() ? &table.c_records[index] : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// --- formulas

alembra_status alembra_formula_read(const char* text, size_t size, alembra_notation notation,
                                    alembra_formula** formula, alembra_error* error) {
    if (formula == nullptr) return null_argument(error, "formula");
    *formula = nullptr;
    const std::optional<std::string_view> t = text_argument(text, size);
    if (!t) return null_argument(error, "text");
    try {
        alembra_formula* made = new alembra_formula;
        const alembra_status status = read_formula(*t, notation, *made, error);
        if (status != ALEMBRA_OK) {
            delete made;
            return status;
        }
        *formula = made;
        // read_formula has already reset the caller's error through succeed.
        return ALEMBRA_OK;
    } catch (...) {
        return out_of_memory(error);
    }
}

// Ends the strings and component texts taken from this handle. NULL is allowed, as delete ignores
// it.
void alembra_formula_free(alembra_formula* formula) { delete formula; }

const char* alembra_formula_spaced(const alembra_formula* formula) {
    return formula != nullptr ? formula->f.normalized.c_str() : nullptr;
}

alembra_number alembra_formula_weight(const alembra_formula* formula) {
    if (formula == nullptr) return {nullptr, 0, NAN, 0};
    return c_number(formula->f.weight);
}

const char* alembra_formula_name(const alembra_formula* formula) {
    return formula != nullptr && formula->f.name ? formula->f.name->c_str() : nullptr;
}

const char* alembra_formula_description(const alembra_formula* formula) {
    return formula != nullptr && formula->f.description ? formula->f.description->c_str() : nullptr;
}

const char* alembra_formula_hill(const alembra_formula* formula, int spaced) {
    if (formula == nullptr) return nullptr;
    return spaced ? formula->f.hill_spaced.c_str() : formula->f.hill.c_str();
}

int64_t alembra_formula_charge(const alembra_formula* formula) {
    // 0 stands for a NULL handle as well as for a formula without charge.
    return formula != nullptr ? formula->f.charge : 0;
}

size_t alembra_formula_read_length(const alembra_formula* formula) {
    return formula != nullptr ? formula->f.read_length : 0;
}

int alembra_formula_read_whole(const alembra_formula* formula) {
    return formula != nullptr && formula->f.read_whole ? 1 : 0;
}

const char* alembra_formula_suggestion(const alembra_formula* formula) {
    return formula != nullptr ? c_text(formula->f.suggestion) : nullptr;
}

const char* alembra_formula_hint(const alembra_formula* formula) {
    return formula != nullptr ? c_text_or_null(formula->f.hint) : nullptr;
}

size_t alembra_formula_component_count(const alembra_formula* formula) {
    return formula != nullptr ? formula->components.size() : 0;
}

int alembra_formula_component(const alembra_formula* formula, size_t index,
                              alembra_component* component) {
    if (component == nullptr) return 0;
    // An index past the end blanks the caller's record, so a loop that ignores the result does not
    // go on with the previous component.
    if (formula == nullptr || index >= formula->components.size()) {
        *component = alembra_component{};
        return 0;
    }
    *component = formula->components[index];
    // The record is copied, but its texts still belong to the formula handle and its element to
    // the shared table.
    return 1;
}

alembra_status alembra_weigh(const char* text, size_t size, alembra_notation notation,
                             double* weight, alembra_error* error) {
    if (weight == nullptr) return null_argument(error, "weight");
    *weight = NAN;
    const std::optional<std::string_view> t = text_argument(text, size);
    if (!t) return null_argument(error, "text");
    if (!valid_notation(notation)) return bad_notation(error);
    const alembra::result<alembra::number> w = alembra::formula_weight(*t, options_of(notation));
    if (!w) return from_error(error, w.error());
    // The number can have a text without a double. As this function returns only a double, that
    // case is a failure here, while alembra_formula_weight can still hand out the text. The weight
    // stays NAN, as on the other failures.
    if (!w->value) {
        return fail(error, ALEMBRA_INVALID_INPUT, "the formula weighs more than a double holds");
    }
    *weight = *w->value;
    return succeed(error);
}

// --- amounts

alembra_status alembra_amount_convert(const char* line, size_t size, alembra_notation notation,
                                      alembra_amount** amount, alembra_error* error) {
    if (amount == nullptr) return null_argument(error, "amount");
    *amount = nullptr;
    const std::optional<std::string_view> t = text_argument(line, size);
    if (!t) return null_argument(error, "line");
    if (!valid_notation(notation)) return bad_notation(error);
    try {
        alembra::result<alembra::amount> r = alembra::convert_amount(*t, options_of(notation));
        if (!r) return from_error(error, r.error());
        *amount = new alembra_amount{std::move(r).value()};
        return succeed(error);
    } catch (...) {
        return out_of_memory(error);
    }
}

void alembra_amount_free(alembra_amount* amount) { delete amount; }

alembra_number alembra_amount_moles(const alembra_amount* amount) {
    // nullopt selects the overload for optional numbers, which gives the record for a missing
    // number: NULL text, NAN and 0.
    return amount != nullptr ? c_number(amount->a.moles) : c_number(std::nullopt);
}

alembra_number alembra_amount_grams(const alembra_amount* amount) {
    return amount != nullptr ? c_number(amount->a.grams) : c_number(std::nullopt);
}

alembra_number alembra_amount_liters(const alembra_amount* amount) {
    return amount != nullptr ? c_number(amount->a.liters) : c_number(std::nullopt);
}

const char* alembra_amount_formula(const alembra_amount* amount) {
    return amount != nullptr ? amount->a.formula.c_str() : nullptr;
}

const char* alembra_amount_suggestion(const alembra_amount* amount) {
    return amount != nullptr ? c_text(amount->a.suggestion) : nullptr;
}

const char* alembra_amount_hint(const alembra_amount* amount) {
    return amount != nullptr ? c_text_or_null(amount->a.hint) : nullptr;
}

// --- gas laws

alembra_status alembra_gas_law_find(const char* name, size_t size, alembra_gas_law* law) {
    if (law == nullptr) return ALEMBRA_INVALID_ARGUMENT;
    const std::optional<std::string_view> t = text_argument(name, size);
    if (!t) return ALEMBRA_INVALID_ARGUMENT;
    const std::optional<alembra::gas_law> found = alembra::find_gas_law(*t);
    // The caller's law is left as it was when the name is not known, so the status must be looked
    // at first.
    if (!found) return ALEMBRA_NOT_FOUND;
    *law = static_cast<alembra_gas_law>(*found);
    return ALEMBRA_OK;
}

size_t alembra_gas_law_quantity_count(alembra_gas_law law) {
    if (!valid_law(law)) return 0;
    try {
        return alembra::quantities(cpp_law(law)).size();
    } catch (...) {
        return 0;
    }
}

const char* alembra_gas_law_quantity_key(alembra_gas_law law, size_t index) {
    // This also covers a law out of range, since its count is 0 and no index is below 0.
    if (index >= alembra_gas_law_quantity_count(law)) return nullptr;
    // The keys and labels are literals of the engine, NUL-terminated.
    return alembra::quantities(cpp_law(law))[index].key.data();
}

const char* alembra_gas_law_quantity_label(alembra_gas_law law, size_t index) {
    if (index >= alembra_gas_law_quantity_count(law)) return nullptr;
    return alembra::quantities(cpp_law(law))[index].label.data();
}

alembra_status alembra_gas_solve(alembra_gas_law law, const alembra_text* entries, size_t count,
                                 alembra_gas_solution* solution, alembra_error* error) {
    if (solution == nullptr) return null_argument(error, "solution");
    *solution = alembra_gas_solution{};
    if (!valid_law(law)) return fail(error, ALEMBRA_INVALID_ARGUMENT, "There is no such gas law.");
    if (entries == nullptr && count != 0) return null_argument(error, "entries");
    try {
        std::vector<std::optional<std::string>> given;
        given.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // NULL with size 0 marks a quantity as left out and becomes nullopt. A pointer with
            // size 0 is an entry that was given but is empty, and the engine sees the two
            // differently. The positions are kept, so entry i stays at index i.
            if (entries[i].data == nullptr) {
                if (entries[i].size != 0) return null_argument(error, "entries[i].data");
                given.emplace_back();
            } else {
                given.emplace_back(std::string(entries[i].data, entries[i].size));
            }
        }
        const alembra::result<alembra::gas_solution> r =
            alembra::solve_gas_law(cpp_law(law), given);
        if (!r) return from_error(error, r.error());
        // The key and label can be lent without a copy because they are literals, not strings held
        // in r.
        solution->key = r->key.data();
        solution->label = r->label.data();
        solution->value = r->value.value.value_or(NAN);
        // These texts belong to r, which ends with this call, so they are copied into the arrays
        // of the caller's struct and need no freeing.
        copy_text(solution->value_text, sizeof solution->value_text, r->value.text);
        copy_text(solution->text, sizeof solution->text, r->text);
        return succeed(error);
    } catch (...) {
        return out_of_memory(error);
    }
}

// --- any line

alembra_status alembra_answer_line(const char* line, size_t size, char* buffer, size_t buffer_size,
                                   size_t* needed, alembra_answer_kind* kind,
                                   alembra_error* error) {
    if (needed != nullptr) *needed = 0;
    const std::optional<std::string_view> t = text_argument(line, size);
    if (!t) return null_argument(error, "line");
    if (buffer == nullptr && buffer_size != 0) return null_argument(error, "buffer");
    try {
        // An answerer for this one call, so nothing is kept between lines. The view it returns
        // must be copied out before it goes.
        alembra::answerer one;
        const alembra::answer_view a = one.answer(*t);
        // Tested before the cast below, because this kind has no counterpart in the C enum.
        if (a.kind == alembra::answer_kind::out_of_memory) {
            if (kind != nullptr) *kind = ALEMBRA_ANSWER_NONE;
            return out_of_memory(error);
        }
        if (kind != nullptr) *kind = static_cast<alembra_answer_kind>(a.kind);
        // Set before the size is tested, so that a caller can ask for the size first with a NULL
        // buffer of size 0 and then call again. An answer of 11 bytes needs 12: a buffer of 11 is
        // refused, as 11 >= 11, and one of 12 is filled to the last byte. The same test keeps a
        // NULL buffer from reaching the copy.
        if (needed != nullptr) *needed = a.text.size() + 1;
        if (a.text.size() >= buffer_size) {
            return fail(error, ALEMBRA_BUFFER_TOO_SMALL, "The buffer is too small for the answer.");
        }
        a.text.copy(buffer, a.text.size());
        buffer[a.text.size()] = '\0';
        return succeed(error);
    } catch (...) {
        return out_of_memory(error);
    }
}

alembra_status alembra_answerer_new(alembra_answerer** answerer) {
    return alembra_answerer_new_in(ALEMBRA_NOTATION_SPACED, answerer);
}

alembra_status alembra_answerer_new_in(alembra_notation notation, alembra_answerer** answerer) {
    if (answerer == nullptr) return ALEMBRA_INVALID_ARGUMENT;
    *answerer = nullptr;
    if (!valid_notation(notation)) return ALEMBRA_INVALID_ARGUMENT;
    *answerer = new (std::nothrow) alembra_answerer(options_of(notation));
    // The output is NULL exactly when memory ran out, so pointer and status agree.
    return *answerer != nullptr ? ALEMBRA_OK : ALEMBRA_OUT_OF_MEMORY;
}

void alembra_answerer_free(alembra_answerer* answerer) { delete answerer; }

alembra_status alembra_answerer_answer(alembra_answerer* answerer, const char* line, size_t size,
                                       alembra_answer_kind* kind, const char** text,
                                       size_t* text_size) {
    if (text != nullptr) *text = nullptr;
    if (text_size != nullptr) *text_size = 0;
    if (answerer == nullptr) return ALEMBRA_INVALID_ARGUMENT;
    // The last answer is dropped before the new line is even looked at, so a call that fails does
    // not leave the old element, formula or amount to be taken for the new one. Formula and amount
    // pointers lent earlier end here.
    answerer->kind = alembra::answer_kind::none;
    answerer->read_length = 0;
    answerer->suggestion.clear();
    answerer->hint.clear();
    answerer->parts_made = false;
    answerer->formula.reset();
    answerer->amount.reset();
    const std::optional<std::string_view> t = text_argument(line, size);
    if (!t) return ALEMBRA_INVALID_ARGUMENT;
    try {
        const alembra::answer_view a = answerer->engine.answer(*t);
        if (kind != nullptr) *kind = ALEMBRA_ANSWER_NONE;
        if (a.kind == alembra::answer_kind::out_of_memory) {
            if (text != nullptr) *text = "";
            return ALEMBRA_OUT_OF_MEMORY;
        }
        // These copies may throw, so they come before the kind is set. If one does, the kind is
        // still none, both in the answerer and for the caller.
        answerer->suggestion.assign(a.suggestion);
        answerer->hint.assign(a.hint);
        answerer->read_length = a.read_length;
        answerer->kind = a.kind;
        if (kind != nullptr) *kind = static_cast<alembra_answer_kind>(a.kind);
        // The answer's text lies in a string of the answerer, or is a
        // literal: NUL-terminated either way.
        if (text != nullptr) *text = a.text.data() != nullptr ? a.text.data() : "";
        if (text_size != nullptr) *text_size = a.text.size();
        return ALEMBRA_OK;
    } catch (...) {
        return ALEMBRA_OUT_OF_MEMORY;
    }
}

}  // extern "C"

namespace {

// The parts of the answerer's last answer, made once.
bool make_parts(alembra_answerer& a) {
    // Building is put off until an accessor asks, so an answer of which only the text is used
    // costs no parts. Repeated calls return the same handles.
    if (a.parts_made) return true;
    try {
        a.parts = a.engine.last_parts();
        if (a.parts.formula) {
            a.formula.emplace();
            // A copy, so that the component records point into the handle's own formula and not
            // into parts. It must precede make_components, which reads the composition from it.
            a.formula->f = *a.parts.formula;
            make_components(*a.formula);
        }
        if (a.parts.amount) a.amount.emplace(alembra_amount{*a.parts.amount});
        // Set last, so that a failure on the way leaves it false and the next accessor tries
        // again.
        a.parts_made = true;
    } catch (...) {
        // Drops whatever was built before the throw, so a half-made formula without its components
        // is not lent out.
        a.parts = {};
        a.formula.reset();
        a.amount.reset();
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

// Takes a non-const answerer, as do the formula, amount and error accessors, because the first
// call may build the parts.
const alembra_element* alembra_answerer_element(alembra_answerer* answerer) {
    if (answerer == nullptr || answerer->kind != alembra::answer_kind::element) return nullptr;
    if (!make_parts(*answerer) || !answerer->parts.element) return nullptr;
    try {
        // The record is the shared table's, so unlike a formula or an amount it outlives both the
        // next answer and the answerer.
        return elements().of(answerer->parts.element->atomic_number);
    } catch (...) {
        return nullptr;
    }
}

const alembra_formula* alembra_answerer_formula(alembra_answerer* answerer) {
    if (answerer == nullptr || answerer->kind != alembra::answer_kind::compound) return nullptr;
    if (!make_parts(*answerer) || !answerer->formula) return nullptr;
    // Lent, not given: the pointer ends with the next answer or when the answerer is freed.
    return &*answerer->formula;
}

const alembra_amount* alembra_answerer_amount(alembra_answerer* answerer) {
    if (answerer == nullptr || answerer->kind != alembra::answer_kind::amount) return nullptr;
    if (!make_parts(*answerer) || !answerer->amount) return nullptr;
    return &*answerer->amount;
}

size_t alembra_answerer_read_length(const alembra_answerer* answerer) {
    return answerer != nullptr ? answerer->read_length : 0;
}

const char* alembra_answerer_suggestion(const alembra_answerer* answerer) {
    return answerer != nullptr ? c_text_or_null(answerer->suggestion) : nullptr;
}

const char* alembra_answerer_hint(const alembra_answerer* answerer) {
    return answerer != nullptr ? c_text_or_null(answerer->hint) : nullptr;
}

int alembra_answerer_error(alembra_answerer* answerer, alembra_error* error) {
    // Only an answer of kind none can carry an error. The result is 1 when there is one and 0
    // otherwise, not a status.
    if (answerer == nullptr || answerer->kind != alembra::answer_kind::none) return 0;
    if (!make_parts(*answerer) || !answerer->parts.error) return 0;
    // The returned status is not needed, as the code is also in the error. A NULL error is
    // allowed: the caller then learns only that there is one.
    from_error(error, *answerer->parts.error);
    return 1;
}

// --- session

alembra_status alembra_session_new(alembra_session** session) {
    if (session == nullptr) return ALEMBRA_INVALID_ARGUMENT;
    *session = new (std::nothrow) alembra_session;
    return *session != nullptr ? ALEMBRA_OK : ALEMBRA_OUT_OF_MEMORY;
}

void alembra_session_free(alembra_session* session) { delete session; }

alembra_status alembra_session_start(alembra_session* session, const char** reply,
                                     size_t* reply_size) {
    return session_call(session, reply, reply_size, [](alembra::session& s) { return s.start(); });
}

alembra_status alembra_session_feed(alembra_session* session, const char* line, size_t size,
                                    const char** reply, size_t* reply_size) {
    // The line is checked before session_call, so the outputs are cleared by hand here. A refused
    // line does not reach the engine, and the session goes on from where it was.
    const std::optional<std::string_view> t = text_argument(line, size);
    if (!t) {
        if (reply != nullptr) *reply = nullptr;
        if (reply_size != nullptr) *reply_size = 0;
        return ALEMBRA_INVALID_ARGUMENT;
    }
    return session_call(session, reply, reply_size,
                        [&](alembra::session& s) { return s.feed(*t); });
}

alembra_status alembra_session_finish(alembra_session* session, const char** reply,
                                      size_t* reply_size) {
    return session_call(session, reply, reply_size,
                        [](alembra::session& s) { return s.finish_input(); });
}

alembra_status alembra_session_interrupt(alembra_session* session, const char** reply,
                                         size_t* reply_size) {
    return session_call(session, reply, reply_size,
                        [](alembra::session& s) { return s.interrupt(); });
}

alembra_awaiting alembra_session_state(const alembra_session* session) {
    // A NULL session awaits nothing, so a loop that feeds lines until that state ends at once.
    if (session == nullptr) return ALEMBRA_AWAITING_NOTHING;
    return static_cast<alembra_awaiting>(session->engine.state());
}

}  // extern "C"
