// Expansion of control strings.
#include "text/format.hpp"

#include "support/assert.hpp"
#include "support/error.hpp"

namespace alembra::values {

void stream::clear() {
    constexpr std::size_t kept = 1 << 16;
    // std::string::clear leaves the capacity as it is, so a buffer that has grown past 65536 bytes
    // is swapped with an empty temporary, which frees the memory as it goes.
    if (buffer_.capacity() > kept) {
        std::string().swap(buffer_);
    } else {
        buffer_.clear();
    }
}

stream& trace_output() {
    // One stream per thread, so writers need no lock. The reference must not outlive the thread
    // that asked for it.
    thread_local stream trace;
    return trace;
}

// Appends to out and leaves what is already there. Lists recurse, so a list of the text a, nothing
// and true comes out as (a NIL T).
void write_aesthetic(std::string& out, const arg& value) {
    switch (value.kind()) {
        case arg::tag::nil:
            out += "NIL";
            return;
        case arg::tag::t:
            out += 'T';
            return;
        case arg::tag::text:
            out.append(value.text());
            return;
        case arg::tag::number:
            print_number(out, value.number());
            return;
        case arg::tag::list: {
            // An empty list reads the same as nothing, in step with arg::is_nil, which treats both
            // as false.
            if (value.list().empty()) {
                out += "NIL";
                return;
            }
            out += '(';
            bool first = true;
            for (const arg& element : value.list()) {
                if (!first) out += ' ';
                first = false;
                write_aesthetic(out, element);
            }
            out += ')';
            return;
        }
    }
}

// Differs from the aesthetic form only for text, which is quoted. Non-empty lists are walked here
// instead of being passed on, so that text inside them is quoted too: ("a" "b"), not (a b).
void write_standard(std::string& out, const arg& value) {
    if (value.kind() != arg::tag::text) {
        if (value.kind() == arg::tag::list && !value.list().empty()) {
            out += '(';
            bool first = true;
            for (const arg& element : value.list()) {
                if (!first) out += ' ';
                first = false;
                write_standard(out, element);
            }
            out += ')';
            return;
        }
        write_aesthetic(out, value);
        return;
    }
    out += '"';
    for (char c : value.text()) {
        // Quotes and backslashes get a backslash in front, so the closing quote can be told from
        // one in the text.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

namespace {

// Returns the directive's letter in upper case and sets next just past it. For "~:[" at 0 it
// returns '[' with colon true and next 3.
char directive_at(std::string_view control, std::size_t i, bool& colon, std::size_t& next) {
    // control[i] == '~'
    std::size_t j = i + 1;
    colon = false;
    if (j < control.size() && control[j] == ':') {
        colon = true;
        ++j;
    }
    ALEMBRA_ASSERT(j < control.size());  // a control string that ends inside a directive?
    next = j + 1;
    char c = control[j];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Finds the directive closing a clause opened just before `from`: returns the
// position of the '~' of the first directive among `stops` at nesting depth 0.
std::size_t find_clause_end(std::string_view control, std::size_t from, std::string_view stops) {
    // Counts the clauses opened inside this one, so a "~;" or "~]" belonging to an inner clause is
    // not mistaken for the end of the outer one.
    int depth = 0;
    for (std::size_t i = from; i < control.size(); ++i) {
        if (control[i] != '~') continue;
        bool colon;
        std::size_t next;
        char d = directive_at(control, i, colon, next);
        if (d == '[' || d == '{') {
            ++depth;
        } else if (depth > 0 && (d == ']' || d == '}')) {
            --depth;
        } else if (depth == 0 && stops.find(d) != std::string_view::npos) {
            return i;
        }
        // Steps over the whole directive, less one for the loop's increment. Otherwise the second
        // '~' of "~~" would be read as the start of another directive.
        i = next - 1;
    }
    ALEMBRA_ASSERT(false && "a clause is never closed");
}

// Nested clauses expand by recursion into the same dest. The argument position belongs to the
// caller, so a clause can share it or be given its own.
struct expander {
    stream& dest;

    // Expands control over args from position *next; returns false when "~^"
    // ended the expansion early.
    bool expand(std::string_view control, std::span<const arg> args, std::size_t& next) {
        std::size_t i = 0;
        while (i < control.size()) {
            std::size_t tilde = control.find('~', i);
            if (tilde == std::string_view::npos) {
                dest.write(control.substr(i));
                return true;
            }
            if (tilde > i) dest.write(control.substr(i, tilde - i));
            bool colon;
            std::size_t after;
            char d = directive_at(control, tilde, colon, after);
            i = after;
            switch (d) {
                case 'A':
                case 'S': {
                    const arg& value = take(args, next);
                    dest.write_with([&](std::string& out) {
                        if (d == 'A') {
                            write_aesthetic(out, value);
                        } else {
                            write_standard(out, value);
                        }
                    });
                    break;
                }
                case '%':
                    dest.put('\n');
                    break;
                case '&':
                    if (!dest.at_line_start()) dest.put('\n');
                    break;
                case '[': {
                    // ~:[ false-clause ~; true-clause ~]
                    std::size_t separator = find_clause_end(control, i, ";]");
                    // With no "~;" the search stops at "~]" itself: the only clause is the false
                    // one, and a true test writes nothing. In "~:[no~;yes~]" the separator is at
                    // 5, the close at 10, and reading resumes at 12.
                    std::size_t close = separator;
                    std::string_view false_clause = control.substr(i, separator - i);
                    std::string_view true_clause;
                    bool c2;
                    std::size_t after_sep;
                    if (directive_at(control, separator, c2, after_sep) == ';') {
                        close = find_clause_end(control, after_sep, "]");
                        true_clause = control.substr(after_sep, close - after_sep);
                    }
                    bool dummy;
                    directive_at(control, close, dummy, i);
                    const arg& test = take(args, next);
                    // The chosen clause goes on with the same arguments, after the test. A "~^"
                    // that stops it stops the surrounding expansion as well.
                    if (!expand(test.is_nil() ? false_clause : true_clause, args, next))
                        return false;
                    break;
                }
                case '{': {
                    std::size_t close = find_clause_end(control, i, "}");
                    std::string_view body = control.substr(i, close - i);
                    bool dummy;
                    directive_at(control, close, dummy, i);
                    const arg& list = take(args, next);
                    // An argument that is not a list counts as an empty one, so the body is
                    // skipped.
                    std::span<const arg> elements =
                        list.kind() == arg::tag::list ? list.list() : std::span<const arg>();
                    std::size_t k = 0;
                    while (k < elements.size()) {
                        std::size_t before = k;
                        // The body runs over the list's elements with its own position k. With
                        // "~{~A~^, ~}" over a and b, the second pass ends at "~^" with k at 2,
                        // giving "a, b". Without the check on k, a body that takes no element
                        // would loop forever.
                        if (!expand(body, elements, k) || k == before)
                            break;  // a body that takes nothing ends
                    }
                    break;
                }
                case '~':
                    dest.put('~');
                    break;
                case '^':
                    if (next >= args.size()) return false;
                    break;
                default:
                    ALEMBRA_ASSERT(false && "an unknown directive");
            }
        }
        return true;
    }

    static const arg& take(std::span<const arg> args, std::size_t& next) {
        // What was written before the shortage stays in the destination when this is raised.
        if (next >= args.size()) raise<simple_error>("format: not enough arguments");
        return args[next++];
    }
};

}  // namespace

void format_args(stream& dest, std::string_view control, std::span<const arg> args) {
    expander e{dest};
    std::size_t next = 0;
    // The result is dropped because a "~^" at the top level simply ends the output. Arguments left
    // over are ignored.
    e.expand(control, args, next);
}

}  // namespace alembra::values
