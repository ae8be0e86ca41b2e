// Alembra as a library: routine chemistry calculations with exact amounts.
//
// Everything here gives the same answers as the console program, from the
// same engine:
//   - an element by symbol, name or atomic number, with its fields;
//   - a formula ("C6 H12 O6"): its normalised form, common name, formula
//     weight, composition and Hill formula, and how much of the text was
//     read as the formula (so that a caller can tell that "H2O" was read as
//     "H2", and suggest "H2 O"); or a formula in the usual notation ("H2O",
//     "CuSO4·5H2O", "SO4^2-"), read strictly;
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
// Contract for every function here: no exception leaves it (each is
// noexcept); a result that cannot be given is an error value that says why.
// When memory runs out, the error (errc::out_of_memory) is made without
// taking any. No set-up call is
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
std::string_view version() noexcept;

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
    // A short English sentence for a person, quoting the offending part of
    // the input where there is one ("no element 'Xx'").
    std::string message;
    // Where the offending part stands in the text given, in bytes: "Xx" in
    // "H2Xx" is at offset 2, length 2. Both 0 when no part of it is to blame
    // (out of memory, no solution).
    std::size_t offset = 0;
    std::size_t length = 0;
    // For a text that is no formula in the console's notation but is one in
    // the usual notation, its spelling in the console's ("NaCl": "Na Cl"), as
    // formula::suggestion.
    std::optional<std::string> suggestion;
};

namespace detail {
// Stops the program: value() was asked of a result that holds an error,
// which is a fault of the caller.
[[noreturn]] void value_of_error() noexcept;
}  // namespace detail

// A value, or the error that stands in its place.
template <class T>
class result {
   public:
    result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    result(alembra::error e) : v_(std::in_place_index<1>, std::move(e)) {}

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // The value. Precondition: has_value(); asking a result that holds an
    // error for its value stops the program (an assertion), since no value
    // could stand in for it without hiding the caller's fault.
    const T& value() const& {
        const T* v = std::get_if<0>(&v_);
        if (v == nullptr) detail::value_of_error();
        return *v;
    }
    T value() && {
        T* v = std::get_if<0>(&v_);
        if (v == nullptr) detail::value_of_error();
        return std::move(*v);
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
result<element> find_element(std::string_view designator) noexcept;
// The element of an atomic number; errc::not_found outside 1 to 112 (or
// wherever the table has none).
result<element> find_element(std::int64_t atomic_number) noexcept;
// Every element, in the order the console searches them; empty when memory
// runs out.
std::vector<element> all_elements() noexcept;

// --------------------------------------------------------------- formulas

// How formulas are written in the text given.
enum class notation {
    // As the console reads them: elements written apart, groups in
    // parentheses, each count right after its element or group ("Ca (O H)2").
    // Symbols in any letter case ("co" is Co); the reading stops where the
    // text stops fitting ("H2O" is read as H2).
    console,
    // As chemists write them ("Ca(OH)2", "[Cu(NH3)4]SO4", "CuSO4·5H2O"):
    // symbols by their letter case ("CO" is carbon and oxygen, "Co" cobalt);
    // brackets ( ) [ ] { }; counts in digits or subscripts ("H₂O"); hydrates
    // and adducts after "·", "•", "⋅", "." or "*" with a leading count; a
    // charge at the end ("Fe3+", "Fe+3", "SO4^2-", "SO4(2-)", "SO₄²⁻",
    // "[Fe(CN)6]3-", "NH4+", "C6H5O7-3"); the spaced form with a trailing
    // charge ("C34 H32 Fe N4 O4", "O4 S -2"). Read whole or not at all: any
    // text that does not fit is an error that points at it.
    usual,
};

struct reading_options {
    alembra::notation notation = alembra::notation::console;
    // Whether formula::composition, hill and hill_spaced are worked out. A
    // caller that wants only the weight, the spelling and the name (a table of
    // a million formulas) leaves them out, which saves most of the reading.
    bool composition = true;
};

// One element's part of a formula.
struct element_share {
    std::string symbol;             // "H"
    number count;                   // "12": a whole number
    number mass;                    // the atomic weight times the count, g/mol
    std::optional<number> percent;  // of the formula weight; absent when that is 0
};

// A formula as read from the text.
struct formula {
    std::string normalized;                  // "C6 H12 O6", as the console prints it
    std::optional<std::string> name;         // "glucose", when Alembra knows it
    std::optional<std::string> description;  // "a simple sugar", when it has one
    // g/mol. A charged formula weighs as the neutral one: the electrons are
    // not counted.
    number weight;
    // The charge written after a formula in the usual notation ("SO4^2-":
    // -2); always 0 in the console's notation, which writes none.
    std::int64_t charge = 0;
    // Each element once, in the order it first stands in the formula, with
    // its count summed over the formula ("Cu S O4 (H2 O)5": Cu 1, S 1, O 9,
    // H 10).
    std::vector<element_share> composition;
    // The formula in Hill order: carbon, then hydrogen, then the other
    // elements by symbol; without carbon, all by symbol. A count of 1 is not
    // written. The form to join and deduplicate formula data by.
    std::string hill;         // "C2H6O", "ClNa"
    std::string hill_spaced;  // "C2 H6 O", "Cl Na"
    // How many bytes of the text the formula took up. In the console's
    // notation the reading stops at the first place the text no longer fits:
    // "H2O" is read as H2 (2 bytes). In the usual notation, the whole text
    // but the spaces after it.
    std::size_t read_length = 0;
    // Whether nothing but spaces follows what was read.
    bool read_whole = false;
    // The names of the elements whose symbol the text wrote in another
    // letter case, which the console's reading folds ("CO2" is read as Co2:
    // {"Cobalt"}); once each, in order. Empty in the usual notation.
    std::vector<std::string> folded;
    // When the console's reading of the text differs from its reading in the
    // usual notation (only part of it read, "H2O"; a letter's case folded,
    // "CO2"): the usual reading's spelling in the console's notation ("H2 O",
    // "C O2"). Text all in small letters is respelled only when it splits
    // into symbols one way alone ("nacl" is Na Cl, but "hno3" could be H N O3
    // or H No3). Never set in the usual notation.
    std::optional<std::string> suggestion;
    // With a suggestion, a sentence that says why: "read as H2; H2O in the
    // usual notation is H2 O", "read as Co2, cobalt; CO2 in the usual
    // notation is C O2". Empty otherwise.
    std::string hint;
};

// The formula of the text, read in the notation asked for.
//
// In the console's notation, the formula at the start of the text:
// errc::not_found when no formula starts it; errc::invalid_input for a count
// that is no whole number, an element that is not in the table, or a weight
// that no float holds. The error's message quotes the offending part and its
// offset and length point at it; its suggestion is what formula::suggestion
// would be ("NaCl": no element 'NaCl', suggestion "Na Cl").
//
// In the usual notation: errc::invalid_input for any text that is no formula
// there, whole, with the offending part: an unknown symbol ("no element
// 'Xx'"), a small letter where a symbol starts, a group never closed or
// closing none, an empty group, a count that is no positive whole number, a
// charge with no formula or too large, or text that follows the formula.
result<formula> read_formula(std::string_view text, reading_options options = {}) noexcept;

// The weight alone of a formula that takes up the whole text (spaces may
// follow it), the number read_formula gives as formula::weight, for weighing
// many formulas in a row: it works out nothing else (no name, composition,
// Hill formula or suggestion), at a fraction of read_formula's cost. The
// errors of read_formula, without a suggestion, and errc::invalid_input for a
// formula that does not take up the whole text, pointing at what follows it.
result<number> formula_weight(std::string_view text, reading_options options = {}) noexcept;

// The suggestion that read_formula gives for the text in the console's
// notation, also when no formula starts it ("NaCl": "Na Cl"); nothing when
// the console reads the text whole as the usual notation does.
std::optional<std::string> suggest_spelling(std::string_view text) noexcept;

// ---------------------------------------------------------------- amounts

// An amount of a substance converted, as in "12 mg H2": each quantity absent
// where the console's answer shows NIL (a unit that is neither g, mol nor L,
// after its metric prefix).
struct amount {
    std::optional<number> moles;
    std::optional<number> grams;
    std::optional<number> liters;  // of an ideal gas at 273.15 K and 101300 Pa
    std::string formula;           // the formula, normalised
    std::int64_t charge = 0;       // as formula::charge
    // How many bytes of the line the amount took up, up to the end of what
    // was read as its formula ("18 g H2O", whose formula is read as H2: 7).
    std::size_t read_length = 0;
    // Whether nothing but spaces follows what was read.
    bool read_whole = false;
    // As formula::suggestion and formula::hint, for the formula in the line,
    // the suggestion being the whole line respelled ("18 g H2 O").
    std::optional<std::string> suggestion;
    std::string hint;
};

// The amount line: a number, a unit with an optional metric prefix, and a
// formula in the notation asked for, separated by spaces. errc::not_found
// when the line has not that shape; errc::invalid_input when it has but
// cannot be converted (an unknown prefix, an element not in the table, no
// formula; in the usual notation, any error of read_formula, its offset
// counted in the line).
result<amount> convert_amount(std::string_view line, reading_options options = {}) noexcept;

// --------------------------------------------------------------- gas laws

enum class gas_law { boyle, charles, ideal_gas, combined_gas };

// A quantity of a gas law: its short name and its label as the dialogue asks
// for it. The units are the dialogue's own (see quantities below).
struct gas_quantity {
    std::string_view key;    // "p1"
    std::string_view label;  // "Pressure 1"
};

// The quantities of a law in the order its dialogue asks for them: boyle p1
// v1 p2 v2; charles t1 v1 t2 v2; ideal_gas p v n temp (kPa, L, mol, K);
// combined_gas t1 v1 p1 n1 t2 v2 p2 n2. None for a value outside gas_law's
// enumerators.
std::span<const gas_quantity> quantities(gas_law law) noexcept;

// The law by name: "boyle", "charles", "idealgas" or "ideal_gas",
// "combinedgas" or "combined_gas"; nothing for any other text.
std::optional<gas_law> find_gas_law(std::string_view name) noexcept;

// A dialogue entry read as the dialogues read it: the number that its first
// token denotes ("100", "1/2", "2.5", "1e3"; what follows is ignored), or
// nothing for a blank entry or one that is no number ("abc", "12abc").
std::optional<number> read_entry(std::string_view text) noexcept;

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
                                   std::span<const std::optional<std::string>> entries) noexcept;

// -------------------------------------------------------------- any line

enum class answer_kind {
    element,   // an element report
    compound,  // a formula's name and weight
    amount,    // moles, grams and litres
    help,      // the help text, for "help" and "?"
    command,   // "quit", "bye" or a dialogue command, which have no answer text
    none,      // nothing understood the line: the bad-query text
    // Memory ran out while the answer was worked out; the console shows the
    // bad-query text, but the line may well have an answer.
    out_of_memory,
};

struct answer {
    answer_kind kind = answer_kind::none;
    // What the console prints for the line at its prompt, without the blank
    // line after it; empty for a command, and when memory ran out.
    std::string text;
};

// The answer to one line typed at the console's prompt.
answer answer_line(std::string_view line) noexcept;

// An answer as an answerer gives it, its texts held by the answerer and
// valid until its next call.
struct answer_view {
    answer_kind kind = answer_kind::none;
    std::string_view text;  // as answer::text
    // For a compound answer, how many bytes of the line the formula took up,
    // as read_formula's read_length ("H2O", read as H2: 2); for an amount
    // answer, up to the end of its formula, as amount::read_length; 0 for
    // any other kind.
    std::size_t read_length = 0;
    // For a compound or amount answer, its suggestion and hint (as
    // formula::suggestion and formula::hint); for an element answer to a
    // word that is its symbol in another letter case and a formula in the
    // usual notation, the same ("NO": "N O", "read as No, nobelium; NO in
    // the usual notation is N O"); for a line without an answer, the
    // suggestion of suggest_spelling. Empty when there is none, and always
    // when memory ran out.
    std::string_view suggestion;
    std::string_view hint;
};

// Answers one line after another as answer_line does, keeping its storage
// from line to line, so that a long run of lines costs no allocation per
// line. Each line is read once: the answer, its suggestion and its parts all
// come from that reading. One answerer must not be used from two threads at
// once.
class answerer {
   public:
    // In the usual notation, a line is answered as the console answers the
    // console's spelling of the formula in it ("CuSO4·5H2O" as "Cu S O4 (H2
    // O)5", "18 g H2O" as "18 g H2 O"); a line that is no formula there is
    // answered only as an element ("krypton", "36"), and otherwise has no
    // answer, its parts giving the reading's error.
    explicit answerer(reading_options options = {}) noexcept;
    ~answerer();
    answerer(answerer&&) noexcept;
    answerer& operator=(answerer&&) noexcept;

    // The answer to one line typed at the console's prompt, as answer_line
    // gives it (in the console's notation).
    answer_view answer(std::string_view line) noexcept;

    // The structured results behind the last answer: for an element answer
    // the element (as find_element gives it for the line), for a compound
    // answer the formula (as read_formula gives it), for an amount answer the
    // amount (as convert_amount gives it); for a line without an answer,
    // why, where the reading says (the usual notation's error, with its
    // offset), and its suggestion. All absent before the first answer, and
    // when memory runs out while they are made.
    struct parts {
        std::optional<alembra::element> element;
        std::optional<alembra::formula> formula;
        std::optional<alembra::amount> amount;
        std::optional<alembra::error> error;
        // The answer's suggestion and hint, as answer_view gives them
        // (those of the formula or amount, or an element's).
        std::optional<std::string> suggestion;
        std::string hint;
    };
    parts last_parts() const noexcept;

    // Why the last line has no answer, as last_parts().error gives it but
    // without its suggestion (answer_view::suggestion holds that), so that
    // asking copies no long text. Absent for a line with an answer, and
    // when memory runs out.
    std::optional<alembra::error> last_error() const noexcept;

   private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

// "Error: bad query. Have you read the manual?"
std::string_view bad_query_text() noexcept;
// The help text, exactly as "help" prints it.
std::string_view help_text() noexcept;
// The nine command words: "quit", "bye", "help", "?", "idealgas",
// "combinedgas", "boyle", "charles", "law".
std::span<const std::string_view> command_words() noexcept;

// ---------------------------------------------------------------- session

// What a session's next line is read as.
enum class awaiting {
    query,        // a line at the "> " prompt
    entry,        // a quantity of a gas-law dialogue
    menu_choice,  // the number of a law, after the law menu
    nothing,      // the session has finished ("quit", "bye" or the end of input)
};

// What a session keeps besides its dialogue.
struct session_options {
    // Whether each query line is kept (copied) for last_parts. A client that
    // never asks for the parts (the console) says false, and saves the copy.
    bool last_parts = true;
};

// The console's whole dialogue: the welcome line, prompts, command words,
// help, answers, the gas-law dialogues and the law menu. Feed it what the
// user types, one line at a time; each call returns exactly the bytes the
// console writes in reply, up to and including its next prompt. The text
// returned stays valid until the next call on the same session.
class session {
   public:
    session();
    explicit session(session_options options);
    ~session();
    session(session&&) noexcept;
    session& operator=(session&&) noexcept;

    // The welcome line and the first prompt. Any other call made first
    // starts with them.
    std::string_view start();
    // One line as typed, without its line break.
    std::string_view feed(std::string_view line);
    // A line that could not be held at all (too long for the memory there
    // is): answered as a line that has no answer, a blank entry in a dialogue.
    std::string_view feed_unreadable();
    // The end of the input: the rest of a dialogue is read as blank entries
    // (as the console does), and the session finishes.
    std::string_view finish_input();
    // Abandons the dialogue or menu under way, or the line being typed, and
    // prompts afresh (Ctrl-C at the console).
    std::string_view interrupt();

    awaiting state() const;
    bool finished() const { return state() == awaiting::nothing; }

    // The structured parts of the answer to the last line fed, when it was
    // a query at the "> " prompt: as answerer::last_parts gives them, the
    // usual notation's suggestion and hint included ("H2O": the formula H2,
    // with the suggestion "H2 O"), worked out from that one answer without
    // answering the line again. All absent for any other line (a command, a
    // dialogue's entry), for a line longer than 64 KiB, when memory runs
    // out, and for a line not kept (session_options{.last_parts = false}).
    answerer::parts last_parts() const noexcept;

   private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

}  // namespace alembra
