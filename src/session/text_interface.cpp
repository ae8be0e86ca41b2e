// The session: the interactive loop and the gas-law dialogues as a state
// machine fed one line at a time.
#include "session/text_interface.hpp"

#include <new>
#include <span>

#include "support/assert.hpp"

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
                take_entry(gas_laws::read_entry(line));
                break;
            case awaiting::menu_choice:
                take_menu_choice(gas_laws::read_entry(line));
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
            return start_dialogue(gas_laws::law::ideal_gas);
        case command::combined_gas:
            return start_dialogue(gas_laws::law::combined_gas);
        case command::boyle:
            return start_dialogue(gas_laws::law::boyle);
        case command::charles:
            return start_dialogue(gas_laws::law::charles);
    }
}

void session::answer_unreadable() {
    out_.write(bad_query_text);
    end_of_answer();
}

// Writes the introduction and asks for the first quantity.
void session::start_dialogue(gas_laws::law which) {
    std::span<const gas_laws::law_quantity> asked = gas_laws::quantities(which);
    law_ = which;
    entries_.clear();
    entries_.reserve(asked.size());
    values::format(out_, gas_laws::introduction(which));
    state_ = awaiting::entry;
    out_.write(asked.front().label);  // "~A: "
    out_.write(": ");
}

// Every quantity is asked for, whatever the earlier entries were; after the
// last, the law is solved for the one left blank.
void session::take_entry(std::optional<values::Number> entry) {
    std::span<const gas_laws::law_quantity> asked = gas_laws::quantities(law_);
    entries_.push_back(std::move(entry));
    if (entries_.size() < asked.size()) {
        out_.write(asked[entries_.size()].label);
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
                return start_dialogue(gas_laws::law::boyle);
            case 2:
                return start_dialogue(gas_laws::law::charles);
            case 3:
                return start_dialogue(gas_laws::law::combined_gas);
            case 4:
                return start_dialogue(gas_laws::law::ideal_gas);
            default:
                break;
        }
    }
    values::format(out_, "~&Aborting...~%");
    end_of_answer();
}

// Solves for the one quantity left blank and shows it as a single float.
void session::conclude_dialogue() {
    std::vector<std::optional<Number>> entries = std::move(entries_);
    entries_.clear();
    if (!gas_laws::just_one_missing(entries)) {
        display_message(out_, gas_laws::not_one_blank_message(law_));
        end_of_answer();
        return;
    }
    const gas_laws::law_quantity& unknown =
        gas_laws::quantities(law_)[gas_laws::missing_quantity(entries)];
    std::optional<Number> result = gas_laws::solve(law_, entries);
    if (!result) {
        display_message(out_, gas_laws::no_answer_message, unknown.label);
    } else {
        display_message(out_, unknown.result_message, *result);
    }
    end_of_answer();
}

}  // namespace alembra::text_interface
