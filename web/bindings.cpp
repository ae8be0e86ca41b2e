// The JavaScript package's way into the engine: a few exported functions over
// the library, called by index.js on the WebAssembly module.
//
// The script and the module share only bytes in the module's memory. The
// script asks for room for its input (alembra_js_input), writes the input's
// bytes there and makes a call; the call leaves its result as text in the
// module (a session's reply, or a JSON value for the structured calls), where
// the script reads it with alembra_js_output and alembra_js_output_size until
// the next call. Sizes are byte counts.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "alembra/alembra.hpp"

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

// The states as the script numbers them. Keep in sync with `awaiting` in
// index.js.
static_assert(static_cast<int>(alembra::awaiting::query) == 0);
static_assert(static_cast<int>(alembra::awaiting::entry) == 1);
static_assert(static_cast<int>(alembra::awaiting::menu_choice) == 2);
static_assert(static_cast<int>(alembra::awaiting::nothing) == 3);

// A JSON text written piece by piece. Strings are written as the engine's
// bytes; a byte that is not part of valid UTF-8 cannot reach them, since the
// script writes its input from JavaScript strings, encoded, and every text
// of a result is made of the input's bytes and the engine's own ASCII.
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
    json& opt_str(const std::optional<std::string>& s) { return s ? str(*s) : raw("null"); }
    json& integer(std::int64_t n) { return raw(std::to_string(n)); }
    json& boolean(bool b) { return raw(b ? "true" : "false"); }
    // A number as its printed text: the script adds its value, the nearest
    // double to the text.
    json& num(const alembra::number& n) {
        raw("{\"text\":");
        str(n.text);
        return raw("}");
    }
    json& opt_num(const std::optional<alembra::number>& n) { return n ? num(*n) : raw("null"); }

   private:
    std::string& out_;
};

void write_element(json& j, const alembra::element& e) {
    j.raw("{");
    j.key("name").str(e.name);
    j.key("symbol").str(e.symbol);
    j.key("atomicNumber").integer(e.atomic_number);
    j.key("atomicWeight").num(e.atomic_weight);
    j.key("electronegativity").opt_num(e.electronegativity);
    j.key("oxidationStates").str(e.oxidation_states);
    j.key("boilingPoint").opt_num(e.boiling_point);
    j.raw("}");
}

void write_formula(json& j, const alembra::formula& f) {
    j.raw("{");
    j.key("spaced").str(f.normalized);
    j.key("name").opt_str(f.name);
    j.key("description").opt_str(f.description);
    j.key("weight").num(f.weight);
    j.key("readLength").integer(static_cast<std::int64_t>(f.read_length));
    j.key("readWhole").boolean(f.read_whole);
    j.key("suggestion").opt_str(f.suggestion);
    j.raw("}");
}

void write_amount(json& j, const alembra::amount& a) {
    j.raw("{");
    j.key("moles").opt_num(a.moles);
    j.key("grams").opt_num(a.grams);
    j.key("liters").opt_num(a.liters);
    j.key("formula").str(a.formula);
    j.raw("}");
}

const char* code_name(alembra::errc code) {
    switch (code) {
        case alembra::errc::not_found:
            return "not_found";
        case alembra::errc::invalid_input:
            return "invalid_input";
        case alembra::errc::no_solution:
            return "no_solution";
        case alembra::errc::out_of_memory:
            return "out_of_memory";
    }
    return "invalid_input";
}

status write_error(json& j, const alembra::error& e) {
    j.raw("{");
    j.key("code").str(code_name(e.code));
    j.key("message").str(e.message);
    j.raw("}");
    return status::error;
}

// A result written as its value, "null" when nothing was found, or its error.
template <class T, class Write>
status write_result(json& j, const alembra::result<T>& r, Write write) {
    if (r) {
        write(j, *r);
        return status::value;
    }
    if (r.error().code == alembra::errc::not_found) {
        j.raw("null");
        return status::nothing;
    }
    return write_error(j, r.error());
}

const char* kind_name(alembra::answer_kind kind) {
    switch (kind) {
        case alembra::answer_kind::element:
            return "element";
        case alembra::answer_kind::compound:
            return "compound";
        case alembra::answer_kind::amount:
            return "amount";
        case alembra::answer_kind::help:
            return "help";
        case alembra::answer_kind::command:
            return "command";
        case alembra::answer_kind::none:
            return "none";
    }
    return "none";
}

// The answer to a line and the parts behind it, as JSON.
void write_answer(json& j, alembra::answerer& answerer, std::string_view line) {
    const alembra::answer_view a = answerer.answer(line);
    j.raw("{");
    j.key("kind").str(kind_name(a.kind));
    j.key("text").str(a.text);
    const alembra::answerer::parts parts = answerer.last_parts();
    j.key("element");
    if (parts.element) {
        write_element(j, *parts.element);
    } else {
        j.raw("null");
    }
    j.key("formula");
    if (parts.formula) {
        write_formula(j, *parts.formula);
    } else {
        j.raw("null");
    }
    j.key("amount");
    if (parts.amount) {
        write_amount(j, *parts.amount);
    } else {
        j.raw("null");
    }
    j.raw("}");
}

// A gas law's input: the law's name, then one line per quantity in the order
// of the law's dialogue, an empty line standing for the one to solve for.
status solve(json& j, std::string_view input) {
    const std::size_t cut = input.find('\n');
    const std::optional<alembra::gas_law> law = alembra::find_gas_law(input.substr(0, cut));
    if (!law) {
        return write_error(j, {alembra::errc::invalid_input, "no gas law of that name"});
    }
    std::vector<std::optional<std::string>> entries;
    if (cut != std::string_view::npos) {
        std::string_view rest = input.substr(cut + 1);
        while (true) {
            const std::size_t end = rest.find('\n');
            const std::string_view entry = rest.substr(0, end);
            if (entry.empty()) {
                entries.emplace_back();
            } else {
                entries.emplace_back(std::string(entry));
            }
            if (end == std::string_view::npos) break;
            rest = rest.substr(end + 1);
        }
    }
    return write_result(j, alembra::solve_gas_law(*law, entries),
                        [](json& out, const alembra::gas_solution& s) {
                            out.raw("{");
                            out.key("key").str(s.key);
                            out.key("label").str(s.label);
                            out.key("value").num(s.value);
                            out.key("text").str(s.text);
                            out.raw("}");
                        });
}

}  // namespace

// The module's state for the structured calls: the input the script wrote,
// the output it reads, and an answerer whose storage lasts between calls.
struct alembra_js {
    std::string input;
    std::string output;
    alembra::answerer answerer;
};

// One session and its last reply.
struct alembra_js_session {
    alembra::session session;
    std::string_view reply;
};

namespace {

alembra_js& state() {
    static alembra_js s;
    return s;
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
// a status (0 a value, 1 nothing, 2 an error). The option is a call's own:
// for an element, 1 when the input is an atomic number written in digits.
EMSCRIPTEN_KEEPALIVE int alembra_js_call(int which, int option) {
    alembra_js& s = state();
    const std::string_view input = s.input;
    json j(s.output);
    status st = status::value;
    try {
        switch (static_cast<call>(which)) {
            case call::element:
                st = write_result(j, alembra::find_element(input), write_element);
                break;
            case call::formula:
                (void)option;
                st = write_result(j, alembra::read_formula(input), write_formula);
                break;
            case call::amount:
                st = write_result(j, alembra::convert_amount(input), write_amount);
                break;
            case call::gas_law:
                st = solve(j, input);
                break;
            case call::answer:
                write_answer(j, s.answerer, input);
                break;
            case call::elements: {
                j.raw("[");
                bool first = true;
                for (const alembra::element& e : alembra::all_elements()) {
                    if (!first) j.raw(",");
                    first = false;
                    write_element(j, e);
                }
                j.raw("]");
                break;
            }
            default:
                st = write_error(j, {alembra::errc::invalid_input, "no such call"});
        }
    } catch (const std::bad_alloc&) {
        json oom(s.output);
        st = write_error(oom, {alembra::errc::out_of_memory, "memory ran out"});
    }
    return static_cast<int>(st);
}

EMSCRIPTEN_KEEPALIVE const char* alembra_js_version() { return alembra::version().data(); }
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_version_size() { return alembra::version().size(); }

// A new session not yet started; null when memory ran out.
EMSCRIPTEN_KEEPALIVE alembra_js_session* alembra_js_session_new() {
    return new (std::nothrow) alembra_js_session;
}

EMSCRIPTEN_KEEPALIVE void alembra_js_session_delete(alembra_js_session* s) { delete s; }

// Each of these returns the size of the reply: the bytes the console writes,
// up to and including its next prompt. The reply is read with
// alembra_js_session_reply.
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_session_start(alembra_js_session* s) {
    s->reply = s->session.start();
    return s->reply.size();
}

// The input, typed at the prompt as one line.
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_session_feed(alembra_js_session* s) {
    s->reply = s->session.feed(state().input);
    return s->reply.size();
}

// The end of the input (Ctrl-D at the console).
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_session_finish(alembra_js_session* s) {
    s->reply = s->session.finish_input();
    return s->reply.size();
}

// Abandons the dialogue or menu under way (Ctrl-C at the console).
EMSCRIPTEN_KEEPALIVE std::size_t alembra_js_session_interrupt(alembra_js_session* s) {
    s->reply = s->session.interrupt();
    return s->reply.size();
}

EMSCRIPTEN_KEEPALIVE const char* alembra_js_session_reply(const alembra_js_session* s) {
    return s->reply.data();
}

// What the next line is read as: alembra::awaiting as a number.
EMSCRIPTEN_KEEPALIVE int alembra_js_session_state(const alembra_js_session* s) {
    return static_cast<int>(s->session.state());
}

}  // extern "C"
