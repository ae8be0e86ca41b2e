// The public interface over the engine: each call catches every error of the
// engine and turns it into an error value.
#include "alembra/alembra.hpp"

#include <array>
#include <new>

#include "amounts/conversions.hpp"
#include "compounds/compound_names.hpp"
#include "compounds/compounds.hpp"
#include "compounds/usual_notation.hpp"
#include "elements/elements.hpp"
#include "gas/gas_laws.hpp"
#include "grammar/query_parsing.hpp"
#include "numbers/number.hpp"
#include "query/query_evaluation.hpp"
#include "session/answer_details.hpp"
#include "session/text_interface.hpp"
#include "support/assert.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra {

namespace detail {

// The abort keeps the call from returning even where the assertion is switched off, so no caller
// goes on with a value that is not there.
void value_of_error() noexcept {
    ALEMBRA_ASSERT_MESSAGE(false, "value() of an alembra::result that holds an error");
    std::abort();
}

}  // namespace detail

using namespace answer_details;

namespace {

// The error of memory running out. Its message fits the string's own room,
// so making it takes no memory.
error out_of_memory() noexcept {
    // sizeof counts the terminating zero: 15 characters and the zero make 16. A longer message
    // could need the heap just when the heap is empty, so the check stops the build instead.
    static_assert(sizeof("Memory ran out.") <= 16);
    return error{errc::out_of_memory, "Memory ran out.", 0, 0, std::nullopt};
}

// An error with its message, or the error of memory running out when the
// message cannot be made.
error error_of(errc code, std::string_view message, std::size_t offset = 0,
               std::size_t length = 0) noexcept {
    // Copying the message may itself throw, and an exception leaving a noexcept function ends the
    // program, so it is caught here and answered with the message that needs no memory.
    try {
        return error{code, std::string(message), offset, length, std::nullopt};
    } catch (const std::exception&) {
        return out_of_memory();
    }
}

// Runs the body and turns whatever it throws into an error value: every call
// of the interface goes through here.
template <class T, class Body>
result<T> guarded(Body&& body) noexcept {
    try {
        // The body may also return an error value of its own, which passes through untouched; just
        // what it throws is translated below. An exception of a type that neither handler catches
        // would end the program, as the function is noexcept.
        return body();
    } catch (const values::error& e) {
        return error_of(errc::invalid_input, e.what());
    } catch (const std::exception&) {  // bad_alloc, or a length_error of a huge text
        return out_of_memory();
    }
}

// Whether the value is one of gas_law's enumerators, which an integer cast to
// it need not be.
bool is_law(gas_law law) {
    // There is no default case, so a compiler can warn when an enumerator is added and not listed.
    // A value cast from some other integer matches no case and falls through to false.
    switch (law) {
        case gas_law::boyle:
        case gas_law::charles:
        case gas_law::ideal_gas:
        case gas_law::combined_gas:
            return true;
    }
    return false;
}

// The size of the table in quantities(), which is indexed by the enumerator's integer value; a new
// law needs a larger count and a row there.
constexpr std::size_t law_count = 4;

// Turns the engine's rows for one law into the public type and keeps their order, which is the
// order solve_gas_law expects its entries in.
std::vector<gas_quantity> quantities_of(gas_law law) {
    std::vector<gas_quantity> out;
    for (const gas_laws::law_quantity& q : gas_laws::quantities(law)) {
        out.push_back({q.key, q.label});
    }
    return out;
}

using usual_notation::quoted;

// The error marks the whole text, from offset 0 over its full length, with trailing spaces counted
// too.
error no_element(std::string_view what) {
    return error{errc::not_found, "no element " + quoted(what), 0, what.size(), std::nullopt};
}

// Plain ASCII ranges rather than the C library's tests, so the locale has no say and a negative
// char is simply no letter.
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_letter(char c) { return is_upper(c) || (c >= 'a' && c <= 'z'); }

// Where the console's reading of a formula went wrong, for its error: the
// first name that is no element, the first count that is no whole number.
error reading_error(std::string_view text, compounds::reading found) {
    error e;
    e.code = errc::invalid_input;
    if (found == compounds::reading::unknown_element) {
        // Looks up each unbroken run of letters as one name and stops at the first that is not in
        // the table. In "H2Xx3" the runs are "H" at 0 and "Xx" at 2; with the first known and the
        // second not, the error has offset 2 and length 2.
        for (std::size_t i = 0; i < text.size();) {
            if (!is_letter(text[i])) {
                ++i;
                continue;
            }
            // The character at i is a letter, so end moves at least one step past it, and setting
            // i to end below cannot loop forever.
            std::size_t end = i;
            while (end < text.size() && is_letter(text[end])) ++end;
            const std::string_view name = text.substr(i, end - i);
            if (elements::text_element(name) == nullptr) {
                e.offset = i;
                e.length = name.size();
                e.message = "no element " + quoted(name);
                return e;
            }
            i = end;
        }
        // Reached when each run of letters is a known name; the error then has a message but marks
        // no place in the text.
        e.message = "the formula names an element that is not in the table";
        return e;
    }
    // A count that is no whole number: digits, "." and "/" with a "." or "/",
    // right after a letter or ")".
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!(is_letter(text[i - 1]) || text[i - 1] == ')')) continue;
        std::size_t end = i;
        bool fraction = false;
        while (end < text.size() &&
               ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == '/')) {
            fraction |= text[end] == '.' || text[end] == '/';
            ++end;
        }
        if (fraction) {
            const std::string_view count = text.substr(i, end - i);
            e.offset = i;
            e.length = count.size();
            e.message = "the count " + quoted(count) + " is no whole number";
            return e;
        }
    }
    e.message = "a count in the formula is no whole number";
    return e;
}

// The reading error counts from the start of the formula, the caller's error from the start of its
// line; shift is where the formula begins in that line. For "5 g H2O" the shift is 4, so an error
// at offset 2 of the formula is reported at 6.
error usual_error(const usual_notation::reading_error& r, std::size_t shift = 0) {
    return error{errc::invalid_input, r.message, r.offset + shift, r.length, std::nullopt};
}

// For a formula that was read but has no weight. Trailing spaces are left out of both the quoted
// text and the marked length.
error too_heavy(std::string_view text) {
    const std::string_view read = without_trailing_spaces(text);
    return error{errc::invalid_input,
                 "the formula " + quoted(read) + " weighs more than a float can hold", 0,
                 read.size(), std::nullopt};
}

// A formula of the console's notation from its reading.
formula make_formula(read_result& r, bool composition) {
    // The caller must have checked that the weight is present, as it is dereferenced without a
    // test. The printed text is moved out of r, so later code has to take it from the result's
    // normalized field.
    formula out;
    out.normalized = std::move(r.printed);
    // The notes are looked up by weight and not by spelling, so two spellings with the same weight
    // get the same name and description. Without notes both fields stay as they were made.
    if (const compound_names::compound_notes* notes =
            compound_names::notes_for_weight(*r.found.weight)) {
        out.name = notes->name;
        out.description = notes->description;
    }
    out.weight = to_number(*r.found.weight);
    if (composition) add_composition(out, out.normalized, *r.found.weight);
    return out;
}

result<formula> read_console_formula(std::string_view text, bool composition) {
    read_result r = read_text(text);
    // Filled in just on the failing ways; a formula with a weight leaves it unused.
    error e;
    switch (r.found.found) {
        case compounds::reading::formula:
            break;
        case compounds::reading::no_formula:
            e = error{errc::not_found, "no formula starts " + quoted(text), 0,
                      without_trailing_spaces(text).size(), std::nullopt};
            break;
        case compounds::reading::bad_count:
        case compounds::reading::unknown_element:
            e = reading_error(text, r.found.found);
            break;
    }
    // A reading can succeed and still have no weight. It is given its error here so that the test
    // below handles both kinds of failure and adds the suggestion in one place.
    if (r.is_formula() && !r.found.weight) e = too_heavy(text);
    if (!r.is_formula() || !r.found.weight) {
        e.suggestion = suggestion_for_unanswered(text);
        return e;
    }
    formula out = make_formula(r, composition);
    out.read_length = r.length;
    // The grammar may stop before the end of the text. That is still a result, and read_whole
    // tells the caller whether anything but spaces was left over.
    out.read_whole = only_spaces_after(text, r.length);
    // Uses the normalized text of the result, because make_formula has already moved the printed
    // text out of r.
    advice a = advise(text, out.normalized, r.length);
    out.folded = folded_names(a.folded);
    out.suggestion = std::move(a.suggestion);
    out.hint = std::move(a.hint);
    return out;
}

// Reads in two steps: the usual notation is turned into a spelling the console grammar knows, and
// that spelling is read and weighed like console text. Errors quote and mark the caller's text,
// not the spelling.
result<formula> read_usual_formula(std::string_view text, bool composition) {
    usual_notation::outcome o = usual_notation::read(text);
    if (o.error) return usual_error(*o.error);
    const std::string& spelled = o.formula->spelling;
    read_result r = read_text(spelled);
    // The two grammars must agree: a spelling that the console grammar cannot read to its end
    // would give the weight of a different formula.
    ALEMBRA_ASSERT_MESSAGE(r.is_formula() && only_spaces_after(spelled, r.length),
                           "the console grammar reads the usual notation's spelling whole");
    if (!r.found.weight) return too_heavy(text);
    formula out = make_formula(r, composition);
    out.charge = o.formula->charge;
    // The length is measured in the caller's text, since r.length counts characters of the
    // spelling, which can differ.
    out.read_length = without_trailing_spaces(text).size();
    out.read_whole = true;
    return out;
}

}  // namespace

std::string_view version() noexcept { return text_interface::version; }

result<element> find_element(std::string_view designator) noexcept {
    return guarded<element>([&]() -> result<element> {
        std::optional<std::string_view> word = query_parsing::number_or_letters(designator);
        // The test for an empty word has to come before front() is called on it below.
        if (!word || word->empty()) return no_element(designator);
        const elements::element* e = nullptr;
        // The first character decides the way: a letter leads to the lookup by text, anything else
        // has to read as a whole number. A number such as 2.5 leaves e null and ends in the same
        // error as an unknown name.
        if (query_parsing::nonspace_alphabetic_char(word->front())) {
            e = elements::text_element(*word);
        } else if (std::optional<values::Number> n = values::read_number(*word);
                   n && n->is_integer()) {
            e = elements::atomic_number_element(*n);
        }
        if (e == nullptr) return no_element(designator);
        return public_element(*e);
    });
}

// Takes any 64-bit value, negative ones included; a number the table does not have comes back as
// null and becomes the error. There is no text to mark, so offset and length stay 0.
result<element> find_element(std::int64_t atomic_number) noexcept {
    return guarded<element>([&]() -> result<element> {
        const elements::element* e = elements::atomic_number_element(values::Number(atomic_number));
        if (e == nullptr) {
            return error_of(errc::not_found,
                            values::format(values::to_text, "no element has the atomic number ~A",
                                           values::Number(atomic_number)));
        }
        return public_element(*e);
    });
}

std::vector<element> all_elements() noexcept {
    try {
        std::vector<element> out;
        for (const elements::element* e : elements::elements_table())
            out.push_back(public_element(*e));
        return out;
    } catch (const std::exception&) {
        // A failure halfway gives an empty list and not the elements gathered so far.
        return {};
    }
}

result<formula> read_formula(std::string_view text, reading_options options) noexcept {
    return guarded<formula>([&]() -> result<formula> {
        switch (options.notation) {
            case notation::console:
                return read_console_formula(text, options.composition);
            case notation::usual:
                return read_usual_formula(text, options.composition);
        }
        // Reached when the notation holds an integer that is none of the enumerators.
        return error_of(errc::invalid_input, "no such notation");
    });
}

// Takes the weight straight from the reading and skips the names, the composition and the advice
// that read_formula would build. It is also stricter: text left over after the formula is an error
// here, while read_formula returns the part it read.
result<number> formula_weight(std::string_view text, reading_options options) noexcept {
    return guarded<number>([&]() -> result<number> {
        // Declared outside the branch because spelled becomes a view of the string it holds, which
        // has to live until the reading is done.
        std::optional<usual_notation::outcome> usual;
        std::string_view spelled = text;
        if (options.notation == notation::usual) {
            usual.emplace(usual_notation::read(text));
            if (usual->error) return usual_error(*usual->error);
            spelled = usual->formula->spelling;
        }
        read_result r = read_text(spelled);
        if (!r.is_formula() || !r.found.weight) {
            // The rare way: read_formula's own error, told once.
            result<formula> f = read_formula(text, options);
            // read_formula reads the same text again and should fail the same way; should it
            // succeed, the weight is what was lacking here, so that error is given.
            error e = f ? too_heavy(text) : f.error();
            e.suggestion.reset();
            return e;
        }
        // In the console's notation spelled is the text itself, so r.length is a position in both.
        // With 3 characters read of a text of 7 that has no trailing spaces, the error marks
        // offset 3 and length 4.
        if (!only_spaces_after(spelled, r.length)) {
            const std::size_t end = without_trailing_spaces(text).size();
            return error_of(errc::invalid_input,
                            "only " + usual_notation::quoted(text.substr(0, r.length)) +
                                " of the text is a formula",
                            r.length, end - r.length);
        }
        return to_number(*r.found.weight);
    });
}

std::optional<std::string> suggest_spelling(std::string_view text) noexcept {
    try {
        read_result r = read_text(text);
        // A readable text can still have a better spelling, so it is advised too; an unreadable or
        // unweighable one goes to the search for unanswered texts.
        if (r.is_formula() && r.found.weight) return advise(text, r.printed, r.length).suggestion;
        return suggestion_for_unanswered(text);
    } catch (const std::exception&) {  // nested too deeply, or memory ran out
        return std::nullopt;
    }
}

result<amount> convert_amount(std::string_view line, reading_options options) noexcept {
    return guarded<amount>([&]() -> result<amount> {
        std::optional<query_parsing::query_parse_result> q = query_parsing::amount_query(line);
        if (!q) {
            return error_of(errc::not_found, "the line is no amount, unit and formula", 0,
                            line.size());
        }
        // The subtraction holds only while the parsed parts are views into line itself. It gives
        // the formula's place in the line, which shifts the offsets and lengths below: 4 for "5 g
        // H2O".
        const std::size_t begin = static_cast<std::size_t>(q->compound.data() - line.data());
        std::optional<values::Number> given = values::read_number(q->amount);
        if (!given) {
            return error_of(errc::invalid_input,
                            "the amount " + quoted(q->amount) + " is no number", 0,
                            q->amount.size());
        }
        std::string_view formula_text = q->compound;
        std::int64_t charge = 0;
        std::optional<usual_notation::outcome> usual;
        if (options.notation == notation::usual) {
            usual = usual_notation::read(q->compound);
            if (usual->error) return usual_error(*usual->error, begin);
            formula_text = usual->formula->spelling;
            charge = usual->formula->charge;
        }
        read_result r = read_text(formula_text);
        if (!r.is_formula()) {
            // The reading error counts from the start of the formula, so begin is added below. For
            // "5 g H2.5O" offset 1 becomes 5. When no formula was found at all, this error is
            // replaced by one that marks the whole formula text.
            error e = reading_error(formula_text, r.found.found);
            if (r.found.found == compounds::reading::no_formula) {
                e = error{errc::invalid_input, "no formula starts " + quoted(q->compound), begin,
                          without_trailing_spaces(q->compound).size(), std::nullopt};
            } else {
                e.offset += begin;
            }
            e.suggestion = suggestion_for_unanswered(line);
            return e;
        }
        // Tested before converting so that the error can mark the unit's place in the line. Only
        // the first character is tested as a prefix: "dag" passes as "d" and "ag", and since "ag"
        // is no known base unit the three amounts come back absent.
        if (!conversions::is_base_unit(q->units) &&
            !conversions::is_metric_prefix(q->units.substr(0, 1))) {
            const std::size_t at = static_cast<std::size_t>(q->units.data() - line.data());
            return error_of(errc::invalid_input, "the unit " + quoted(q->units) + " is not known",
                            at, q->units.size());
        }
        conversions::conversion converted =
            conversions::convert_amount(*given, q->units, r.found.weight);
        amount out;
        out.moles = to_number(converted.moles);
        out.grams = to_number(converted.grams);
        out.liters = to_number(converted.liters);
        out.formula = std::move(r.printed);
        out.charge = charge;
        // The usual notation was read whole or failed above, so there is no advice to add, and the
        // length is counted in the line, not in the respelled formula.
        if (usual) {
            out.read_length = begin + without_trailing_spaces(q->compound).size();
            out.read_whole = true;
            return out;
        }
        out.read_length = begin + r.length;
        out.read_whole = only_spaces_after(line, out.read_length);
        advice a = advise(q->compound, out.formula, r.length);
        // The advice covers the formula alone, so the start of the line is put before it to make a
        // full replacement line: "5 g " and "H2O" give "5 g H2O".
        if (a.suggestion) out.suggestion = std::string(line.substr(0, begin)) + *a.suggestion;
        out.hint = std::move(a.hint);
        return out;
    });
}

std::span<const gas_quantity> quantities(gas_law law) noexcept {
    try {
        // Built once, at the first call, and kept until the program ends, so the returned spans
        // stay valid. The rows must stand in the order of the enumerators' values, since the law
        // is cast to the index.
        static const std::array<std::vector<gas_quantity>, law_count> all = {
            quantities_of(gas_law::boyle), quantities_of(gas_law::charles),
            quantities_of(gas_law::ideal_gas), quantities_of(gas_law::combined_gas)};
        // Has to come before the indexing, as a law cast from some other integer would reach
        // outside the array.
        if (!is_law(law)) return {};
        return all[static_cast<std::size_t>(law)];
    } catch (const std::exception&) {
        return {};  // memory ran out: tried again at the next call
    }
}

std::optional<gas_law> find_gas_law(std::string_view name) noexcept {
    if (name == "boyle") return gas_law::boyle;
    if (name == "charles") return gas_law::charles;
    if (name == "idealgas" || name == "ideal_gas") return gas_law::ideal_gas;
    if (name == "combinedgas" || name == "combined_gas") return gas_law::combined_gas;
    return std::nullopt;
}

std::optional<number> read_entry(std::string_view text) noexcept {
    try {
        if (std::optional<values::Number> n = gas_laws::read_entry(text)) {
            return to_number(*n);
        }
    } catch (const std::exception&) {
        // memory ran out: as an entry that cannot be read
    }
    return std::nullopt;
}

result<gas_solution> solve_gas_law(gas_law law,
                                   std::span<const std::optional<std::string>> entries) noexcept {
    return guarded<gas_solution>([&]() -> result<gas_solution> {
        if (!is_law(law)) return error_of(errc::invalid_input, "No such gas law.");
        std::span<const gas_laws::law_quantity> asked = gas_laws::quantities(law);
        // Entries are matched to the law's quantities by position, so a different count would
        // leave no sure pairing.
        if (entries.size() != asked.size()) {
            return error_of(
                errc::invalid_input,
                values::format(values::to_text, "The law takes ~A quantities, not ~A.",
                               values::Number(asked.size()), values::Number(entries.size())));
        }
        std::vector<std::optional<values::Number>> read;
        read.reserve(entries.size());
        for (const std::optional<std::string>& entry : entries) {
            // An entry that cannot be read counts as blank, just like an absent one. If it is the
            // only such entry, it is the quantity solved for.
            read.push_back(entry ? gas_laws::read_entry(*entry) : std::nullopt);
        }
        // missing_quantity and solve below rely on exactly one gap; none or several end here.
        if (!gas_laws::just_one_missing(read)) {
            return error_of(errc::invalid_input, gas_laws::not_one_blank_message(law));
        }
        const gas_laws::law_quantity& unknown = asked[gas_laws::missing_quantity(read)];
        std::optional<values::Number> value = gas_laws::solve(law, read);
        if (!value) {
            return error_of(
                errc::no_solution,
                values::format(values::to_text, gas_laws::no_answer_message, unknown.label));
        }
        return gas_solution{
            .key = unknown.key,
            .label = unknown.label,
            .value = to_number(*value),
            .text = values::format(values::to_text, unknown.result_message, *value)};
    });
}

answer answer_line(std::string_view line) noexcept {
    answerer one;
    // The view's text belongs to the answerer, which is gone when this function returns, so it is
    // copied into the answer first.
    answer_view a = one.answer(line);
    try {
        return {a.kind, std::string(a.text)};
    } catch (const std::exception&) {
        return {answer_kind::out_of_memory, {}};
    }
}

// --- answerer -----------------------------------------------------------

struct answerer::impl {
    explicit impl(reading_options o) : options(o) {}

    reading_options options;
    // Holds the text of the last answer. The views handed out point into its buffer and last_parts
    // reads it again, so it is left alone until the next answer.
    values::stream out;
    query_evaluation::scratch scratch;
    std::string spelled;                   // the line respelled from the usual notation
    answer_kind kind = answer_kind::none;  // of the last answer
    answer_details::advised details;       // and what the usual notation says of it

    answer_kind answer_console(std::string_view line);
    answer_kind answer_usual(std::string_view line);

    // Leaves the buffers alone: answer clears the text itself, and answer_usual clears the
    // respelled line.
    void reset() {
        kind = answer_kind::none;
        details.clear();
    }
};

// When memory runs out impl_ is null instead of the constructor failing, so each method has to
// test it before use.
answerer::answerer(reading_options options) noexcept : impl_(new (std::nothrow) impl(options)) {}
// Defaulted here and not in the class, because deleting impl_ needs the complete type of impl.
answerer::~answerer() = default;
answerer::answerer(answerer&&) noexcept = default;
answerer& answerer::operator=(answerer&&) noexcept = default;

namespace {

answer_kind public_kind(query_evaluation::answer_kind k) {
    switch (k) {
        case query_evaluation::answer_kind::amount:
            return answer_kind::amount;
        case query_evaluation::answer_kind::element:
            return answer_kind::element;
        case query_evaluation::answer_kind::compound:
            return answer_kind::compound;
        case query_evaluation::answer_kind::none:
            return answer_kind::none;
    }
    return answer_kind::none;
}

// Answers the line in the console's notation, with the usual notation's
// advice on the formula read.
}  // namespace

answer_kind answerer::impl::answer_console(std::string_view line) {
    const query_evaluation::answer_kind k = query_evaluation::answer_query(line, out, scratch);
    // The engine reports exhausted memory as no answer plus a flag; without this test it would
    // look like a line that cannot be understood.
    if (k == query_evaluation::answer_kind::none && scratch.parts().memory_ran_out) {
        return answer_kind::out_of_memory;
    }
    // Also called when there was no answer, which is how an unanswered line can still get a
    // suggestion.
    answer_details::advise_console(k, scratch.parts(), out.buffer(), line, details);
    return public_kind(k);
}

// Answers the line as the console answers its formula's spelling in the
// usual notation.
answer_kind answerer::impl::answer_usual(std::string_view line) {
    impl& state = *this;
    state.spelled.clear();
    std::size_t shift = 0;
    std::string_view formula_text = line;
    // In an amount line just the formula is respelled; the amount and unit before it are copied
    // unchanged. For "5 g H2O" shift is 4 and spelled begins with "5 g ". Any other line is taken
    // as a formula from its first character.
    if (std::optional<query_parsing::query_parse_result> q = query_parsing::amount_query(line)) {
        shift = static_cast<std::size_t>(q->compound.data() - line.data());
        formula_text = q->compound;
        state.spelled.assign(line.substr(0, shift));
    }
    usual_notation::outcome o = usual_notation::read(formula_text);
    if (o.error) {
        // Stored before the element is tried, and taken back if the line turns out to name one, so
        // that last_error has it in the other case.
        state.details.failure = usual_error(*o.error, shift);
        // A word that names an element by its name or number, in any case.
        if (shift == 0 && query_parsing::number_or_letters(line)) {
            const query_evaluation::answer_kind k =
                query_evaluation::answer_query(line, state.out, state.scratch);
            if (k == query_evaluation::answer_kind::element) {
                state.details.failure.reset();
                return answer_kind::element;
            }
            // The trial query may have written an answer that is not wanted, so its text is
            // dropped.
            state.out.buffer().clear();
        }
        return answer_kind::none;
    }
    state.spelled += o.formula->spelling;
    const query_evaluation::answer_kind k =
        query_evaluation::answer_query(state.spelled, state.out, state.scratch);
    if (k == query_evaluation::answer_kind::none) {
        if (state.scratch.parts().memory_ran_out) return answer_kind::out_of_memory;
        return answer_kind::none;
    }
    state.details.charge = o.formula->charge;
    // Counted in the caller's line, not in the respelled one that the query was run on.
    state.details.read_length = shift + without_trailing_spaces(formula_text).size();
    state.details.read_whole = true;
    return public_kind(k);
}

answer_view answerer::answer(std::string_view line) noexcept {
    const answer_view ran_out{answer_kind::out_of_memory, {}, 0, {}, {}};
    // A fresh impl is made with the default reading options, since those given at construction
    // were held by the one that is gone.
    if (!impl_)
        impl_.reset(new (std::nothrow) impl(reading_options{}));  // moved from, or memory ran out
    if (!impl_) return ran_out;
    impl& state = *impl_;
    state.reset();
    std::string& text = state.out.buffer();
    // The storage of one huge answer is not kept for the short ones after it.
    constexpr std::size_t kept_capacity = 1 << 20;
    // clear() would keep the storage, so the string is swapped with an empty temporary that frees
    // it. The limit is 1 << 20, or 1048576 bytes, and applies to each of the two strings
    // separately.
    if (text.capacity() > kept_capacity) std::string().swap(text);
    if (state.spelled.capacity() > kept_capacity) std::string().swap(state.spelled);
    text.clear();
    try {
        // Commands are recognised before the line is read as a query. A command other than help is
        // returned with its kind and no text.
        if (std::optional<text_interface::command> c = text_interface::get_alembra_command(line)) {
            if (*c == text_interface::command::help) {
                state.kind = answer_kind::help;
                return {answer_kind::help, text_interface::help_string(), 0, {}, {}};
            }
            state.kind = answer_kind::command;
            return {answer_kind::command, {}, 0, {}, {}};
        }
        switch (state.options.notation) {
            case notation::console:
                state.kind = state.answer_console(line);
                break;
            case notation::usual:
                state.kind = state.answer_usual(line);
                break;
        }
    } catch (const std::exception&) {
        // bad_alloc, or a length_error of a huge text (the engine's own
        // errors are caught where they arise)
        state.reset();
        text.clear();
        state.kind = answer_kind::out_of_memory;
    }
    // The text and suggestion are views into the answerer's own storage, so they hold until the
    // next call of answer or the end of the answerer.
    answer_view a;
    a.kind = state.kind;
    switch (state.kind) {
        case answer_kind::element:
            a.text = text;
            if (state.details.suggestion) a.suggestion = *state.details.suggestion;
            a.hint = state.details.hint;
            break;
        case answer_kind::compound:
        case answer_kind::amount:
            a.text = text;
            a.read_length = state.details.read_length;
            if (state.details.suggestion) a.suggestion = *state.details.suggestion;
            a.hint = state.details.hint;
            break;
        case answer_kind::none:
            // The buffer is not used here; the text is the fixed reply to a line that was not
            // understood. Why it failed is told by last_error.
            a.text = text_interface::bad_query_text;
            if (state.details.suggestion) a.suggestion = *state.details.suggestion;
            break;
        case answer_kind::out_of_memory:
            break;
        case answer_kind::help:
        case answer_kind::command:
            break;  // returned above
    }
    return a;
}

answerer::parts answerer::last_parts() const noexcept {
    if (!impl_) return {};
    impl& state = *impl_;
    // Works from the state the last call of answer left behind. Before the first call the kind is
    // none.
    return answer_details::parts_of(state.kind, state.scratch.parts(), state.out.buffer(),
                                    state.details);
}

std::optional<error> answerer::last_error() const noexcept {
    if (!impl_) return std::nullopt;
    try {
        return answer_details::error_of_answer(impl_->kind, impl_->details);
    } catch (const std::exception&) {
        // Building the error can run out of memory too, so nothing returned does not prove that
        // the last line was answered.
        return std::nullopt;
    }
}

std::string_view bad_query_text() noexcept { return text_interface::bad_query_text; }

std::string_view help_text() noexcept {
    try {
        return text_interface::help_string();
    } catch (const std::exception&) {
        return {};
    }
}

std::span<const std::string_view> command_words() noexcept {
    return text_interface::command_words();
}

}  // namespace alembra
