// The public interface over the engine: each call catches every error of the
// engine and turns it into an error value.
#include "alembra/alembra.hpp"

#include <array>
#include <new>
#include <unordered_map>

#include "amounts/conversions.hpp"
#include "compounds/compound_names.hpp"
#include "compounds/compounds.hpp"
#include "compounds/spelling.hpp"
#include "elements/elements.hpp"
#include "gas/gas_laws.hpp"
#include "grammar/query_parsing.hpp"
#include "numbers/float_text.hpp"
#include "numbers/number.hpp"
#include "query/query_evaluation.hpp"
#include "session/text_interface.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra {

namespace {

error out_of_memory() { return error{errc::out_of_memory, "Memory ran out."}; }

// Runs the body and turns whatever it throws into an error value: every call
// of the interface goes through here.
template <class T, class Body>
result<T> guarded(Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return out_of_memory();
    } catch (const values::error& e) {
        return error{errc::invalid_input, e.what()};
    } catch (const std::exception& e) {  // a length_error of a huge text, say
        return error{errc::out_of_memory, e.what()};
    }
}

// The nearest double to a float's printed text ("18.01528", "0.5d0"): a
// weight then compares equal to the number every front end prints, where the
// single float widened would not (18.015279769897461). Nothing for a text of
// another form.
std::optional<double> nearest_double(std::string_view printed) {
    char digits[64];
    if (printed.size() > sizeof digits) return std::nullopt;
    for (std::size_t i = 0; i < printed.size(); ++i)  // the double's exponent marker
        digits[i] = printed[i] == 'd' ? 'e' : printed[i];
    return values::detail::read_double({digits, printed.size()});
}

// A number whose text is printed already. An exact value becomes its nearest
// double, a float the nearest double to its text; both are the nearest double
// to the printed number.
number to_number(const values::Number& n, std::string_view printed) {
    number out;
    out.text = printed;
    try {
        out.value = n.is_float() ? nearest_double(printed) : values::to_float64(n);
    } catch (const values::arithmetic_error&) {
        // beyond a double's range: the text alone
    }
    return out;
}

number to_number(const values::Number& n) { return to_number(n, values::print_number(n)); }

std::optional<number> to_number(const std::optional<values::Number>& n) {
    if (!n) return std::nullopt;
    return to_number(*n);
}

element to_element(const elements::element& e) {
    element out;
    out.name = e.name();
    out.symbol = e.symbol();
    out.atomic_number = static_cast<int>(e.atomic_number().to_int64().value_or(0));
    out.atomic_weight = to_number(e.atomic_weight());
    out.electronegativity = to_number(e.electronegativity());
    out.oxidation_states = e.oxidation_states();
    out.boiling_point = to_number(e.boiling_point());
    return out;
}

// The public record of an element, made once per element of the table on
// first use, since making one prints three numbers. Element records never
// change and are never freed; a record added to the table later (only tests
// do that) has none made ahead and is converted each time.
element public_element(const elements::element& e) {
    using record_map = std::unordered_map<const elements::element*, element>;
    static const record_map records = [] {
        record_map made;
        for (const elements::element* in_table : elements::elements_table()) {
            made.emplace(in_table, to_element(*in_table));
        }
        return made;
    }();
    auto found = records.find(&e);
    return found != records.end() ? found->second : to_element(e);
}

error no_element(std::string_view what) {
    return error{errc::not_found,
                 values::format(values::to_text, "No element is called ~S.", what)};
}

// Whether nothing but spaces follows the first `read` bytes of the text.
bool only_spaces_after(std::string_view text, std::size_t read) {
    return text.find_first_not_of(' ', read) == std::string_view::npos;
}

// The formula at the start of the text, read as the answers read it: its
// printed form, weight (absent when no float holds it) and how much of the
// text it took up. Raises nothing but the grammar's nesting limit.
struct read_result {
    compounds::weighed_formula found;
    std::string printed;
    std::size_t length = 0;

    bool is_formula() const { return found.found == compounds::reading::formula; }
};

read_result read_text(std::string_view text) {
    read_result r;
    r.found = compounds::read_and_weigh(text, r.printed, &r.length);
    return r;
}

// Whether the text reads whole as a formula whose elements are all in the
// table. Raises nothing for a text that is no such formula, since this is
// asked of every line without an answer, and raising costs far more than the
// reading.
bool reads_whole(std::string_view text) {
    const read_result r = read_text(text);
    return r.is_formula() && only_spaces_after(text, r.length);
}

std::optional<std::string> suggestion_for(std::string_view text) {
    std::optional<std::string> candidate = spelling::respell(text);
    if (!candidate || *candidate == text) return std::nullopt;
    try {
        const read_result r = read_text(*candidate);
        // One that weighs too much for a float is no help either.
        if (!r.is_formula() || !r.found.weight || !only_spaces_after(*candidate, r.length)) {
            return std::nullopt;
        }
    } catch (const values::error&) {
        return std::nullopt;
    }
    return candidate;
}

// Whether the value is one of gas_law's enumerators, which an integer cast to
// it need not be.
bool is_law(gas_law law) {
    switch (law) {
        case gas_law::boyle:
        case gas_law::charles:
        case gas_law::ideal_gas:
        case gas_law::combined_gas:
            return true;
    }
    return false;
}

constexpr std::size_t law_count = 4;

std::vector<gas_quantity> quantities_of(gas_law law) {
    std::vector<gas_quantity> out;
    for (const gas_laws::law_quantity& q : gas_laws::quantities(law)) {
        out.push_back({q.key, q.label});
    }
    return out;
}

awaiting public_state(text_interface::awaiting a) {
    switch (a) {
        case text_interface::awaiting::query:
            return awaiting::query;
        case text_interface::awaiting::entry:
            return awaiting::entry;
        case text_interface::awaiting::menu_choice:
            return awaiting::menu_choice;
        case text_interface::awaiting::nothing:
            return awaiting::nothing;
    }
    return awaiting::nothing;
}

}  // namespace

std::string_view version() { return text_interface::version; }

result<element> find_element(std::string_view designator) {
    return guarded<element>([&]() -> result<element> {
        std::optional<std::string_view> word = query_parsing::number_or_letters(designator);
        if (!word || word->empty()) return no_element(designator);
        const elements::element* e = nullptr;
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

result<element> find_element(std::int64_t atomic_number) {
    return guarded<element>([&]() -> result<element> {
        const elements::element* e = elements::atomic_number_element(values::Number(atomic_number));
        if (e == nullptr) {
            return error{errc::not_found,
                         values::format(values::to_text, "No element has the atomic number ~A.",
                                        values::Number(atomic_number))};
        }
        return public_element(*e);
    });
}

std::vector<element> all_elements() {
    try {
        std::vector<element> out;
        for (const elements::element* e : elements::elements_table())
            out.push_back(public_element(*e));
        return out;
    } catch (const std::exception&) {
        return {};
    }
}

result<formula> read_formula(std::string_view text) {
    return guarded<formula>([&]() -> result<formula> {
        read_result r = read_text(text);
        switch (r.found.found) {
            case compounds::reading::formula:
                break;
            case compounds::reading::no_formula:
                return error{errc::not_found, "No formula starts the text."};
            case compounds::reading::bad_count:
                return error{errc::invalid_input, "A count in the formula is not a whole number."};
            case compounds::reading::unknown_element:
                return error{errc::invalid_input,
                             "The formula names an element that is not in the table."};
        }
        if (!r.found.weight) {
            return error{errc::invalid_input, "The formula weighs more than a float can hold."};
        }
        formula out;
        out.normalized = std::move(r.printed);
        if (const compound_names::compound_notes* notes =
                compound_names::notes_for_weight(*r.found.weight)) {
            out.name = notes->name;
            out.description = notes->description;
        }
        out.weight = to_number(*r.found.weight);
        out.read_length = r.length;
        out.read_whole = only_spaces_after(text, r.length);
        if (!out.read_whole) out.suggestion = suggestion_for(text);
        return out;
    });
}

std::optional<std::string> suggest_spelling(std::string_view text) {
    try {
        if (reads_whole(text)) return std::nullopt;
        return suggestion_for(text);
    } catch (const values::error&) {
        return suggestion_for(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

result<amount> convert_amount(std::string_view line) {
    return guarded<amount>([&]() -> result<amount> {
        std::optional<query_parsing::query_parse_result> q = query_parsing::amount_query(line);
        if (!q) return error{errc::not_found, "The line is no amount, unit and formula."};
        std::optional<values::Number> given = values::read_number(q->amount);
        if (!given) return error{errc::invalid_input, "The amount is not a number."};
        std::string printed;
        compounds::weighed_formula f = compounds::read_and_weigh(q->compound, printed);
        if (f.found != compounds::reading::formula) {
            return error{errc::invalid_input, "The formula cannot be read."};
        }
        if (!conversions::is_base_unit(q->units) &&
            !conversions::is_metric_prefix(q->units.substr(0, 1))) {
            return error{errc::invalid_input,
                         values::format(values::to_text, "The unit ~S is not known.", q->units)};
        }
        conversions::conversion converted = conversions::convert_amount(*given, q->units, f.weight);
        amount out;
        out.moles = to_number(converted.moles);
        out.grams = to_number(converted.grams);
        out.liters = to_number(converted.liters);
        out.formula = std::move(printed);
        return out;
    });
}

std::span<const gas_quantity> quantities(gas_law law) {
    static const std::array<std::vector<gas_quantity>, law_count> all = {
        quantities_of(gas_law::boyle), quantities_of(gas_law::charles),
        quantities_of(gas_law::ideal_gas), quantities_of(gas_law::combined_gas)};
    if (!is_law(law)) return {};
    return all[static_cast<std::size_t>(law)];
}

std::optional<gas_law> find_gas_law(std::string_view name) {
    if (name == "boyle") return gas_law::boyle;
    if (name == "charles") return gas_law::charles;
    if (name == "idealgas" || name == "ideal_gas") return gas_law::ideal_gas;
    if (name == "combinedgas" || name == "combined_gas") return gas_law::combined_gas;
    return std::nullopt;
}

std::optional<number> read_entry(std::string_view text) {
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
                                   std::span<const std::optional<std::string>> entries) {
    return guarded<gas_solution>([&]() -> result<gas_solution> {
        if (!is_law(law)) return error{errc::invalid_input, "No such gas law."};
        std::span<const gas_laws::law_quantity> asked = gas_laws::quantities(law);
        if (entries.size() != asked.size()) {
            return error{
                errc::invalid_input,
                values::format(values::to_text, "The law takes ~A quantities, not ~A.",
                               values::Number(asked.size()), values::Number(entries.size()))};
        }
        std::vector<std::optional<values::Number>> read;
        read.reserve(entries.size());
        for (const std::optional<std::string>& entry : entries) {
            read.push_back(entry ? gas_laws::read_entry(*entry) : std::nullopt);
        }
        if (!gas_laws::just_one_missing(read)) {
            return error{errc::invalid_input, std::string(gas_laws::not_one_blank_message(law))};
        }
        const gas_laws::law_quantity& unknown = asked[gas_laws::missing_quantity(read)];
        std::optional<values::Number> value = gas_laws::solve(law, read);
        if (!value) {
            return error{
                errc::no_solution,
                values::format(values::to_text, gas_laws::no_answer_message, unknown.label)};
        }
        return gas_solution{
            .key = unknown.key,
            .label = unknown.label,
            .value = to_number(*value),
            .text = values::format(values::to_text, unknown.result_message, *value)};
    });
}

answer answer_line(std::string_view line) {
    answerer one;
    answer_view a = one.answer(line);
    try {
        return {a.kind, std::string(a.text)};
    } catch (const std::exception&) {
        return {answer_kind::none, std::string(text_interface::bad_query_text)};
    }
}

// --- answerer -----------------------------------------------------------

struct answerer::impl {
    values::stream out;
    query_evaluation::scratch scratch;
    answer_kind kind = answer_kind::none;  // of the last answer
    // A compound answer's: whether the line was read whole, and if not, the
    // spelling to suggest (found while the line is at hand).
    bool read_whole = false;
    std::optional<std::string> suggestion;
};

answerer::answerer() : impl_(new (std::nothrow) impl) {}
answerer::~answerer() = default;
answerer::answerer(answerer&&) noexcept = default;
answerer& answerer::operator=(answerer&&) noexcept = default;

answer_view answerer::answer(std::string_view line) {
    const answer_view nothing{answer_kind::none, text_interface::bad_query_text};
    if (!impl_) impl_.reset(new (std::nothrow) impl);  // moved from, or memory ran out
    if (!impl_) return nothing;
    impl& state = *impl_;
    state.kind = answer_kind::none;
    state.suggestion.reset();
    std::string& text = state.out.buffer();
    // The storage of one huge answer is not kept for the short ones after it.
    constexpr std::size_t kept_capacity = 1 << 20;
    if (text.capacity() > kept_capacity) std::string().swap(text);
    text.clear();
    try {
        if (std::optional<text_interface::command> c = text_interface::get_alembra_command(line)) {
            if (*c == text_interface::command::help) {
                state.kind = answer_kind::help;
                return {answer_kind::help, text_interface::help_string()};
            }
            state.kind = answer_kind::command;
            return {answer_kind::command, {}};
        }
        switch (query_evaluation::answer_query(line, state.out, state.scratch)) {
            case query_evaluation::answer_kind::amount:
                state.kind = answer_kind::amount;
                return {answer_kind::amount, text};
            case query_evaluation::answer_kind::element:
                state.kind = answer_kind::element;
                return {answer_kind::element, text};
            case query_evaluation::answer_kind::compound: {
                const std::size_t length = state.scratch.parts().formula_length;
                state.read_whole = only_spaces_after(line, length);
                if (!state.read_whole) state.suggestion = suggestion_for(line);
                state.kind = answer_kind::compound;
                return {answer_kind::compound, text, length};
            }
            case query_evaluation::answer_kind::none:
                break;
        }
    } catch (const std::exception&) {
        // as a line that has no answer
    }
    return nothing;
}

answerer::parts answerer::last_parts() const {
    parts out;
    if (!impl_) return out;
    const query_evaluation::answer_parts& found = impl_->scratch.parts();
    // The formula and the numbers as the answer printed them.
    const std::string_view text = impl_->out.buffer();
    const auto printed = [&](query_evaluation::piece p) {
        return text.substr(p.begin, p.end - p.begin);
    };
    const auto printed_number = [&](const std::optional<values::Number>& n,
                                    query_evaluation::piece p) -> std::optional<number> {
        if (!n) return std::nullopt;
        return to_number(*n, printed(p));
    };
    try {
        switch (impl_->kind) {
            case answer_kind::element:
                if (found.element) out.element = public_element(*found.element);
                break;
            case answer_kind::compound: {
                formula f;
                f.normalized = printed(found.formula_text);
                if (found.notes) {
                    f.name = found.notes->name;
                    f.description = found.notes->description;
                }
                if (found.weight) f.weight = to_number(*found.weight, printed(found.weight_text));
                f.read_length = found.formula_length;
                f.read_whole = impl_->read_whole;
                f.suggestion = impl_->suggestion;
                out.formula = std::move(f);
                break;
            }
            case answer_kind::amount:
                if (found.amount) {
                    amount a;
                    a.moles = printed_number(found.amount->moles, found.moles_text);
                    a.grams = printed_number(found.amount->grams, found.grams_text);
                    a.liters = printed_number(found.amount->liters, found.liters_text);
                    a.formula = printed(found.formula_text);
                    out.amount = std::move(a);
                }
                break;
            case answer_kind::help:
            case answer_kind::command:
            case answer_kind::none:
                break;
        }
    } catch (const std::exception&) {
        out = parts{};  // (every return gives back `out`, which is then made in place)
    }
    return out;
}

std::string_view bad_query_text() { return text_interface::bad_query_text; }

std::string_view help_text() {
    try {
        return text_interface::help_string();
    } catch (const std::exception&) {
        return {};
    }
}

std::span<const std::string_view> command_words() { return text_interface::command_words(); }

// --- session ------------------------------------------------------------

struct session::impl {
    text_interface::session engine;
};

session::session() : impl_(new (std::nothrow) impl) {}
session::~session() = default;
session::session(session&&) noexcept = default;
session& session::operator=(session&&) noexcept = default;

namespace {

// A session whose state could not be made (memory ran out, or it was moved
// from) is made now; when that fails too, the call gives back nothing.
template <class Impl, class Call>
std::string_view with_engine(std::unique_ptr<Impl>& impl, Call&& call) {
    if (!impl) impl.reset(new (std::nothrow) Impl);
    if (!impl) return {};
    return call(impl->engine);
}

}  // namespace

std::string_view session::start() {
    return with_engine(impl_, [](text_interface::session& s) { return s.start(); });
}

std::string_view session::feed(std::string_view line) {
    return with_engine(impl_, [line](text_interface::session& s) { return s.feed(line); });
}

std::string_view session::finish_input() {
    return with_engine(impl_, [](text_interface::session& s) { return s.finish_input(); });
}

std::string_view session::interrupt() {
    return with_engine(impl_, [](text_interface::session& s) { return s.interrupt(); });
}

awaiting session::state() const {
    return impl_ ? public_state(impl_->engine.state()) : awaiting::query;
}

}  // namespace alembra
