// The JavaScript package's way into the engine: thin wrappers over the C
// interface, called by index.js on the WebAssembly module.
//
// The script and the module share only bytes in the module's memory. The
// script asks for room for its input (alembra_js_input), writes the input's
// bytes there and makes a call; the call leaves its result as text in the
// module (a session's reply, or a JSON value for the structured calls),
// where the script reads it until the next call. Sizes are byte counts.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "alembra/alembra.h"

namespace {

// What a structured call gives back. Keep in sync with `status` in index.js.
enum class status : int {
    value = 0,    // the output is the value, as JSON
    nothing = 1,  // there is none (the output is "null")
    error = 2,    // the output is an error object, as JSON
};

// The calls of alembra_js_call. Keep in sync with `call` in index.js.
enum class call : int {
    element = 0,
    formula = 1,
    amount = 2,
    gas_law = 3,
    answer = 4,
    elements = 5,
};

// A JSON text written piece by piece, into a string that keeps its storage
// from call to call.
class json {
   public:
    explicit json(std::string& out) : out_(out) { out_.clear(); }

    json& raw(std::string_view s) {
        out_.append(s);
        return *this;
    }
    json& key(std::string_view k) {
        if (!out_.empty() && out_.back() != '{') out_.push_back(',');
        str(k);
        out_.push_back(':');
        return *this;
    }
    // A text as a JSON string. The engine's texts are its own ASCII and
    // pieces of the input, which the script wrote as UTF-8.
    json& str(std::string_view s) {
        out_.push_back('"');
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_.push_back('\\');
                out_.push_back(c);
            } else if (u < 0x20) {
                static constexpr char hex[] = "0123456789abcdef";
                out_.append("\\u00");
                out_.push_back(hex[u >> 4]);
                out_.push_back(hex[u & 15]);
            } else {
                out_.push_back(c);
            }
        }
        out_.push_back('"');
        return *this;
    }
    // A NUL-terminated text, or null for none.
    json& opt_str(const char* s) { return s != nullptr ? str(s) : raw("null"); }
    json& integer(std::int64_t n) { return raw(std::to_string(n)); }
    json& boolean(bool b) { return raw(b ? "true" : "false"); }
    json& real(double d) {
        if (!std::isfinite(d)) return raw("null");
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", d);
        return raw(digits);
    }
    // A number as { text, value }, or null where it is absent.
    json& num(const alembra_number& n) {
        if (n.text == nullptr) return raw("null");
        raw("{");
        key("text").str(std::string_view(n.text, n.size));
        key("value");
        if (n.has_value != 0) {
            real(n.value);
        } else {
            raw("null");
        }
        return raw("}");
    }

   private:
    std::string& out_;
};

void write_element(json& j, const alembra_element& e) {
    j.raw("{");
    j.key("name").str(e.name);
    j.key("symbol").str(e.symbol);
    j.key("atomicNumber").integer(e.atomic_number);
    j.key("atomicWeight").num(e.atomic_weight);
    j.key("electronegativity").num(e.electronegativity);
    j.key("oxidationStates").str(e.oxidation_states);
    j.key("boilingPoint").num(e.boiling_point);
    j.raw("}");
}

void write_formula(json& j, const alembra_formula* f) {
    j.raw("{");
    j.key("spaced").str(alembra_formula_spaced(f));
    j.key("name").opt_str(alembra_formula_name(f));
    j.key("description").opt_str(alembra_formula_description(f));
    j.key("weight").num(alembra_formula_weight(f));
    j.key("hill").str(alembra_formula_hill(f, 0));
    j.key("hillSpaced").str(alembra_formula_hill(f, 1));
    j.key("charge").integer(alembra_formula_charge(f));
    j.key("readLength").integer(static_cast<std::int64_t>(alembra_formula_read_length(f)));
    j.key("readWhole").boolean(alembra_formula_read_whole(f) != 0);
    j.key("suggestion").opt_str(alembra_formula_suggestion(f));
    j.key("composition").raw("[");
    const std::size_t n = alembra_formula_component_count(f);
    for (std::size_t i = 0; i < n; ++i) {
        alembra_component c{};
        if (alembra_formula_component(f, i, &c) == 0) break;
        if (i > 0) j.raw(",");
        j.raw("{");
        j.key("symbol").str(c.element->symbol);
        j.key("count").num(c.count);
        j.key("mass").num(c.mass);
        j.key("percent").num(c.percent);
        j.raw("}");
    }
    j.raw("]}");
}

void write_amount(json& j, const alembra_amount* a) {
    j.raw("{");
    j.key("moles").num(alembra_amount_moles(a));
    j.key("grams").num(alembra_amount_grams(a));
    j.key("liters").num(alembra_amount_liters(a));
    j.key("formula").str(alembra_amount_formula(a));
    j.key("suggestion").opt_str(alembra_amount_suggestion(a));
    j.raw("}");
}

// A failed call: "null" when nothing was found, else the error.
status write_failure(json& j, alembra_status code, const alembra_error& e) {
    if (code == ALEMBRA_NOT_FOUND) {
        j.raw("null");
        return status::nothing;
    }
    j.raw("{");
    j.key("code").str(alembra_status_name(code));
    j.key("message").str(e.message);
    j.key("offset").integer(static_cast<std::int64_t>(e.offset));
    j.key("length").integer(static_cast<std::int64_t>(e.length));
    j.raw("}");
    return status::error;
}

const char* kind_name(alembra_answer_kind kind) {
    switch (kind) {
        case ALEMBRA_ANSWER_ELEMENT:
            return "element";
        case ALEMBRA_ANSWER_COMPOUND:
            return "compound";
        case ALEMBRA_ANSWER_AMOUNT:
            return "amount";
        case ALEMBRA_ANSWER_HELP:
            return "help";
        case ALEMBRA_ANSWER_COMMAND:
            return "command";
        case ALEMBRA_ANSWER_NONE:
            return "none";
    }
    return "none";
}

alembra_notation notation_of(int option) {
    return option == 1 ? ALEMBRA_NOTATION_USUAL : ALEMBRA_NOTATION_SPACED;
}

}  // namespace

// The module's state for the structured calls: the input the script wrote,
// the output it reads, and an answerer whose storage lasts between calls.
struct alembra_js {
    std::string input;
    std::string output;
    alembra_answerer* answerer = nullptr;
};

namespace {

alembra_js& state() {
    static alembra_js s;
    return s;
}

status element(json& j, std::string_view input) {
    const alembra_element* e = nullptr;
    alembra_error err{};
    const alembra_status st = alembra_element_find(input.data(), input.size(), &e, &err);
    if (st != ALEMBRA_OK) return write_failure(j, st, err);
    write_element(j, *e);
    return status::value;
}

status formula(json& j, std::string_view input, int option) {
    alembra_formula* f = nullptr;
    alembra_error err{};
    const alembra_status st =
        alembra_formula_read(input.data(), input.size(), notation_of(option), &f, &err);
    if (st != ALEMBRA_OK) return write_failure(j, st, err);
    write_formula(j, f);
    alembra_formula_free(f);
    return status::value;
}

status amount(json& j, std::string_view input, int option) {
    alembra_amount* a = nullptr;
    alembra_error err{};
    const alembra_status st =
        alembra_amount_convert(input.data(), input.size(), notation_of(option), &a, &err);
    if (st != ALEMBRA_OK) return write_failure(j, st, err);
    write_amount(j, a);
    alembra_amount_free(a);
    return status::value;
}

// A gas law's input: the law's name, then one line per quantity in the order
// of the law's dialogue, an empty line standing for the one to solve for.
status gas_law(json& j, std::string_view input) {
    const std::size_t cut = input.find('\n');
    const std::string_view name = input.substr(0, cut);
    alembra_gas_law law{};
    alembra_error err{};
    if (alembra_gas_law_find(name.data(), name.size(), &law) != ALEMBRA_OK) {
        return write_failure(j, ALEMBRA_INVALID_INPUT, err);
    }
    std::vector<alembra_text> entries;
    if (cut != std::string_view::npos) {
        std::string_view rest = input.substr(cut + 1);
        while (true) {
            const std::size_t end = rest.find('\n');
            const std::string_view entry = rest.substr(0, end);
            entries.push_back({entry.empty() ? nullptr : entry.data(), entry.size()});
            if (end == std::string_view::npos) break;
            rest = rest.substr(end + 1);
        }
    }
    alembra_gas_solution s{};
    const alembra_status st = alembra_gas_solve(law, entries.data(), entries.size(), &s, &err);
    if (st != ALEMBRA_OK) {
        // Nothing found would read as no solution to the script.
        return write_failure(j, st == ALEMBRA_NOT_FOUND ? ALEMBRA_NO_SOLUTION : st, err);
    }
    j.raw("{");
    j.key("key").str(s.key);
    j.key("label").str(s.label);
    j.key("value").raw("{");
    j.key("text").str(s.value_text);
    j.key("value").real(s.value);
    j.raw("}");
    j.key("text").str(s.text);
    j.raw("}");
    return status::value;
}

// The answer to a line and the parts behind it.
status answer(json& j, alembra_js& s, std::string_view line) {
    alembra_error err{};
    if (s.answerer == nullptr && alembra_answerer_new(&s.answerer) != ALEMBRA_OK) {
        return write_failure(j, ALEMBRA_OUT_OF_MEMORY, err);
    }
    alembra_answer_kind kind{};
    const char* text = nullptr;
    std::size_t size = 0;
    const alembra_status st =
        alembra_answerer_answer(s.answerer, line.data(), line.size(), &kind, &text, &size);
    if (st != ALEMBRA_OK) return write_failure(j, st, err);
    j.raw("{");
    j.key("kind").str(kind_name(kind));
    j.key("text").str(std::string_view(text, size));
    j.key("element");
    if (const alembra_element* e = alembra_answerer_element(s.answerer)) {
        write_element(j, *e);
    } else {
        j.raw("null");
    }
    j.key("formula");
    if (const alembra_formula* f = alembra_answerer_formula(s.answerer)) {
        write_formula(j, f);
    } else {
        j.raw("null");
    }
    j.key("amount");
    if (const alembra_amount* a = alembra_answerer_amount(s.answerer)) {
        write_amount(j, a);
    } else {
        j.raw("null");
    }
    j.raw("}");
    return status::value;
}

status elements(json& j) {
    j.raw("[");
    const std::size_t n = alembra_element_count();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) j.raw(",");
        write_element(j, *alembra_element_at(i));
    }
    j.raw("]");
    return status::value;
}

}  // namespace

// One session and its last reply.
struct alembra_js_session {
    alembra_session* session = nullptr;
    const char* reply = "";
    std::size_t reply_size = 0;
};

namespace {

std::size_t replied(alembra_js_session* s, alembra_status st) {
    if (st != ALEMBRA_OK) {
        s->reply = "";
        s->reply_size = 0;
    }
    return s->reply_size;
}

}  // namespace

extern "C" {

// Room for an input of size bytes, for the script to fill before a call.
// Null when memory ran out: the input is then empty.
EMSCRIPTEN_KEEPALIVE char* alembra_js_input(std::size_t size) {
    std::string& input = state().input;
    try {
        input.resize(size);
        return input.data();
    } catch (const std::bad_alloc&) {
        input.clear();
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE const char* alembra_js_output() { return state().output.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_output_size() { return state().output.size(); }

// One of the structured calls on the input, its result left as the output:
// a status (0 a value, 1 nothing, 2 an error). The option is the notation of
// a formula or an amount: 0 the console's, 1 the usual one.
EMSCRIPTEN_KEEPALIVE int alembra_js_call(int which, int option) {
    alembra_js& s = state();
    const std::string_view input = s.input;
    status st = status::value;
    try {
        json j(s.output);
        switch (static_cast<call>(which)) {
            case call::element:
                st = element(j, input);
                break;
            case call::formula:
                st = formula(j, input, option);
                break;
            case call::amount:
                st = amount(j, input, option);
                break;
            case call::gas_law:
                st = gas_law(j, input);
                break;
            case call::answer:
                st = answer(j, s, input);
                break;
            case call::elements:
                st = elements(j);
                break;
            default:
                j.raw("null");
                st = status::nothing;
        }
    } catch (const std::bad_alloc&) {
        // The output may be cut anywhere: it is replaced by the error alone.
        s.output.assign(
            R"({"code":"out_of_memory","message":"Memory ran out.","offset":0,"length":0})");
        st = status::error;
    }
    return static_cast<int>(st);
}

EMSCRIPTEN_KEEPALIVE const char* alembra_js_version() { return alembra_version(); }

// A new session not yet started; null when memory ran out.
EMSCRIPTEN_KEEPALIVE alembra_js_session* alembra_js_session_new() {
    auto* s = new (std::nothrow) alembra_js_session;
    if (s != nullptr && alembra_session_new(&s->session) != ALEMBRA_OK) {
        delete s;
        return nullptr;
    }
    return s;
}

EMSCRIPTEN_KEEPALIVE void alembra_js_session_delete(alembra_js_session* s) {
    if (s == nullptr) return;
    alembra_session_free(s->session);
    delete s;
}

// Each of these returns the size of the reply: the bytes the console writes,
// up to and including its next prompt, read with alembra_js_session_reply.
// When memory runs out the reply is empty.
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_session_start(alembra_js_session* s) {
    return replied(s, alembra_session_start(s->session, &s->reply, &s->reply_size));
}

// The input, typed at the prompt as one line.
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_session_feed(alembra_js_session* s) {
    const std::string& line = state().input;
    return replied(
        s, alembra_session_feed(s->session, line.data(), line.size(), &s->reply, &s->reply_size));
}

// The end of the input (Ctrl-D at the console).
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_session_finish(alembra_js_session* s) {
    return replied(s, alembra_session_finish(s->session, &s->reply, &s->reply_size));
}

// Abandons the dialogue or menu under way (Ctrl-C at the console).
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_session_interrupt(alembra_js_session* s) {
    return replied(s, alembra_session_interrupt(s->session, &s->reply, &s->reply_size));
}

EMSCRIPTEN_KEEPALIVE const char* alembra_js_session_reply(const alembra_js_session* s) {
    return s->reply;
}

// What the next line is read as: alembra_awaiting as a number. Keep in sync
// with `state_names` in index.js.
EMSCRIPTEN_KEEPALIVE int alembra_js_session_state(const alembra_js_session* s) {
    return static_cast<int>(alembra_session_state(s->session));
}

}  // extern "C"
