// What the usual notation says of an answer in the console's notation, and
// the structured parts of an answer, for the library's answerer and session.
#include "session/answer_details.hpp"

#include <charconv>
#include <unordered_map>

#include "compounds/composition.hpp"
#include "compounds/compounds.hpp"
#include "compounds/spelling.hpp"
#include "compounds/usual_notation.hpp"
#include "grammar/parsing.hpp"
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

// The nearest double to the decimal m * 10^exponent, when one operation
// gives it: m and 10^|exponent| are then exact doubles, and a product or
// quotient of exact doubles is correctly rounded. Nothing otherwise.
std::optional<double> exact_operands_double(std::uint64_t m, int exponent) {
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (m > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return std::nullopt;
    const double x = static_cast<double>(m);
    return exponent >= 0 ? x * powers[exponent] : x / powers[-exponent];
}

// The nearest double to a float's printed text, read in line for the texts
// that a single float prints (at most eight digits, a small exponent), the
// rest by read_double:
//   [ ?- @digit $@digit ?[ . @digit $@digit ] ?[ { e | d } ?- @digit $@digit ] ]
std::optional<double> quick_double(std::string_view printed) {
    // At most 19 digits, which 64 bits hold, in a text this short.
    if (printed.size() > 19) return std::nullopt;
    const char* p = printed.data();
    const char* const end = p + printed.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t m = 0;
    unsigned digit = 0;
    const auto is_digit = [&] {
        return p != end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10;
    };
    const char* const first = p;
    for (; is_digit(); ++p) m = m * 10 + digit;
    if (p == first) return std::nullopt;
    int exponent = 0;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        for (; is_digit(); ++p) m = m * 10 + digit;
        if (p == fraction) return std::nullopt;  // "5.e3"?
        exponent = -static_cast<int>(p - fraction);
    }
    if (p != end) {
        if (*p != 'e' && *p != 'd') return std::nullopt;
        ++p;
        const bool below = p != end && *p == '-';
        if (below) ++p;
        if (p == end || end - p > 4) return std::nullopt;
        int e = 0;
        for (; is_digit(); ++p) e = e * 10 + static_cast<int>(digit);
        if (p != end) return std::nullopt;
        exponent += below ? -e : e;
    }
    const std::optional<double> x = exact_operands_double(m, exponent);
    if (!x) return std::nullopt;
    return negative ? -*x : *x;
}

// The nearest double to a float's printed text ("18.01528", "0.5d0"): a
// weight then compares equal to the number every front end prints, where the
// single float widened would not (18.015279769897461). Nothing for a text of
// another form.
std::optional<double> nearest_double(std::string_view printed) {
    if (const std::optional<double> x = quick_double(printed)) return x;
    char digits[64];
    if (printed.size() > sizeof digits) return std::nullopt;
    for (std::size_t i = 0; i < printed.size(); ++i)  // the double's exponent marker
        digits[i] = printed[i] == 'd' ? 'e' : printed[i];
    return values::detail::read_double({digits, printed.size()});
}

namespace {

// A single float printed, and its value the decimal the printer hands over
// (the nearest double to it, which is the nearest double to the text) where
// one operation gives it, without reading the text back.
// Written into `out`, which is empty: a record's numbers are made in place.
void write_single_number(number& out, float x) {
    const values::single_printed printed = values::print_single(out.text, x);
    if (printed.known) {
        if (const std::optional<double> v =
                exact_operands_double(printed.digits, printed.exponent - 7)) {
            out.value = x < 0 ? -*v : *v;
            return;
        }
    }
    out.value = nearest_double(out.text);
}

number single_number(float x) {
    number out;
    write_single_number(out, x);
    return out;
}

}  // namespace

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

number to_number(const values::Number& n) {
    if (n.kind() == values::kind::single_float) return single_number(n.single_value());
    number out;
    values::print_number(out.text, n);
    out.value = n.is_float() ? nearest_double(out.text) : values::nearest_float64(n);
    return out;
}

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

namespace {

// Whether the console reads the text as a formula and weighs it, and how
// much of the text it reads: what read_and_weigh finds, without the printed
// form, which would take as much room again as the text. Keep in sync with
// compounds::read_and_weigh; checked by
// AnswerDetails.WeighingAgreesWithReadAndWeigh.
class weigher final : public compound_parsing::formula_reader {
   public:
    // True for a formula whose elements are all in the table and whose
    // weight a float holds. Throws what read_formula throws.
    static bool weighs(std::string_view text, std::size_t& read_length) {
        weigher w;
        if (!compound_parsing::read_formula(text, w, &read_length)) return false;
        return !w.top_.unknown && w.top_.any && !w.top_.weight_failed;
    }

    void element(std::string_view name, const values::Number& count) override {
        level& l = current();
        if (l.unknown) return;
        const elements::element* e = elements::text_element(name);
        if (e == nullptr) {
            l.unknown = true;
            return;
        }
        l.any = true;
        const bool alone = count.to_int64() == std::int64_t{1};
        add(l, [&] { return alone ? e->atomic_weight() : e->atomic_weight() * count; });
    }
    void open_group() override { open_.emplace_back(); }
    void close_group(const values::Number& count) override {
        level inner = std::move(open_.back());
        open_.pop_back();
        level& l = current();
        if (l.unknown) return;
        if (inner.unknown) {
            l.unknown = true;
            return;
        }
        l.any = true;
        if (inner.weight_failed) {
            l.weight_failed = true;
            return;
        }
        add(l, [&] { return inner.sum * count; });
    }
    void drop_group() override { open_.pop_back(); }

   private:
    struct level {
        values::Number sum = 0;  // summed in list order from the integer 0
        bool any = false;
        bool unknown = false;
        bool weight_failed = false;
    };

    level& current() { return open_.empty() ? top_ : open_.back(); }

    template <class Weight>
    static void add(level& l, Weight&& weight) {
        if (l.weight_failed) return;
        try {
            l.sum = l.sum + weight();
        } catch (const values::error&) {
            l.weight_failed = true;
        }
    }

    level top_;
    std::vector<level> open_;
};

}  // namespace

bool reads_and_weighs(std::string_view text, std::size_t& read_length) {
    return weigher::weighs(text, read_length);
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
        std::size_t length = 0;
        if (!reads_and_weighs(*spelled, length) || !only_spaces_after(*spelled, length)) {
            return std::nullopt;
        }
    } catch (const values::error&) {
        return std::nullopt;  // nested too deeply, or a count no whole number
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

namespace {

// A count as the library gives it: its digits, and the nearest double (as
// to_number gives them, without printing through the general number type).
// Written into `out`, which is empty.
void write_count_number(number& out, const values::Number& count) {
    const std::optional<std::int64_t> n = count.to_int64();
    if (!n) {
        out = to_number(count);
        return;
    }
    char digits[24];
    out.text.assign(digits, std::to_chars(digits, digits + sizeof digits, *n).ptr);
    out.value = static_cast<double>(*n);  // rounds to nearest, as nearest_float64
}

}  // namespace

// Each number is printed once, and its value read from that text.
void add_composition(formula& f, std::string_view printed, const values::Number& weight) {
    std::optional<composition::counted> c = composition::count_printed(printed);
    if (!c) return;
    f.composition.reserve(c->elements.size());
    for (const composition::element_count& e : c->elements) {
        element_share& out = f.composition.emplace_back();
        out.symbol = e.element->symbol();
        write_count_number(out.count, e.count);
        if (const std::optional<composition::single_share> q =
                composition::share_in_singles(e, weight)) {
            write_single_number(out.mass, q->mass);
            if (q->percent) write_single_number(out.percent.emplace(), *q->percent);
        } else {
            const composition::share s = composition::share_of(e, weight);
            out.mass = to_number(s.mass);
            if (s.percent) out.percent = to_number(*s.percent);
        }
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

std::optional<error> error_of_answer(answer_kind kind, const advised& d) {
    switch (kind) {
        case answer_kind::none:
            if (d.failure) return d.failure;  // (which holds no suggestion)
            return error{errc::not_found, "the line has no answer", 0, 0, std::nullopt};
        case answer_kind::out_of_memory:
            return out_of_memory();
        case answer_kind::element:
        case answer_kind::compound:
        case answer_kind::amount:
        case answer_kind::help:
        case answer_kind::command:
            break;
    }
    return std::nullopt;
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
                formula& f = out.formula.emplace();  // made in place: a record has many parts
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
                break;
            }
            case answer_kind::amount:
                if (found.amount) {
                    amount& a = out.amount.emplace();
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
                }
                break;
            case answer_kind::none:
                out.error = error_of_answer(kind, d);
                out.error->suggestion = d.suggestion;
                out.suggestion = d.suggestion;
                break;
            case answer_kind::out_of_memory:
                out.error = error_of_answer(kind, d);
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
