// Alembra as a library: routine chemistry calculations with exact amounts.
//
// Everything here gives the same answers as the console program, from the
// same engine:
//   - an element by symbol, name or atomic number, with its fields;
//   - a formula ("C6 H12 O6"): its normalised form, common name, formula
//     weight, and how much of the text was read as the formula (so that a
//     caller can tell that "H2O" was read as "H2", and suggest "H2 O");
//   - an amount ("12 mg H2"): its moles, grams and litres at STP;
//   - a gas law with one quantity left out, solved for it;
//   - the answer text of a line exactly as the console prints it, one line
//     at a time or many in a row;
//   - a session: the console's whole dialogue, fed one line at a time.
//
// Numbers come in their printed form, exactly as the console shows them
// ("83.800003", "3/250", "0.5d0"), and as the nearest double where there is
// one.
//
// Contract for every function here: no exception leaves it; a result that
// cannot be given is an error value that says why. No set-up call is
// needed: the built-in tables are built on first use, once, safely across
// threads. Separate sessions and calls on separate threads share nothing that
// changes; one session must not be used from two threads at once.
//
// Text is bytes: any byte may appear, NUL and bytes that are not UTF-8
// included; such text simply names nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "alembra/version.hpp"

namespace alembra {

// The version of the engine, ALEMBRA_VERSION_STRING ("0.3").
std::string_view version();

// ---------------------------------------------------------------- results

// Why a call has no result.
enum class errc {
    not_found,      // the text names no element, formula or amount that Alembra knows
    invalid_input,  // the input is malformed for this call (see each function)
    no_solution,    // a gas law has no answer for the values given
    out_of_memory,  // memory ran out while the answer was worked out
};

struct error {
    errc code = errc::not_found;
    std::string message;  // a short English sentence for a person
};

// A value, or the error that stands in its place.
template <class T>
class result {
   public:
    result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    result(alembra::error e) : v_(std::in_place_index<1>, std::move(e)) {}

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // The value; without one, an empty value (T's default) rather than a fault.
    const T& value() const& {
        const T* v = std::get_if<0>(&v_);
        return v != nullptr ? *v : empty<T>();
    }
    T value() && {
        T* v = std::get_if<0>(&v_);
        return v != nullptr ? std::move(*v) : T{};
    }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    // The error; with a value, an empty error (not_found, no message).
    const alembra::error& error() const {
        const alembra::error* e = std::get_if<1>(&v_);
        return e != nullptr ? *e : empty<alembra::error>();
    }

   private:
    template <class U>
    static const U& empty() {
        static const U nothing{};
        return nothing;
    }

    std::variant<T, alembra::error> v_;
};

// A number of an answer: its printed form and, where the value lies within a
// double's range, the nearest double to that printed form, so that a weight
// compares equal to what every front end prints (water: 18.01528, not the
// single float widened, 18.015279769897461).
struct number {
    std::string text;             // "83.800003", "3/250", "50.0", "1.0000001d7"
    std::optional<double> value;  // 83.800003, 0.012, 50.0, 10000001.0
};

// --------------------------------------------------------------- elements

// One of the 112 elements of the built-in table.
struct element {
    std::string name;    // "Krypton"
    std::string symbol;  // "Kr"
    int atomic_number = 0;
    number atomic_weight;                     // g/mol
    std::optional<number> electronegativity;  // absent: none known
    std::string oxidation_states;             // "+/-3, 5"; empty when none
    std::optional<number> boiling_point;      // kelvins; absent: none known
};

// The element named by its symbol or name in any letter case ("Kr", "kr",
// "krypton"), or by its atomic number written in digits ("36"). errc::not_found
// when none has it.
result<element> find_element(std::string_view designator);
// The element of an atomic number; errc::not_found outside 1 to 112 (or
// wherever the table has none).
result<element> find_element(std::int64_t atomic_number);
// Every element, in the order the console searches them.
std::vector<element> all_elements();

// --------------------------------------------------------------- formulas

// A formula as the console reads it: elements written apart, groups in
// parentheses, each count right after its element or group ("Ca (O H)2").
struct formula {
    std::string normalized;                  // "C6 H12 O6"
    std::optional<std::string> name;         // "glucose", when Alembra knows it
    std::optional<std::string> description;  // "a simple sugar", when it has one
    number weight;                           // g/mol
    // How many bytes of the text the formula took up. The reading stops at
    // the first place the text no longer fits: "H2O" is read as H2 (2 bytes).
    std::size_t read_length = 0;
    // Whether nothing but spaces follows what was read.
    bool read_whole = false;
    // When the text was not read whole: a spelling with the elements written
    // apart that is read whole, if one can be found ("H2 O" for "H2O", "Na Cl"
    // for "NaCl", "Ca3 (P O4)2" for "Ca3(PO4)2", "Cu S O4 (H2 O)5" for
    // "CuSO4·5H2O").
    std::optional<std::string> suggestion;
};

// The formula at the start of the text. errc::not_found when no formula
// starts it (and no suggestion does either); errc::invalid_input, with
// the message naming it, for a count that is no whole number or an element
// that is not in the table.
result<formula> read_formula(std::string_view text);

// A spelling of the text with the elements written apart that the formula
// grammar reads whole, or nothing when none is found or the text reads whole
// already.
std::optional<std::string> suggest_spelling(std::string_view text);

// ---------------------------------------------------------------- amounts

// An amount of a substance converted, as in "12 mg H2": each quantity absent
// where the console's answer shows NIL (a unit that is neither g, mol nor L,
// after its metric prefix).
struct amount {
    std::optional<number> moles;
    std::optional<number> grams;
    std::optional<number> liters;  // of an ideal gas at 273.15 K and 101300 Pa
    std::string formula;           // the formula, normalised
};

// The amount line: a number, a unit with an optional metric prefix, and a
// formula, separated by spaces. errc::not_found when the line has not that
// shape; errc::invalid_input when it has but cannot be converted (an unknown
// prefix, an element not in the table, no formula).
result<amount> convert_amount(std::string_view line);

// --------------------------------------------------------------- gas laws

enum class gas_law { boyle, charles, ideal_gas, combined_gas };

// A quantity of a gas law: its short name, its label as the dialogue asks for
// it, and its unit where the law fixes one.
struct gas_quantity {
    std::string_view key;    // "p1"
    std::string_view label;  // "Pressure 1"
};

// The quantities of a law in the order its dialogue asks for them: boyle p1
// v1 p2 v2; charles t1 v1 t2 v2; ideal_gas p v n temp (kPa, L, mol, K);
// combined_gas t1 v1 p1 n1 t2 v2 p2 n2. None for a value outside gas_law's
// enumerators.
std::span<const gas_quantity> quantities(gas_law law);

// The law by name: "boyle", "charles", "idealgas" or "ideal_gas",
// "combinedgas" or "combined_gas"; nothing for any other text.
std::optional<gas_law> find_gas_law(std::string_view name);

// A dialogue entry read as the dialogues read it: the number that its first
// token denotes ("100", "1/2", "2.5", "1e3"; what follows is ignored), or
// nothing for a blank entry or one that is no number ("abc", "12abc").
std::optional<number> read_entry(std::string_view text);

struct gas_solution {
    std::string_view key;  // the quantity solved for
    std::string_view label;
    number value;      // a single float, as the dialogue shows it
    std::string text;  // the dialogue's line, "Pressure 2: 50.0"
};

// Solves the law for the one quantity left out. The entries are in the order
// of quantities(law), one per quantity, each read as a dialogue entry is (a
// number: "100", "1/2", "2.5", "1e3"; what follows the number is ignored); an
// absent, blank or unreadable entry is the one to solve for.
// errc::invalid_input when the law is outside gas_law's enumerators, the count
// of entries is wrong or not exactly one is left out; errc::no_solution when
// the law has no answer for those values.
result<gas_solution> solve_gas_law(gas_law law,
                                   std::span<const std::optional<std::string>> entries);

// -------------------------------------------------------------- any line

enum class answer_kind {
    element,   // an element report
    compound,  // a formula's name and weight
    amount,    // moles, grams and litres
    help,      // the help text, for "help" and "?"
    command,   // "quit", "bye" or a dialogue command, which have no answer text
    none,      // nothing understood the line: the bad-query text
};

struct answer {
    answer_kind kind = answer_kind::none;
    // What the console prints for the line at its prompt, without the blank
    // line after it; empty for a command.
    std::string text;
};

// The answer to one line typed at the console's prompt.
answer answer_line(std::string_view line);

// An answer as an answerer gives it, its text held by the answerer.
struct answer_view {
    answer_kind kind = answer_kind::none;
    std::string_view text;  // as answer::text; valid until the answerer's next call
    // For a compound answer: how many bytes of the line the formula took up,
    // as read_formula's read_length ("H2O", read as H2: 2); 0 for any other
    // kind.
    std::size_t read_length = 0;
};

// Answers one line after another as answer_line does, keeping its storage
// from line to line, so that a long run of lines costs no allocation per
// line. One answerer must not be used from two threads at once.
class answerer {
   public:
    answerer();
    ~answerer();
    answerer(answerer&&) noexcept;
    answerer& operator=(answerer&&) noexcept;

    // The answer to one line typed at the console's prompt, as answer_line
    // gives it.
    answer_view answer(std::string_view line);

    // The structured results behind the last answer: for an element answer
    // the element (as find_element gives it for the line), for a compound
    // answer the formula (as read_formula gives it, the suggested spelling
    // included), for an amount answer the amount (as convert_amount gives
    // it); nothing else. All absent before the first answer, and when memory
    // runs out while they are made.
    struct parts {
        std::optional<alembra::element> element;
        std::optional<alembra::formula> formula;
        std::optional<alembra::amount> amount;
    };
    parts last_parts() const;

   private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

// "Error: bad query. Have you read the manual?"
std::string_view bad_query_text();
// The help text, exactly as "help" prints it.
std::string_view help_text();
// The nine command words: "quit", "bye", "help", "?", "idealgas",
// "combinedgas", "boyle", "charles", "law".
std::span<const std::string_view> command_words();

// ---------------------------------------------------------------- session

// What a session's next line is read as.
enum class awaiting {
    query,        // a line at the "> " prompt
    entry,        // a quantity of a gas-law dialogue
    menu_choice,  // the number of a law, after the law menu
    nothing,      // the session has finished ("quit", "bye" or the end of input)
};

// The console's whole dialogue: the welcome line, prompts, command words,
// help, answers, the gas-law dialogues and the law menu. Feed it what the
// user types, one line at a time; each call returns exactly the bytes the
// console writes in reply, up to and including its next prompt. The text
// returned stays valid until the next call on the same session.
class session {
   public:
    session();
    ~session();
    session(session&&) noexcept;
    session& operator=(session&&) noexcept;

    // The welcome line and the first prompt. Any other call made first
    // starts with them.
    std::string_view start();
    // One line as typed, without its line break.
    std::string_view feed(std::string_view line);
    // The end of the input: the rest of a dialogue is read as blank entries
    // (as the console does), and the session finishes.
    std::string_view finish_input();
    // Abandons the dialogue or menu under way, or the line being typed, and
    // prompts afresh (Ctrl-C at the console).
    std::string_view interrupt();

    awaiting state() const;
    bool finished() const { return state() == awaiting::nothing; }

   private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace alembra
