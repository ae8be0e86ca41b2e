// What the usual notation says of an answer in the console's notation, and
// the structured parts of an answer, for the library's answerer and session.
#include "session/answer_details.hpp"

#include <unordered_map>

#include "compounds/composition.hpp"
#include "compounds/compounds.hpp"
#include "compounds/spelling.hpp"
#include "compounds/usual_notation.hpp"
#include "grammar/query_parsing.hpp"
#include "numbers/float_text.hpp"
#include "numbers/number.hpp"
#include "support/assert.hpp"
#include "support/error.hpp"

namespace alembra::answer_details {

namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_letter(char c) { return is_upper(c) || (c >= 'a' && c <= 'z'); }

error out_of_memory() noexcept {
    return error{errc::out_of_memory, "Memory ran out.", 0, 0, std::nullopt};
}

std::string lower(std::string text) {
    for (char& c : text) {
        if (is_upper(c)) c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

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
    // Beyond a double's range: the text alone.
    out.value = n.is_float() ? nearest_double(printed) : values::nearest_float64(n);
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

// The public record of an element, made once per element of the built-in
// table on first use, since making one prints three numbers. Its records
// never change and are never freed, and every record found here is one of
// them.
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
    ALEMBRA_ASSERT(found != records.end());
    return found->second;
}

// Whether nothing but spaces follows the first `read` bytes of the text.
bool only_spaces_after(std::string_view text, std::size_t read) {
    return text.find_first_not_of(' ', read) == std::string_view::npos;
}

std::string_view without_trailing_spaces(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? text.substr(0, 0) : text.substr(0, end + 1);
}

read_result read_text(std::string_view text) {
    read_result r;
    r.found = compounds::read_and_weigh(text, r.printed, &r.length);
    return r;
}

// The formula of the text in the usual notation, spelled the console's way,
// for a suggestion: the usual reading, or, for text all in small letters,
// its symbols split apart when they split one way only. Nothing when neither
// gives a formula that the console reads whole and weighs.
std::optional<std::string> usual_spelling(std::string_view text) {
    std::optional<std::string> spelled;
    if (std::any_of(text.begin(), text.end(), is_upper)) {
        usual_notation::outcome o = usual_notation::read(text);
        if (!o.formula) return std::nullopt;
        spelled = std::move(o.formula->spelling);
    } else {
        spelled = spelling::respell(text);
        if (!spelled) return std::nullopt;
    }
    try {
        const read_result r = read_text(*spelled);
        if (!r.is_formula() || !r.found.weight || !only_spaces_after(*spelled, r.length)) {
            return std::nullopt;
        }
    } catch (const values::error&) {
        return std::nullopt;  // nested too deeply
    }
    return spelled;
}

// Whether the letters that the console read are exactly those it printed:
// then every element was written as its symbol, and no letter's case was
// folded. (Names such as "carbon" and folded symbols both fail this, and are
// told apart by the slower count of elements.)
bool same_letters(std::string_view read, std::string_view printed) {
    std::size_t j = 0;
    for (const char c : read) {
        if (!is_letter(c)) continue;
        while (j < printed.size() && !is_letter(printed[j])) ++j;
        if (j == printed.size() || printed[j] != c) return false;
        ++j;
    }
    while (j < printed.size() && !is_letter(printed[j])) ++j;
    return j == printed.size();
}

// `text` is the formula's text, `printed` and `length` the console's reading
// of it.
advice advise(std::string_view text, std::string_view printed, std::size_t length) {
    advice out;
    const bool whole = only_spaces_after(text, length);
    if (!same_letters(text.substr(0, length), printed)) {
        if (std::optional<composition::counted> c = composition::count_elements(text)) {
            out.folded = std::move(c->folded);
        }
    }
    if (whole && out.folded.empty()) return out;
    std::optional<std::string> spelled = usual_spelling(text);
    if (!spelled) return out;
    const read_result again = read_text(*spelled);
    if (whole && again.printed == printed) return out;  // the same reading after all
    std::string hint = "read as ";
    hint += printed;
    for (const elements::element* e : out.folded) {
        hint += ", ";
        hint += lower(e->name());
    }
    hint += "; ";
    hint += without_trailing_spaces(text);
    hint += " in the usual notation is ";
    hint += *spelled;
    out.hint = std::move(hint);
    out.suggestion = std::move(spelled);
    return out;
}

std::vector<std::string> folded_names(const std::vector<const elements::element*>& folded) {
    std::vector<std::string> out;
    out.reserve(folded.size());
    for (const elements::element* e : folded) out.push_back(e->name());
    return out;
}

// The suggestion for a line that has no answer: the whole line respelled, an
// amount's formula respelled within it.
std::optional<std::string> suggestion_for_unanswered(std::string_view line) {
    if (std::optional<query_parsing::query_parse_result> q = query_parsing::amount_query(line)) {
        std::optional<std::string> spelled = usual_spelling(q->compound);
        if (!spelled) return std::nullopt;
        const std::size_t begin = static_cast<std::size_t>(q->compound.data() - line.data());
        return std::string(line.substr(0, begin)) + *spelled;
    }
    return usual_spelling(line);
}

// The composition and Hill formulas of a formula that the console reads
// whole from `text`, of the given weight.
void add_composition(formula& f, std::string_view text, const values::Number& weight) {
    std::optional<composition::counted> c = composition::count_elements(text);
    if (!c) return;
    for (const composition::share& s : composition::shares(c->elements, weight)) {
        f.composition.push_back(
            {s.element->symbol(), to_number(s.count), to_number(s.mass),
             s.percent ? std::optional<number>(to_number(*s.percent)) : std::nullopt});
    }
    composition::hill_formula h = composition::hill(c->elements);
    f.hill = std::move(h.unspaced);
    f.hill_spaced = std::move(h.spaced);
}

void advised::clear() {
    read_length = 0;
    read_whole = false;
    charge = 0;
    failure.reset();
    folded.clear();
    suggestion.reset();
    hint.clear();
}

// A word read as an element by its symbol in another letter case, which the
// usual notation reads as a formula ("NO": nobelium, or N O).
void advise_element(std::string_view line, const elements::element& e, advised& d) {
    const std::string_view word = without_trailing_spaces(line);
    const std::string& symbol = e.symbol();
    if (word == symbol || word.size() != symbol.size()) return;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if ((word[i] | 0x20) != (symbol[i] | 0x20)) return;  // a name, or a number
    }
    std::optional<std::string> spelled = usual_spelling(word);
    if (!spelled || *spelled == symbol) return;
    d.folded.push_back(&e);
    d.hint = "read as " + symbol + ", " + lower(e.name()) + "; " + std::string(word) +
             " in the usual notation is " + *spelled;
    d.suggestion = std::move(spelled);
}

void advise_console(query_evaluation::answer_kind k, const query_evaluation::answer_parts& found,
                    std::string_view text, std::string_view line, advised& d) {
    const std::string_view printed =
        text.substr(found.formula_text.begin, found.formula_text.end - found.formula_text.begin);
    switch (k) {
        case query_evaluation::answer_kind::compound: {
            d.read_length = found.formula_length;
            d.read_whole = only_spaces_after(line, found.formula_length);
            advice a = advise(line, printed, found.formula_length);
            d.folded = std::move(a.folded);
            d.suggestion = std::move(a.suggestion);
            d.hint = std::move(a.hint);
            break;
        }
        case query_evaluation::answer_kind::amount: {
            d.read_length = found.formula_length;
            d.read_whole = only_spaces_after(line, found.formula_length);
            const std::string_view compound = line.substr(found.formula_begin);
            advice a = advise(compound, printed, found.formula_length - found.formula_begin);
            d.folded = std::move(a.folded);
            if (a.suggestion) {
                d.suggestion = std::string(line.substr(0, found.formula_begin)) + *a.suggestion;
            }
            d.hint = std::move(a.hint);
            break;
        }
        case query_evaluation::answer_kind::element:
            if (found.element) advise_element(line, *found.element, d);
            break;
        case query_evaluation::answer_kind::none:
            d.suggestion = suggestion_for_unanswered(line);
            break;
    }
}

answerer::parts parts_of(answer_kind kind, const query_evaluation::answer_parts& found,
                         std::string_view text, const advised& d) noexcept {
    answerer::parts out;
    const auto printed = [&](query_evaluation::piece p) {
        return text.substr(p.begin, p.end - p.begin);
    };
    const auto printed_number = [&](const std::optional<values::Number>& n,
                                    query_evaluation::piece p) -> std::optional<number> {
        if (!n) return std::nullopt;
        return to_number(*n, printed(p));
    };
    try {
        switch (kind) {
            case answer_kind::element:
                if (found.element) out.element = public_element(*found.element);
                out.suggestion = d.suggestion;
                out.hint = d.hint;
                break;
            case answer_kind::compound: {
                formula f;
                f.normalized = printed(found.formula_text);
                if (found.notes) {
                    f.name = found.notes->name;
                    f.description = found.notes->description;
                }
                if (found.weight) {
                    f.weight = to_number(*found.weight, printed(found.weight_text));
                    add_composition(f, f.normalized, *found.weight);
                }
                f.charge = d.charge;
                f.read_length = d.read_length;
                f.read_whole = d.read_whole;
                f.folded = folded_names(d.folded);
                f.suggestion = d.suggestion;
                f.hint = d.hint;
                out.suggestion = d.suggestion;
                out.hint = d.hint;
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
                    a.charge = d.charge;
                    a.read_length = d.read_length;
                    a.read_whole = d.read_whole;
                    a.suggestion = d.suggestion;
                    a.hint = d.hint;
                    out.suggestion = d.suggestion;
                    out.hint = d.hint;
                    out.amount = std::move(a);
                }
                break;
            case answer_kind::none:
                if (d.failure) {
                    out.error = d.failure;
                } else {
                    out.error =
                        error{errc::not_found, "the line has no answer", 0, 0, std::nullopt};
                }
                out.error->suggestion = d.suggestion;
                out.suggestion = d.suggestion;
                break;
            case answer_kind::out_of_memory:
                out.error = out_of_memory();
                break;
            case answer_kind::help:
            case answer_kind::command:
                break;
        }
    } catch (const std::exception&) {
        out = answerer::parts{};  // (every return gives back `out`, which is then made in place)
    }
    return out;
}

}  // namespace alembra::answer_details
