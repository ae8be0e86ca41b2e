// Query evaluation: a line as typed tried as an amount, an element and a
// formula, in that order, and the answer text of the first that answers.
#include "query/query_evaluation.hpp"

#include <new>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "amounts/conversions.hpp"
#include "compounds/compound_names.hpp"
#include "elements/elements.hpp"
#include "support/assert.hpp"
#include "support/error.hpp"

namespace alembra::query_evaluation {

namespace {

using values::Number;

// The printed formula of an amount answer, in the storage of the caller's
// scratch, which is kept from line to line so that it is reused; the
// storage is let go after a very long formula.
class printed_scratch {
   public:
    explicit printed_scratch(scratch& s) : text_(s.printed()) { text_.clear(); }
    ~printed_scratch() {
        if (text_.capacity() > kept_capacity) std::string().swap(text_);
    }
    printed_scratch(const printed_scratch&) = delete;
    printed_scratch& operator=(const printed_scratch&) = delete;

    std::string& text() { return text_; }

   private:
    static constexpr std::size_t kept_capacity = 1024;

    std::string& text_;
};

// Where what the writer writes lands in the buffer.
template <class Writer>
piece written(values::stream& out, Writer&& write) {
    const std::size_t begin = out.buffer().size();
    write();
    return {begin, out.buffer().size()};
}

// What an answer builder found: an answer (written), no answer, or an error
// raised while the answer was built. The builders find the common errors
// (an unknown element or prefix, an amount that is no number, an empty
// compound) before they arise, as the failure they would cause, since raising
// an error costs far more than answering; the guard still catches every error.
enum class outcome { answered, nothing, failed };

// Writes the element report, expanded ahead of time from its control string:
//   "~A (~A)~%Atomic weight: ~A g/mol~%Atomic number: ~A~%"
//   "Electronegativity: ~A~%Oxidation states: ~A~%Boiling point: ~:[none~;~A K~]"
void write_element_report(const elements::element& e, values::stream& out) {
    out.write(e.name());
    out.write(" (");
    out.write(e.symbol());
    out.write(")\nAtomic weight: ");
    out.write_number(e.atomic_weight());
    out.write(" g/mol\nAtomic number: ");
    out.write_number(e.atomic_number());
    out.write("\nElectronegativity: ");
    out.write_number(e.electronegativity());
    out.write("\nOxidation states: ");
    out.write(e.oxidation_states());
    out.write("\nBoiling point: ");
    if (e.boiling_point()) {  // ~:[none~;~A K~]
        out.write_number(*e.boiling_point());
        out.write(" K");
    } else {
        out.write("none");
    }
}

// The reports of the elements of the built-in table, made on first use. Its
// records never change and are never freed, and every look-up here is one of
// that table's, so each record found has its report made ahead.
using report_map = std::unordered_map<const elements::element*, std::string>;

report_map make_reports() {
    report_map reports;
    const auto& table = elements::elements_table();
    reports.reserve(table.size());
    for (const elements::element* e : table) {
        values::stream text;
        write_element_report(*e, text);
        reports.emplace(e, std::move(text.buffer()));
    }
    return reports;
}

void write_report(const elements::element& e, values::stream& out) {
    static const report_map reports = make_reports();
    auto found = reports.find(&e);
    ALEMBRA_ASSERT(found != reports.end());
    out.write(found->second);
}

// The element report for a text of letters (a name word, looked up by symbol
// and then by name) or of number characters (read as a number: an integer is
// an atomic number; any other number fails, as get_element raises for it).
// The empty text, which holds no value, fails too.
outcome parse_element_query(std::string_view text, values::stream& out, scratch& s) {
    if (text.empty()) return outcome::failed;
    const elements::element* e = nullptr;
    if (query_parsing::nonspace_alphabetic_char(text.front())) {
        e = elements::text_element(text);  // what the name word's look-up does
    } else {
        // A text that does not read as a number either fails to read (points
        // only, a zero denominator) or reads as a name word that no element has;
        // both end in no answer, since the line is then no formula either.
        std::optional<Number> n = values::read_number(text);
        if (!n) return outcome::nothing;
        if (!n->is_integer()) return outcome::failed;
        e = elements::get_element(*n);
    }
    if (!e) return outcome::nothing;
    write_report(*e, out);
    s.parts().element = e;
    return outcome::answered;
}

// The compound answer; nothing when the text is no formula. The formula is
// read straight into the answer's printed form and weight, so that a long
// formula costs the memory of its printed form only.
outcome parse_compound_query(std::string_view text, values::stream& out, scratch& s) {
    // "Compound: ~A~A~%Formula weight: ~A", expanded here piece by piece.
    out.write("Compound: ");
    compounds::weighed_formula f;
    std::size_t length = 0;
    const piece formula_text = written(out, [&] {
        out.write_with(
            [&](std::string& printed) { f = compounds::read_and_weigh(text, printed, &length); });
    });
    switch (f.found) {
        case compounds::reading::formula:
            break;
        case compounds::reading::no_formula:
            return outcome::nothing;
        case compounds::reading::bad_count:        // a count: no whole number
        case compounds::reading::unknown_element:  // an element not in the table
            return outcome::failed;
    }
    if (!f.weight) return outcome::failed;  // a weight no float holds
    // The notes are found by the weight, computed once for both.
    const compound_names::compound_notes* notes = compound_names::notes_for_weight(*f.weight);
    out.write_with(
        [notes](std::string& into) { compound_names::append_description_text(into, notes); });
    out.write("\nFormula weight: ");
    const piece weight_text = written(out, [&] { out.write_number(*f.weight); });
    answer_parts& parts = s.parts();
    parts.formula_text = formula_text;
    parts.weight_text = weight_text;
    parts.formula_length = length;
    parts.weight = std::move(f.weight);
    parts.notes = notes;
    return outcome::answered;
}

// The amount answer, "~S mol of ~A, ~S g, ~S L at STP", with the compound
// printed only after all three conversions succeeded.
outcome write_query_list(const query_parsing::query_parse_result& query, values::stream& out,
                         scratch& s) {
    // What parse_amount and the printing would raise for: an amount that is no
    // number, a count that is no whole number, an unknown prefix, an empty
    // compound (division by its weight 0, or printing it), an element not in
    // the table.
    std::optional<Number> n = values::read_number(query.amount);
    if (!n) return outcome::failed;
    printed_scratch held(s);
    std::string& printed = held.text();
    std::size_t length = 0;
    compounds::weighed_formula f = compounds::read_and_weigh(query.compound, printed, &length);
    if (f.found != compounds::reading::formula) return outcome::failed;
    const std::optional<conversions::units_reading> units = conversions::read_units(query.units);
    if (!units) return outcome::failed;
    conversions::conversion a = conversions::convert_amount(*n, *units, f.weight);
    // "~S mol of ~A, ~S g, ~S L at STP", expanded here piece by piece.
    answer_parts& parts = s.parts();
    parts.moles_text = written(out, [&] { out.write_number(a.moles); });
    out.write(" mol of ");
    parts.formula_text = written(out, [&] { out.write(printed); });
    out.write(", ");
    parts.grams_text = written(out, [&] { out.write_number(a.grams); });
    out.write(" g, ");
    parts.liters_text = written(out, [&] { out.write_number(a.liters); });
    out.write(" L at STP");
    parts.amount = std::move(a);
    parts.formula_length = length;  // of the compound's text, until answer_query places it
    return outcome::answered;
}

// Runs one answer builder over the buffer. An error of any kind raised while
// it builds its answer is caught here as a failure; whatever it wrote is
// taken back.
template <class Builder>
outcome guarded(Builder&& build, values::stream& out, scratch& s) {
    std::size_t mark = out.buffer().size();
    outcome o = outcome::failed;
    try {
        o = build();
    } catch (const values::error&) {
    } catch (const std::bad_alloc&) {
        s.parts().memory_ran_out = true;
    } catch (const std::length_error&) {
        s.parts().memory_ran_out = true;
    }
    if (o != outcome::answered) out.buffer().resize(mark);
    return o;
}

}  // namespace

std::string parse_query_list(const query_parsing::query_parse_result& query) {
    values::stream out;
    scratch s;
    write_query_list(query, out, s);
    return std::move(out.buffer());
}

namespace {

// What the shape of a line leaves of the three attempts.
enum class shape {
    any,      // it starts with a number character (or is empty): every attempt in turn
    word,     // letters only: an element, or after an error, a formula
    formula,  // anything else: neither an amount nor a word, only a formula
};

// The amount grammar needs a number character first; a word is letters only
// or number characters only. So a line that starts otherwise is sorted by
// its first byte and, for a letter, by whether only letters follow. Keep in
// sync with amount_query and number_or_letters; the test
// QueryEvaluation.SortingByShapeAgreesWithTheAttemptsInTurn holds them
// together.
shape shape_of(std::string_view line) {
    if (line.empty() || char_classes::query::number_char(line[0])) return shape::any;
    if (!char_classes::query::nonspace_alphabetic_char(line[0])) return shape::formula;
    for (char c : line) {
        if (!char_classes::query::nonspace_alphabetic_char(c)) return shape::formula;
    }
    return shape::word;
}

}  // namespace

answer_kind answer_query(std::string_view line, values::stream& out, scratch& s) {
    switch (shape_of(line)) {
        case shape::any:
            return answer_query_in_turn(line, out, s);
        case shape::word: {
            s.parts().clear();
            outcome o = guarded([&] { return parse_element_query(line, out, s); }, out, s);
            if (o != outcome::failed)
                return o == outcome::answered ? answer_kind::element : answer_kind::none;
            // A word whose report memory ran out for is no formula to try:
            // its answer would be another than the one it has.
            if (s.parts().memory_ran_out) return answer_kind::none;
            break;
        }
        case shape::formula:
            s.parts().clear();
            break;
    }
    const outcome o = guarded([&] { return parse_compound_query(line, out, s); }, out, s);
    return o == outcome::answered ? answer_kind::compound : answer_kind::none;
}

answer_kind answer_query_in_turn(std::string_view line, values::stream& out, scratch& s) {
    s.parts().clear();
    answer_kind kind = answer_kind::none;
    outcome o = outcome::failed;  // without a shape of its own: straight to the formula reading
    if (auto query = query_parsing::amount_query(line)) {
        kind = answer_kind::amount;
        o = guarded([&] { return write_query_list(*query, out, s); }, out, s);
        if (o == outcome::answered) {
            // (the compound's text is a view of the line)
            answer_parts& parts = s.parts();
            parts.formula_begin = static_cast<std::size_t>(query->compound.data() - line.data());
            parts.formula_length += parts.formula_begin;
        }
    } else if (auto word = query_parsing::number_or_letters(line)) {
        kind = answer_kind::element;
        o = guarded([&] { return parse_element_query(*word, out, s); }, out, s);
    }
    if (o == outcome::failed && !s.parts().memory_ran_out) {
        kind = answer_kind::compound;
        o = guarded([&] { return parse_compound_query(line, out, s); }, out, s);
    }
    return o == outcome::answered ? kind : answer_kind::none;
}

answer_kind answer_query(std::string_view line, values::stream& out) {
    scratch s;
    return answer_query(line, out, s);
}

std::optional<std::string> parse_query(std::string_view line) {
    values::stream out;
    if (answer_query(line, out) == answer_kind::none) return std::nullopt;
    return std::move(out.buffer());
}

}  // namespace alembra::query_evaluation
