// The matching engine the grammars are written in: one matching state walked
// forward by literals and class tests, named rules that restore the position
// when they fail (and trace their calls), and string accumulators.
//
// The grammars are plain code over these pieces. Their meaning is fixed by
// five rules that every grammar keeps:
//   1. only literals and rules give back what they consumed when they fail;
//      a sequence that fails part-way keeps what its matched members took;
//   2. alternatives are not retried once one of them has matched;
//   3. a repetition is greedy and never gives back;
//   4. actions are never undone;
//   5. a repeated item consumes at least one character whenever it matches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace alembra::meta {

// The state one call of a grammar entry function owns: the text, the
// position of the next character to look at, and one past the last position
// that may be matched. Invariant: index <= end <= string.size(), except that
// an action may move index anywhere.
struct state {
    std::string_view string;
    std::size_t index = 0;
    std::size_t end = 0;
};

// A state over string[index, end); an end of npos stands for the whole text.
inline state make_state(std::string_view string, std::size_t index = 0,
                        std::size_t end = std::string_view::npos) {
    return state{string, index, end == std::string_view::npos ? string.size() : end};
}

// One-character literal: matches and advances by one when the next character
// is c; otherwise leaves index unchanged.
inline bool match(state& s, char c) {
    if (s.index < s.end && s.string[s.index] == c) {
        ++s.index;
        return true;
    }
    return false;
}

// Literal of several characters: each must match in turn; on failure index
// goes back to where the literal began.
bool match(state& s, std::string_view literal);

// Class test @(class var): when the next character belongs to the class (a
// predicate on char), stores it in var and advances by one; otherwise leaves
// index and var unchanged.
template <class Class>
bool match_type(state& s, Class&& in_class, char& var) {
    if (s.index < s.end && in_class(s.string[s.index])) {
        var = s.string[s.index];
        ++s.index;
        return true;
    }
    return false;
}

// Writes the trace line of a rule call to the trace channel: the rule's name as
// given (upper case by convention), " : ", then the rest of the whole text
// from index in standard form, on a line of its own ("~&~A : ~S").
void trace_rule(const state& s, std::string_view rule_name);

// Calls a rule: remembers index, writes the trace line when the module's
// debug switch is on, runs the body (a callable returning bool) and sets
// index back to the remembered value when the body fails. Only index is
// restored; whatever else the body changed stays changed.
template <class Body>
bool call_rule(state& s, bool debug, std::string_view rule_name, Body&& body) {
    const std::size_t start = s.index;
    if (debug) trace_rule(s, rule_name);
    if (body()) return true;
    s.index = start;
    return false;
}

// A text buffer paired with a string variable of the grammar. Characters are
// appended as patterns match; force moves the collected text into the
// variable. Nothing appended is ever taken back, even when the construct that
// appended it fails. The variable must outlive the accumulator.
class accumulator {
   public:
    explicit accumulator(std::string& variable) : variable_(&variable) {}

    void append(char c) { buffer_.push_back(c); }
    // Appends a run of characters, as one append per character would.
    void append(std::string_view text) { buffer_.append(text); }
    // Sets the variable to the text collected since the last force (possibly
    // empty) and empties the buffer. Both keep their storage, so a grammar
    // that forces once per item allocates only while its texts grow.
    void force() {
        variable_->assign(buffer_);
        buffer_.clear();
    }

   private:
    std::string buffer_;
    std::string* variable_;
};

// An accumulator whose variable is a view, for grammars that append stretches
// of their own text. While the collected text is one stretch of memory (each
// append continuing where the last ended, the usual case) it stays a view and
// nothing is copied; otherwise it is copied into one of two buffers. They take
// turns, so the text a force hands out stays valid until the next force. What
// is appended must outlive the use of the variable.
class view_accumulator {
   public:
    explicit view_accumulator(std::string_view& variable) : variable_(&variable) {}

    void append(char c);
    // The first stretch after a force, the usual case, is taken in line.
    void append(std::string_view text) {
        if (!in_buffer_ && view_.empty()) {
            view_ = text;
        } else {
            append_more(text);
        }
    }
    // Sets the variable to the text collected since the last force (possibly
    // empty) and starts collecting anew.
    void force() {
        if (in_buffer_) {
            force_buffer();
        } else {
            *variable_ = view_;
        }
        view_ = {};
    }

   private:
    void append_more(std::string_view text);
    void force_buffer();
    void to_buffer();

    std::string_view* variable_;
    std::string_view view_;
    bool in_buffer_ = false;
    unsigned active_ = 0;
    std::string buffers_[2];
};

// Forces every accumulator given. Always yields true: the last text set
// counts as a match even when it is empty.
template <class... Accumulators>
bool force_string_accumulation(Accumulators&... accumulators) {
    (accumulators.force(), ...);
    return true;
}

// Runs the body, then forces the accumulators once more when the body
// returns normally; an exception leaves the variables as the last force set
// them. Yields what the body yields.
template <class Body, class... Accumulators>
decltype(auto) with_string_accumulation(Body&& body, Accumulators&... accumulators) {
    decltype(auto) result = body();
    force_string_accumulation(accumulators...);
    return result;
}

// A pattern of the notation, kept for describing grammars (the grammars
// themselves are code). A literal has character '\0' and its text in form.
// For "@" and "!" the form is the text that follows the mark, for "$" items
// holds the one repeated pattern, for "[" and "{" the enclosed patterns.
struct meta {
    char character = '\0';
    std::string form;
    std::vector<meta> items;
};

// A literal pattern ("(" or "and").
meta make_literal(std::string_view text);
// A class test or an action: character is '@' or '!', form what follows it.
meta make_meta(char character, std::string_view form);
// A repetition ('$', one item), a sequence ('[') or alternatives ('{').
meta make_meta(char character, std::vector<meta> items);

// The printed form: a literal as its text; "@", "!" and "$" as the mark then
// the form ("~A~A"); "[" and "{" as the enclosed patterns separated by single
// spaces inside their brackets ("[~{~A~^ ~}]", "{~{~A~^ ~}}").
std::string print_meta(const meta& pattern);

}  // namespace alembra::meta
