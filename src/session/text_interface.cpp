// The session: the interactive loop and the gas-law dialogues as a state
// machine fed one line at a time.
#include "session/text_interface.hpp"

#include <functional>
#include <new>
#include <span>

#include "gas/rootsolve.hpp"
#include "support/assert.hpp"
#include "support/error.hpp"

namespace alembra::text_interface {

namespace {

using values::Number;

struct command_entry {
    std::string_view word;
    command value;
};

// Looked up in this order; each word must be the whole line.
constexpr std::array<command_entry, 9> repl_commands = {{
    {"quit", command::quit},
    {"bye", command::quit},
    {"help", command::help},
    {"?", command::help},
    {"idealgas", command::ideal_gas},
    {"combinedgas", command::combined_gas},
    {"boyle", command::boyle},
    {"charles", command::charles},
    {"law", command::law},
}};

constexpr std::array<std::string_view, repl_commands.size()> repl_command_words = [] {
    std::array<std::string_view, repl_commands.size()> words{};
    for (std::size_t k = 0; k < repl_commands.size(); ++k) words[k] = repl_commands[k].word;
    return words;
}();

#ifndef ALEMBRA_HOME_PAGE
#define ALEMBRA_HOME_PAGE "https://example.org/alembra"
#endif

std::string build_help_string() {
    return "Welcome to Alembra, a program to help with routine chemstry\n"
           "calculations. While there is much more detailed help available in the\n"
           "README file or online at <" ALEMBRA_HOME_PAGE
           ">, here is a\n"
           "simple overview of the things you can do with Alembra.\n"
           "\n"
           "To quit, type \"quit\" or \"bye\". To see this message again, type\n"
           "\"help\" or just \"?\".\n"
           "\n"
           "If you want to find out how many moles and liters are in 12 milligrams\n"
           "of diatomic hydrogen, type \"12 mg H2\".\n"
           "\n"
           "If you want to find out about the element Krypton, type either\n"
           "\"Krypton\", \"krypton\", \"Kr\", or \"36\" (the atomic number of\n"
           "Krypton).\n"
           "\n"
           "If you want to find out the formula weight of methane, type in the\n"
           "formula with spaces between elements, like this: \"C H4\". The same\n"
           "goes for things like glucose, \"C6 H12 O6\".\n"
           "\n"
           "To use laws like the Ideal gas law and the Combined gas law, type in\n"
           "\"law\" and choose a law. There are short commands for the individual\n"
           "laws: \"charles\", \"boyle\", \"idealgas\", and \"combinedgas\".";
}

// --- Gas-law dialogues ------------------------------------------------------

using builder = std::function<rootsolve::residual_function(std::span<const std::optional<Number>>)>;

struct law_dialog {
    std::string_view introduction;
    std::vector<law_quantity> quantities;
    builder build;
    std::string_view not_one_blank;
};

constexpr std::string_view leave_one_blank = "You're supposed to leave one thing blank!";

const law_dialog& boyle_dialog() {
    static const law_dialog dialog{
        "~&Enter all quantities except the one to solve for.\n"
        "Use any units you like as long as they are consistant.~%~%",
        {{"p1", "Pressure 1", "Pressure 1: ~A"},
         {"v1", "Volume 1", "Volume 1: ~A"},
         {"p2", "Pressure 2", "Pressure 2: ~A"},
         {"v2", "Volume 2", "Volume 2: ~A"}},
        [](std::span<const std::optional<Number>> e) {
            return rootsolve::boyle({.p1 = e[0], .v1 = e[1], .p2 = e[2], .v2 = e[3]});
        },
        leave_one_blank};
    return dialog;
}

const law_dialog& charles_dialog() {
    static const law_dialog dialog{
        "~&Enter all quantities except the one to solve for.\n"
        "Use any units you like for volume, but temperature\n"
        "must be given in Kelvins.~%~%",
        {{"t1", "Temperature 1", "Temperature 1: ~A"},
         {"v1", "Volume 1", "Volume 1: ~A"},
         {"t2", "Temperature 2", "Temperature 2: ~A"},
         {"v2", "Volume 2", "Volume 2: ~A"}},
        [](std::span<const std::optional<Number>> e) {
            return rootsolve::charles({.t1 = e[0], .v1 = e[1], .t2 = e[2], .v2 = e[3]});
        },
        leave_one_blank};
    return dialog;
}

const law_dialog& ideal_gas_dialog() {
    static const law_dialog dialog{
        "~&Enter all quantities except the one to solve for.\n"
        "Temperature must be given in Kelvins; Pressure\n"
        "must be given in kPa (kiloPascals); moles must, of\n"
        "course, be given in moles; Volume must be given\n"
        "in liters (or \"litres\" if you like British spellings).~%~%",
        {{"p", "Pressure", "Pressure: ~A"},
         {"v", "Volume", "Volume: ~A"},
         {"n", "Moles", "Moles: ~A"},
         {"temp", "Temperature", "Temperature: ~A"}},
        [](std::span<const std::optional<Number>> e) {
            return rootsolve::ideal_gas({.p = e[0], .v = e[1], .n = e[2], .temp = e[3]});
        },
        leave_one_blank};
    return dialog;
}

const law_dialog& combined_gas_dialog() {
    static const law_dialog dialog{
        "~&Enter all quantities except the one to solve for.\n"
        "Temperature must be given in Kelvins; moles must, of\n"
        "course, be given in moles; use any units you like for\n"
        "everything else. If something (like temperature or\n"
        "pressure) remains constant, put in 1 for it everywhere\n"
        "to disregard it in the calculations.~%~%",
        {{"t1", "Temperature 1", "Temperature 1: ~A"},
         {"v1", "Volume 1", "Volume 1: ~A"},
         {"p1", "Pressure 1", "Pressure 1: ~A"},
         {"n1", "Moles 1", "Moles 1: ~A"},
         {"t2", "Temperature 2", "Temperature 2: ~A"},
         {"v2", "Volume 2", "Volume 2: ~A"},
         {"p2", "Pressure 2", "Pressure 2: ~A"},
         {"n2", "Moles 2", "Moles 2: ~A"}},
        [](std::span<const std::optional<Number>> e) {
            return rootsolve::combined_gas({.p1 = e[2],
                                            .v1 = e[1],
                                            .p2 = e[6],
                                            .v2 = e[5],
                                            .n1 = e[3],
                                            .t1 = e[0],
                                            .n2 = e[7],
                                            .t2 = e[4]});
        },
        "You're supposed to leave one thing blank! If one\n"
        "variable remains constant, just put 1 in for it everywhere."};
    return dialog;
}

const law_dialog& dialog_of(law which) {
    switch (which) {
        case law::boyle:
            return boyle_dialog();
        case law::charles:
            return charles_dialog();
        case law::ideal_gas:
            return ideal_gas_dialog();
        case law::combined_gas:
            return combined_gas_dialog();
    }
    ALEMBRA_ASSERT(false && "every law has a dialogue");
}

// "~&~A~%" around the expanded message.
template <class... Args>
void display_message(values::stream& out, std::string_view control, const Args&... args) {
    out.fresh_line();
    values::format(out, control, args...);
    out.put('\n');
}

}  // namespace

std::optional<command> get_alembra_command(std::string_view line) {
    for (const auto& entry : repl_commands) {
        if (entry.word == line) return entry.value;
    }
    return std::nullopt;
}

std::span<const std::string_view> command_words() { return repl_command_words; }

const std::string& help_string() {
    static const std::string text = build_help_string();
    return text;
}

std::optional<values::Number> safe_read_number_from_string(std::string_view text) {
    try {
        return values::read_number(text);
    } catch (const values::error&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::span<const law_quantity> law_quantities(law which) { return dialog_of(which).quantities; }

std::string_view not_one_blank_message(law which) { return dialog_of(which).not_one_blank; }

bool just_one_missing(std::span<const std::optional<values::Number>> entries) {
    std::size_t present = 0;
    for (const auto& v : entries) present += v.has_value();
    return present + 1 == entries.size();
}

std::size_t missing_quantity(std::span<const std::optional<values::Number>> entries) {
    std::size_t missing = 0;
    while (missing < entries.size() && entries[missing].has_value()) ++missing;
    return missing;
}

std::optional<values::Number> solve_law(law which,
                                        std::span<const std::optional<values::Number>> entries) {
    const law_dialog& dialog = dialog_of(which);
    ALEMBRA_ASSERT(entries.size() == dialog.quantities.size() && just_one_missing(entries));
    try {
        rootsolve::secant_result solved = rootsolve::rootsolve(dialog.build(entries));
        if (solved.estimate) return values::to_single(*solved.estimate);
    } catch (const values::error&) {
        // the result does not fit a single float
    }
    return std::nullopt;
}

// --- The session ------------------------------------------------------------

std::string_view session::start() {
    out_.clear();
    if (!started_) {
        started_ = true;
        values::format(out_, "~&Welcome to Alembra ~A. Type \"help\" for help.~%", version);
        prompt_query();
    }
    return reply();
}

void session::begin_reply() {
    if (!started_) {
        start();  // the greeting comes first
    } else {
        out_.clear();
    }
}

std::string_view session::feed(std::string_view line) {
    begin_reply();
    const std::size_t mark = out_.buffer().size();
    try {
        switch (state_) {
            case awaiting::query:
                answer(line);
                break;
            case awaiting::entry:
                take_entry(safe_read_number_from_string(line));
                break;
            case awaiting::menu_choice:
                take_menu_choice(safe_read_number_from_string(line));
                break;
            case awaiting::nothing:
                break;
        }
    } catch (const std::bad_alloc&) {
        // What this line wrote is taken back; it is answered as a line that
        // cannot be read at all.
        out_.buffer().resize(mark);
        reply_unreadable();
    }
    return reply();
}

std::string_view session::feed_unreadable() {
    begin_reply();
    reply_unreadable();
    return reply();
}

void session::reply_unreadable() {
    try {
        switch (state_) {
            case awaiting::query:
                answer_unreadable();
                break;
            case awaiting::entry:
                take_entry(std::nullopt);
                break;
            case awaiting::menu_choice:
                take_menu_choice(std::nullopt);
                break;
            case awaiting::nothing:
                break;
        }
    } catch (const std::bad_alloc&) {
        // Not even the short texts fit: the session goes back to its prompt.
        entries_.clear();
        out_.clear();
        try {
            prompt_query();
        } catch (const std::bad_alloc&) {
        }
    }
}

std::string_view session::finish_input() {
    begin_reply();
    try {
        // End of input inside a dialogue or the menu reads as blank entries.
        while (state_ == awaiting::entry || state_ == awaiting::menu_choice) {
            if (state_ == awaiting::entry) {
                take_entry(std::nullopt);
            } else {
                take_menu_choice(std::nullopt);
            }
        }
    } catch (const std::bad_alloc&) {
    }
    state_ = awaiting::nothing;
    return reply();
}

std::string_view session::interrupt() {
    begin_reply();
    if (state_ == awaiting::nothing) return reply();
    entries_.clear();
    try {
        prompt_query();
    } catch (const std::bad_alloc&) {
        state_ = awaiting::query;
    }
    return reply();
}

// "~&> ", the prompt read most often, expanded here.
void session::prompt_query() {
    state_ = awaiting::query;
    out_.fresh_line();
    out_.write("> ");
}

// "~A~%~%" after the answer (an absent one counting as the empty text), then
// the next prompt.
void session::end_of_answer() {
    out_.write("\n\n");
    prompt_query();
}

void session::answer(std::string_view line) {
    std::optional<command> c = get_alembra_command(line);
    if (!c) {
        if (query_evaluation::answer_query(line, out_, scratch_) ==
            query_evaluation::answer_kind::none) {
            out_.write(bad_query_text);
        }
        end_of_answer();
        return;
    }
    switch (*c) {
        case command::quit:
            state_ = awaiting::nothing;
            return;
        case command::help:
            out_.write(help_string());
            end_of_answer();
            return;
        case command::law:
            values::format(out_,
                           "~&Which chemistry law do you want to use?\nType in the number.~%~%");
            values::format(out_, "1. Boyle's Law (pressure & volume)~%");
            values::format(out_, "2. Charles' Law (volume & temp.)~%");
            values::format(out_, "3. Combined gas Law (everything)~%");
            values::format(out_, "4. Ideal gas Law (just one state)~%");
            values::format(out_, "~%> ");
            state_ = awaiting::menu_choice;
            return;
        case command::ideal_gas:
            return start_dialogue(law::ideal_gas);
        case command::combined_gas:
            return start_dialogue(law::combined_gas);
        case command::boyle:
            return start_dialogue(law::boyle);
        case command::charles:
            return start_dialogue(law::charles);
    }
}

void session::answer_unreadable() {
    out_.write(bad_query_text);
    end_of_answer();
}

// Writes the introduction and asks for the first quantity.
void session::start_dialogue(law which) {
    const law_dialog& dialog = dialog_of(which);
    law_ = which;
    entries_.clear();
    entries_.reserve(dialog.quantities.size());
    values::format(out_, dialog.introduction);
    state_ = awaiting::entry;
    out_.write(dialog.quantities.front().label);  // "~A: "
    out_.write(": ");
}

// Every quantity is asked for, whatever the earlier entries were; after the
// last, the law is solved for the one left blank.
void session::take_entry(std::optional<values::Number> entry) {
    const law_dialog& dialog = dialog_of(law_);
    entries_.push_back(std::move(entry));
    if (entries_.size() < dialog.quantities.size()) {
        out_.write(dialog.quantities[entries_.size()].label);
        out_.write(": ");
        return;
    }
    conclude_dialogue();
}

// Only the integers 1 to 4 choose a law.
void session::take_menu_choice(std::optional<values::Number> choice) {
    if (choice && choice->is_integer()) {
        switch (choice->to_int64().value_or(0)) {
            case 1:
                return start_dialogue(law::boyle);
            case 2:
                return start_dialogue(law::charles);
            case 3:
                return start_dialogue(law::combined_gas);
            case 4:
                return start_dialogue(law::ideal_gas);
            default:
                break;
        }
    }
    values::format(out_, "~&Aborting...~%");
    end_of_answer();
}

// Solves for the one quantity left blank and shows it as a single float.
void session::conclude_dialogue() {
    const law_dialog& dialog = dialog_of(law_);
    std::vector<std::optional<Number>> entries = std::move(entries_);
    entries_.clear();
    if (!just_one_missing(entries)) {
        display_message(out_, dialog.not_one_blank);
        end_of_answer();
        return;
    }
    const law_quantity& unknown = dialog.quantities[missing_quantity(entries)];
    std::optional<Number> result = solve_law(law_, entries);
    if (!result) {
        display_message(out_, "There is no answer for ~A with those values.", unknown.label);
    } else {
        display_message(out_, unknown.result_message, *result);
    }
    end_of_answer();
}

}  // namespace alembra::text_interface
