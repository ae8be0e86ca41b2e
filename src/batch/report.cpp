// The records and diagnostics of alembra-batch.
#include "batch/report.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "batch/json.hpp"

namespace alembra::batch::report {

namespace {

// ------------------------------------------------------------------ JSON

// Writes the fields of one JSON object. Each key is given as a literal, as
// it is written, quoted and with its colon (R"("name":)").
class object {
   public:
    explicit object(json::writer& w) : w_(w) {}

    template <std::size_t n>
    void text(const char (&key)[n], std::string_view value) {
        start(key);
        w_.string(value);
    }
    template <std::size_t n>
    void optional_text(const char (&key)[n], const std::optional<std::string>& value) {
        start(key);
        if (value) {
            w_.string(*value);
        } else {
            w_.literal("null");
        }
    }
    // A field whose key is not known ahead.
    void text_at(std::string_view key, std::string_view value) {
        next();
        w_.string(key);
        w_.character(':');
        w_.string(value);
    }
    // A whole field given as a literal, key and value, as it is written.
    template <std::size_t n>
    void raw(const char (&field)[n]) {
        start(field);
    }
    template <std::size_t n>
    void null(const char (&key)[n]) {
        start(key);
        w_.literal("null");
    }
    template <std::size_t n>
    void boolean(const char (&key)[n], bool value) {
        start(key);
        if (value) {
            w_.literal("true");
        } else {
            w_.literal("false");
        }
    }
    template <std::size_t n>
    void count(const char (&key)[n], std::uint64_t value) {
        start(key);
        w_.count(value);
    }
    // {"text": "3/250", "value": 0.012}: the value is the printed text itself
    // where that is a JSON number, so that it reads as the console shows it
    // ("83.800003" rather than the single float's 83.80000305175781), and the
    // nearest double otherwise; null beyond a double's range.
    template <std::size_t n>
    void number(const char (&key)[n], const alembra::number& value) {
        const std::string_view t = value.text;
        if (value.value && t.size() <= 16 && json::is_number(t)) {
            // The usual case, composed in place: the text needs no escaping.
            constexpr std::string_view text_key = R"({"text":")", value_key = R"(","value":)";
            char* p = w_.room_for(1 + (n - 1) + text_key.size() + 16 + value_key.size() + 16 + 1);
            *p++ = first_ ? '{' : ',';
            first_ = false;
            std::memcpy(p, key, n - 1);
            p += n - 1;
            std::memcpy(p, text_key.data(), text_key.size());
            p += text_key.size();
            json::writer::copy_short(p, t.data(), t.size());
            p += t.size();
            std::memcpy(p, value_key.data(), value_key.size());
            p += value_key.size();
            json::writer::copy_short(p, t.data(), t.size());
            p += t.size();
            *p++ = '}';
            w_.wrote(p);
            return;
        }
        start(key);
        w_.literal(R"({"text":)");
        w_.string(value.text);
        w_.literal(R"(,"value":)");
        if (!value.value) {
            w_.literal("null");
        } else if (json::is_number(value.text)) {
            w_.raw(value.text);
        } else {
            w_.number(*value.value);
        }
        w_.character('}');
    }
    template <std::size_t n>
    void number(const char (&key)[n], const std::optional<alembra::number>& value) {
        if (value) {
            number(key, *value);
        } else {
            null(key);
        }
    }
    template <std::size_t n>
    void signed_count(const char (&key)[n], std::int64_t value) {
        start(key);
        if (value < 0) w_.character('-');
        w_.count(value < 0 ? 0 - static_cast<std::uint64_t>(value)
                           : static_cast<std::uint64_t>(value));
    }
    template <std::size_t n>
    void texts(const char (&key)[n], const std::vector<std::string>& values) {
        start(key);
        w_.character('[');
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) w_.character(',');
            w_.string(values[i]);
        }
        w_.character(']');
    }
    // [{"symbol": "H", "count": N, "mass": N, "percent": N}, ...]
    template <std::size_t n>
    void shares(const char (&key)[n], const std::vector<alembra::element_share>& values) {
        start(key);
        w_.character('[');
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) w_.character(',');
            object share(w_);
            share.text(R"("symbol":)", values[i].symbol);
            share.number(R"("count":)", values[i].count);
            share.number(R"("mass":)", values[i].mass);
            share.number(R"("percent":)", values[i].percent);
            share.end();
        }
        w_.character(']');
    }
    // An object as the value of the key; end it before the next field.
    template <std::size_t n>
    object nested(const char (&key)[n]) {
        start(key);
        return object(w_);
    }
    void end() {
        if (first_) w_.character('{');
        w_.character('}');
    }

   private:
    void next() {
        w_.character(first_ ? '{' : ',');
        first_ = false;
    }
    template <std::size_t n>
    void start(const char (&key)[n]) {
        next();
        w_.literal(key);
    }

    json::writer& w_;
    bool first_ = true;
};

void element_object(object& record, const alembra::element& e) {
    object o = record.nested(R"("element":)");
    o.text(R"("name":)", e.name);
    o.text(R"("symbol":)", e.symbol);
    o.count(R"("atomic_number":)", static_cast<std::uint64_t>(e.atomic_number));
    o.number(R"("atomic_weight":)", e.atomic_weight);
    o.number(R"("electronegativity":)", e.electronegativity);
    o.text(R"("oxidation_states":)", e.oxidation_states);
    o.number(R"("boiling_point":)", e.boiling_point);
    o.end();
}

void compound_object(object& record, const alembra::formula& f) {
    object o = record.nested(R"("compound":)");
    o.text(R"("formula":)", f.normalized);
    o.optional_text(R"("name":)", f.name);
    o.optional_text(R"("description":)", f.description);
    o.number(R"("weight":)", f.weight);
    o.signed_count(R"("charge":)", f.charge);
    o.shares(R"("composition":)", f.composition);
    o.text(R"("hill":)", f.hill);
    o.text(R"("hill_spaced":)", f.hill_spaced);
    o.count(R"("read_length":)", f.read_length);
    o.boolean(R"("read_whole":)", f.read_whole);
    o.texts(R"("folded":)", f.folded);
    o.optional_text(R"("suggestion":)", f.suggestion);
    o.end();
}

void amount_object(object& record, const alembra::amount& a) {
    object o = record.nested(R"("amount":)");
    o.text(R"("formula":)", a.formula);
    o.number(R"("moles":)", a.moles);
    o.number(R"("grams":)", a.grams);
    o.number(R"("liters":)", a.liters);
    o.signed_count(R"("charge":)", a.charge);
    o.count(R"("read_length":)", a.read_length);
    o.boolean(R"("read_whole":)", a.read_whole);
    o.optional_text(R"("suggestion":)", a.suggestion);
    o.end();
}

// Why a line has no answer: {"code", "message", "offset", "length"}.
void error_object(object& record, const alembra::error& e) {
    object o = record.nested(R"("error":)");
    switch (e.code) {
        case alembra::errc::not_found:
            o.raw(R"("code":"not_found")");
            break;
        case alembra::errc::invalid_input:
            o.raw(R"("code":"invalid_input")");
            break;
        case alembra::errc::no_solution:
            o.raw(R"("code":"no_solution")");
            break;
        case alembra::errc::out_of_memory:
            o.raw(R"("code":"out_of_memory")");
            break;
    }
    o.text(R"("message":)", e.message);
    o.count(R"("offset":)", e.offset);
    o.count(R"("length":)", e.length);
    o.end();
}

// The "kind" field, written as it is: the names need no escaping.
void kind_field(object& record, alembra::answer_kind kind) {
    switch (kind) {
        case alembra::answer_kind::element:
            return record.raw(R"("kind":"element")");
        case alembra::answer_kind::compound:
            return record.raw(R"("kind":"compound")");
        case alembra::answer_kind::amount:
            return record.raw(R"("kind":"amount")");
        case alembra::answer_kind::help:
            return record.raw(R"("kind":"help")");
        case alembra::answer_kind::command:
            return record.raw(R"("kind":"command")");
        case alembra::answer_kind::none:
            return record.raw(R"("kind":"none")");
        case alembra::answer_kind::out_of_memory:
            return record.raw(R"("kind":"out_of_memory")");
    }
}

// ----------------------------------------------------------- diagnostics

// "H2O: only H2 was read; try H2 O"
void partly_read(std::string& err, std::string_view line, std::string_view normalized,
                 std::optional<std::string_view> suggestion) {
    err += shown(line);
    err += ": only ";
    err += shown(normalized);
    err += " was read";
    if (suggestion) {
        err += "; try ";
        err += shown(*suggestion);
    }
    err += '\n';
}

// "NaCl: no answer; try Na Cl", "quit: no answer; it only ends the console"
void no_answer(std::string& err, std::string_view line, std::string_view hint) {
    err += shown(line);
    err += ": no answer";
    if (!hint.empty()) {
        err += "; ";
        err += hint;
    }
    err += '\n';
}

// Why a command word has no answer here, and what to use instead.
std::string command_hint(std::string_view word) {
    if (word == "quit" || word == "bye") return "it only ends the console";
    if (word == "law") return "solve a gas law with --law NAME";
    return "solve the law with --law " + std::string(word);
}

// A line that memory ran out for has no answer either.
bool answered(alembra::answer_kind kind) {
    return kind != alembra::answer_kind::none && kind != alembra::answer_kind::command &&
           kind != alembra::answer_kind::out_of_memory;
}

}  // namespace

namespace {

// Appends the bytes as escaped() writes them.
void append_escaped(std::string& s, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {  // the common case, printable ASCII
            s += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = json::utf8_length(text.substr(i));
        // A C1 control, U+0080 to U+009F, is C2 80 to C2 9F.
        const bool c1_control =
            length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (c < 0x20 || c == 0x7f || length == 0 || c1_control) {
            const std::size_t bytes = c1_control ? 2 : 1;
            for (std::size_t k = i; k < i + bytes; ++k) {
                constexpr std::string_view hex = "0123456789abcdef";
                const unsigned char b = static_cast<unsigned char>(text[k]);
                s += "\\x";
                s += hex[b >> 4];
                s += hex[b & 0xf];
            }
            i += bytes;
        } else {
            s.append(text.substr(i, length));
            i += length;
        }
    }
}

}  // namespace

std::string escaped(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    append_escaped(s, text);
    return s;
}

std::string shown(std::string_view text, std::size_t most) {
    if (text.empty()) return "(empty line)";
    std::size_t end = text.size();
    if (end > most) {
        end = most;
        // Back to the start of a UTF-8 sequence, so that none is cut.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    }
    std::string s;
    s.reserve(end + 3);
    append_escaped(s, text.substr(0, end));
    if (end < text.size()) s += "...";
    return s;
}

namespace {

// A record at least this long is written out in pieces, where it can be.
constexpr std::size_t long_record = std::size_t{1} << 16;

// The sink to write a record out through as it is made: the style's, when
// `out` is its buffer.
output::sink* stream_of(const style& how, const std::string& out) {
    return how.stream != nullptr && &how.stream->buffer() == &out ? how.stream : nullptr;
}

// The JSON record of the line just answered; true when it went out through
// the stream, in part or whole.
bool json_record(std::uint64_t number, std::string_view line, const alembra::answerer& answers,
                 const alembra::answer_view& a, std::string_view text, output::sink* stream,
                 std::string& out) {
    // A line without an answer has no parts but why: asked alone, without
    // copies of its suggestion, which may be as long as the line and more.
    const bool unanswered =
        a.kind == alembra::answer_kind::none || a.kind == alembra::answer_kind::out_of_memory;
    const alembra::answerer::parts parts = [&] {
        if (!unanswered) return answers.last_parts();
        alembra::answerer::parts why;
        why.error = answers.last_error();
        return why;
    }();
    // Room for the record at once, so that the long texts in it (the line, a
    // formula, the answer) do not make the buffer grow past them by doubling.
    std::size_t longest_form = line.size() + text.size() + 1024;
    if (parts.formula) longest_form += parts.formula->normalized.size();
    if (parts.formula && parts.formula->suggestion)
        longest_form += parts.formula->suggestion->size();
    if (parts.amount) longest_form += parts.amount->formula.size();
    longest_form += a.suggestion.size();
    std::optional<json::writer> streamed, held;
    if (stream != nullptr && longest_form >= long_record) {
        streamed.emplace(out, [stream] { stream->flush(); });
    } else {
        out.reserve(out.size() + longest_form);
        held.emplace(out);
    }
    json::writer& w = streamed ? *streamed : *held;
    object record(w);
    record.count(R"("line":)", number);
    record.text(R"("input":)", line);
    kind_field(record, a.kind);
    record.boolean(R"("answered":)", answered(a.kind));
    if (parts.element) element_object(record, *parts.element);
    if (parts.formula) compound_object(record, *parts.formula);
    if (parts.amount) amount_object(record, *parts.amount);
    if (unanswered) {
        if (a.suggestion.empty()) {
            record.null(R"("suggestion":)");
        } else {
            record.text(R"("suggestion":)", a.suggestion);
        }
        if (parts.error) {
            error_object(record, *parts.error);
        } else {
            record.null(R"("error":)");
        }
    }
    record.text(R"("text":)", text);
    record.end();
    w.character('\n');
    return streamed.has_value();
}

// The diagnostic of a formula read in part, from the formula behind the
// answer just given.
void partly_read(std::string& err, std::string_view line, const alembra::answerer& answers,
                 std::string_view suggestion) {
    const alembra::answerer::parts parts = answers.last_parts();
    const std::string* normalized = parts.formula  ? &parts.formula->normalized
                                    : parts.amount ? &parts.amount->formula
                                                   : nullptr;
    if (normalized == nullptr) return;  // memory ran out
    partly_read(err, line, *normalized,
                suggestion.empty() ? std::nullopt : std::optional<std::string_view>(suggestion));
}

// "CO2: read as Co2, cobalt; CO2 in the usual notation is C O2"
void read_otherwise(std::string& err, std::string_view line, std::string_view hint) {
    err += shown(line);
    err += ": ";
    err += shown(hint, 200);  // (it quotes the line's formula, and its reading twice)
    err += '\n';
}

// Why a line has no answer, when the reading says more than that: the usual
// notation's error, "no element 'Xx'".
std::string why_unanswered(const alembra::answerer& answers) {
    const std::optional<alembra::error> e = answers.last_error();
    if (!e || e->code != alembra::errc::invalid_input) return {};
    return shown(e->message);
}

}  // namespace

namespace {

// The diagnostic of the line just answered, if it has one.
void diagnose(std::string_view line, const alembra::answerer& answers,
              const alembra::answer_view& a, bool ok, std::string& err) {
    const bool formula_read =
        a.kind == alembra::answer_kind::compound || a.kind == alembra::answer_kind::amount;
    if (a.kind == alembra::answer_kind::command) {
        no_answer(err, line, command_hint(line));
    } else if (a.kind == alembra::answer_kind::out_of_memory) {
        no_answer(err, line, "memory ran out");
    } else if (!ok) {
        std::string why = why_unanswered(answers);
        if (!a.suggestion.empty()) {
            if (!why.empty()) why += "; ";
            why += "try " + shown(a.suggestion);
        }
        no_answer(err, line, why);
    } else if (formula_read &&
               line.find_first_not_of(' ', a.read_length) != std::string_view::npos) {
        partly_read(err, line, answers, a.suggestion);
    } else if ((formula_read || a.kind == alembra::answer_kind::element) && !a.hint.empty()) {
        read_otherwise(err, line, a.hint);
    }
}

}  // namespace

bool answer_line(std::uint64_t number, std::string_view line, alembra::answerer& answers, style how,
                 std::string& out, std::string& err) {
    const alembra::answer_view a = answers.answer(line);
    const bool ok = answered(a.kind);
    const std::string_view text = ok ? a.text : alembra::bad_query_text();

    output::sink* const stream = stream_of(how, out);
    bool written_out = false;  // has the record gone out in part, or whole?
    if (how.json) {
        written_out = json_record(number, line, answers, a, text, stream, out);
    } else if (stream != nullptr && text.size() >= long_record) {
        stream->write_unbuffered(text);  // not copied first
        out += "\n\n";                   // (which fits the room the buffer keeps)
        written_out = true;
    } else {
        out += text;
        out += "\n\n";
    }

    if (!how.quiet) {
        if (!written_out) {
            diagnose(line, answers, a, ok, err);
        } else {
            // The record is out: memory running out now costs the diagnostic
            // alone, not a second record of the line.
            const std::size_t mark = err.size();
            try {
                diagnose(line, answers, a, ok, err);
            } catch (const std::exception&) {
                err.resize(mark);
            }
        }
    }
    return ok;
}

void unanswerable_line(std::uint64_t number, style how, fixed_text& out, fixed_text& err) {
    const auto put = [](fixed_text& t, std::string_view piece) {
        std::memcpy(t.bytes + t.size, piece.data(), piece.size());
        t.size += piece.size();
    };
    const auto put_number = [](fixed_text& t, std::uint64_t n) {
        t.size = static_cast<std::size_t>(
            std::to_chars(t.bytes + t.size, t.bytes + sizeof t.bytes, n).ptr - t.bytes);
    };
    out.size = err.size = 0;
    if (how.json) {
        put(out, R"({"line":)");
        put_number(out, number);
        put(out, R"(,"input":"","kind":"none","answered":false,"suggestion":null,)");
        put(out,
            R"("error":{"code":"out_of_memory","message":"Memory ran out.","offset":0,"length":0},)");
        put(out, R"("text":")");
        put(out, alembra::bad_query_text());  // needs no escaping
        put(out, "\"}\n");
    } else {
        put(out, alembra::bad_query_text());
        put(out, "\n\n");
    }
    if (!how.quiet) {
        put(err, "line ");
        put_number(err, number);
        put(err, ": no answer; memory ran out\n");
    }
}

bool solve_law(const options::command_line& c, style how, std::string& out, std::string& err) {
    // The command line gives one entry per quantity, all but one of them
    // numbers, so that the error is no_solution (or, at worst, out_of_memory).
    const alembra::result<alembra::gas_solution> s = alembra::solve_gas_law(*c.law, c.entries);
    const std::string_view text = s ? std::string_view(s->text) : s.error().message;
    if (how.json) {
        json::writer w(out);
        object record(w);
        record.text(R"("law":)", c.law_name);
        object given = record.nested(R"("given":)");
        for (const options::given_quantity& g : c.given) given.text_at(g.key, g.value);
        given.end();
        record.text(R"("kind":)", s ? "gas_law" : "none");
        record.boolean(R"("answered":)", s.has_value());
        if (s) {
            object solved = record.nested(R"("solved":)");
            solved.text(R"("key":)", s->key);
            solved.text(R"("label":)", s->label);
            solved.number(R"("value":)", s->value);
            solved.end();
        } else {
            record.null(R"("solved":)");
        }
        record.text(R"("text":)", text);
        record.end();
        w.character('\n');
    } else {
        out += text;
        out += "\n\n";
    }
    if (!s && !how.quiet) err += "--law " + c.law_name + ": no answer\n";
    return s.has_value();
}

}  // namespace alembra::batch::report
