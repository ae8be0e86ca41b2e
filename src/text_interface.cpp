// The interactive loop and the gas-law dialogues.
#include "text_interface.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "conversions.hpp"
#include "line_editor.hpp"
#include "rootsolve.hpp"
#include "values/error.hpp"
#include "values/format.hpp"

namespace text_interface {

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

#ifndef ALEMBRA_HOME_PAGE
#define ALEMBRA_HOME_PAGE "https://github.com/alembra/alembra"
#endif

std::string help_text;

void build_help_string() {
    help_text =
        "Welcome to Alembra, a program to help with routine chemstry\n"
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

// Reads standard input a line at a time through one reused buffer. Output is
// flushed only before a read that would wait for input, so a batch of lines
// already at hand is answered without a flush per line, while a person (or a
// program) waiting for an answer always sees every prompt first.
// Ctrl-C at a terminal: the line being typed, or the dialogue, is abandoned.
struct line_interrupted {};

class line_reader {
   public:
    explicit line_reader(int fd) : fd_(fd), editing_(fd == STDIN_FILENO && line_editor::start()) {}

    // The next line without its line break (and without a carriage return just
    // before it), or nothing at the end of input. The view lasts until the next
    // call.
    std::optional<std::string_view> read_line() {
        if (editing_) return read_edited_line();
        start_ = consumed_;
        std::size_t scanned = start_;
        for (;;) {
            std::size_t newline = held().find('\n', scanned);
            if (newline != std::string_view::npos) {
                consumed_ = newline + 1;
                return strip_cr(held().substr(start_, newline - start_));
            }
            std::size_t unread_scanned = filled_ - start_;
            bool more = !eof_ && fill();  // may move the unread text to the front
            scanned = start_ + unread_scanned;
            if (!more) {
                if (start_ == filled_) return std::nullopt;
                consumed_ = filled_;  // a last line without a line break
                return strip_cr(held().substr(start_));
            }
        }
    }

   private:
    // At a terminal the editor writes the prompt: it is taken back from the end
    // of the output not yet flushed. The output's notion of being at the start
    // of a line stays as if the prompt had been written (it was, by the editor).
    std::optional<std::string_view> read_edited_line() {
        if (eof_) return std::nullopt;  // Ctrl-D ends the input for good, as at a plain reader
        std::string& pending = values::standard_output().buffer();
        std::size_t line_start = pending.rfind('\n');
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        std::string prompt = pending.substr(line_start);
        pending.resize(line_start);
        values::standard_output().flush();
        switch (line_editor::read_line(prompt, edited_)) {
            case line_editor::status::line:
                return strip_cr(edited_);
            case line_editor::status::end_of_input:
                eof_ = true;
                return std::nullopt;
            case line_editor::status::interrupted:
                throw line_interrupted{};
        }
        return std::nullopt;
    }

    static std::string_view strip_cr(std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    // The text the buffer holds, from its start: lines returned already, then the unread.
    std::string_view held() const { return {buffer_.get(), filled_}; }

    // Moves the unread text to the front and appends what standard input has;
    // false at its end. The buffer grows only for a line longer than it, and
    // is never cleared first: a read writes over what was there.
    bool fill() {
        values::standard_output().flush();
        std::size_t unread = filled_ - start_;
        if (unread > 0 && start_ > 0) std::memmove(buffer_.get(), buffer_.get() + start_, unread);
        filled_ = unread;
        start_ = 0;
        consumed_ = 0;
        constexpr std::size_t chunk = 1 << 16;
        if (capacity_ - filled_ < chunk) {
            std::size_t grown = std::max(2 * capacity_, filled_ + chunk);
            auto larger = std::make_unique_for_overwrite<char[]>(grown);
            if (filled_ > 0) std::memcpy(larger.get(), buffer_.get(), filled_);
            buffer_ = std::move(larger);
            capacity_ = grown;
        }
        for (;;) {
            ssize_t n = ::read(fd_, buffer_.get() + filled_, chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                eof_ = true;
                return false;
            }
            filled_ += static_cast<std::size_t>(n);
            return true;
        }
    }

    int fd_;
    bool editing_;
    std::string edited_;              // the last line read through the editor
    std::unique_ptr<char[]> buffer_;  // capacity_ bytes, of which filled_ hold text
    std::size_t capacity_ = 0;
    std::size_t filled_ = 0;
    std::size_t start_ = 0;     // where the line being read begins
    std::size_t consumed_ = 0;  // one past the last line returned
    bool eof_ = false;
};

// The reader of the session being run.
line_reader* current_input = nullptr;

line_reader& input() { return *current_input; }

values::stream& out() { return values::standard_output(); }

// --- Gas-law dialogues ------------------------------------------------------

// Writes the label, a colon and a space, and reads the entry; the empty text
// at the end of input.
std::string prompt_for(std::string_view label) {
    out().write(label);  // "~A: "
    out().write(": ");
    auto line = input().read_line();
    return line ? std::string(*line) : std::string();
}

template <class... Args>
void display_message(std::string_view control, const Args&... args) {
    // "~&~A~%" around the message; it is flushed with the next prompt.
    out().fresh_line();
    values::format(out(), control, args...);
    out().put('\n');
}

bool just_one_missing(std::span<const std::optional<Number>> values_given) {
    std::size_t present = 0;
    for (const auto& v : values_given) present += v.has_value();
    return present + 1 == values_given.size();
}

struct quantity {
    std::string_view label;
    std::string_view result_message;
};

using builder = std::function<rootsolve::residual_function(std::span<const std::optional<Number>>)>;

struct law_dialog {
    std::string_view introduction;
    std::vector<quantity> quantities;
    builder build;
    std::string_view not_one_blank;
};

constexpr std::string_view leave_one_blank = "You're supposed to leave one thing blank!";

// Asks for every quantity, then solves for the one left blank and shows it as
// a single float.
void run_law_dialog(const law_dialog& dialog) {
    values::format(out(), dialog.introduction);
    std::vector<std::optional<Number>> entries;
    entries.reserve(dialog.quantities.size());
    for (const auto& q : dialog.quantities) {
        entries.push_back(safe_read_number_from_string(prompt_for(q.label)));
    }
    if (!just_one_missing(entries)) {
        display_message(dialog.not_one_blank);
        return;
    }
    std::size_t missing = 0;
    while (entries[missing].has_value()) ++missing;
    const quantity& unknown = dialog.quantities[missing];
    std::optional<Number> result;
    try {
        rootsolve::secant_result solved = rootsolve::rootsolve(dialog.build(entries));
        if (solved.estimate) result = values::to_single(*solved.estimate);
    } catch (const values::error&) {
        result.reset();  // the result does not fit a single float
    }
    if (!result) {
        display_message("There is no answer for ~A with those values.", unknown.label);
        return;
    }
    display_message(unknown.result_message, *result);
}

const law_dialog& boyle_dialog() {
    static const law_dialog dialog{
        "~&Enter all quantities except the one to solve for.\n"
        "Use any units you like as long as they are consistant.~%~%",
        {{"Pressure 1", "Pressure 1: ~A"},
         {"Volume 1", "Volume 1: ~A"},
         {"Pressure 2", "Pressure 2: ~A"},
         {"Volume 2", "Volume 2: ~A"}},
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
        {{"Temperature 1", "Temperature 1: ~A"},
         {"Volume 1", "Volume 1: ~A"},
         {"Temperature 2", "Temperature 2: ~A"},
         {"Volume 2", "Volume 2: ~A"}},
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
        {{"Pressure", "Pressure: ~A"},
         {"Volume", "Volume: ~A"},
         {"Moles", "Moles: ~A"},
         {"Temperature", "Temperature: ~A"}},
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
        {{"Temperature 1", "Temperature 1: ~A"},
         {"Volume 1", "Volume 1: ~A"},
         {"Pressure 1", "Pressure 1: ~A"},
         {"Moles 1", "Moles 1: ~A"},
         {"Temperature 2", "Temperature 2: ~A"},
         {"Volume 2", "Volume 2: ~A"},
         {"Pressure 2", "Pressure 2: ~A"},
         {"Moles 2", "Moles 2: ~A"}},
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

void boyle_law_dialog() { run_law_dialog(boyle_dialog()); }
void charles_law_dialog() { run_law_dialog(charles_dialog()); }
void ideal_gas_law_dialog() { run_law_dialog(ideal_gas_dialog()); }
void combined_gas_law_dialog() { run_law_dialog(combined_gas_dialog()); }

void select_law_dialog() {
    values::format(out(), "~&Which chemistry law do you want to use?\nType in the number.~%~%");
    values::format(out(), "1. Boyle's Law (pressure & volume)~%");
    values::format(out(), "2. Charles' Law (volume & temp.)~%");
    values::format(out(), "3. Combined gas Law (everything)~%");
    values::format(out(), "4. Ideal gas Law (just one state)~%");
    values::format(out(), "~%> ");
    auto line = input().read_line();
    std::optional<Number> choice = safe_read_number_from_string(line ? *line : std::string_view());
    if (choice && choice->is_integer()) {
        switch (choice->to_int64().value_or(0)) {
            case 1:
                return boyle_law_dialog();
            case 2:
                return charles_law_dialog();
            case 3:
                return combined_gas_law_dialog();
            case 4:
                return ideal_gas_law_dialog();
            default:
                break;
        }
    }
    values::format(out(), "~&Aborting...~%");
}

// --- The loop ---------------------------------------------------------------

struct quit_repl {};

std::optional<std::string_view> read_query() {
    // "~&> ", the prompt read most often, expanded here.
    out().fresh_line();
    out().write("> ");
    return input().read_line();
}

// The buffer answers are built in, reused from line to line.
values::stream& answer_buffer() {
    static values::stream buffer;
    return buffer;
}

// The answer text, or nothing after a dialogue. Throws quit_repl on "quit".
std::optional<std::string_view> eval_query(std::string_view line) {
    std::optional<command> c = get_alembra_command(line);
    if (!c) {
        values::stream& answer = answer_buffer();
        answer.buffer().clear();
        if (!conversions::answer_query(line, answer)) return bad_query_text;
        return answer.buffer();
    }
    switch (*c) {
        case command::quit:
            throw quit_repl{};
        case command::help:
            return help_text;
        case command::law:
            select_law_dialog();
            break;
        case command::ideal_gas:
            ideal_gas_law_dialog();
            break;
        case command::combined_gas:
            combined_gas_law_dialog();
            break;
        case command::boyle:
            boyle_law_dialog();
            break;
        case command::charles:
            charles_law_dialog();
            break;
    }
    return std::nullopt;
}

void print_query(std::optional<std::string_view> answer) {
    // "~A~%~%" with the answer, an absent one counting as the empty text.
    out().write(answer.value_or(std::string_view()));
    out().write("\n\n");
}

}  // namespace

void initialize() { build_help_string(); }

const std::string& help_string() { return help_text; }

std::optional<command> get_alembra_command(std::string_view line) {
    for (const auto& entry : repl_commands) {
        if (entry.word == line) return entry.value;
    }
    return std::nullopt;
}

std::vector<std::string> command_words() {
    std::vector<std::string> words;
    for (const auto& entry : repl_commands) words.emplace_back(entry.word);
    return words;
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

void alembra_repl() { alembra_repl(STDIN_FILENO); }

void alembra_repl(int input_fd) {
    line_reader reader(input_fd);
    current_input = &reader;
    values::format(out(), "~&Welcome to Alembra ~A. Type \"help\" for help.~%", version);
    try {
        for (;;) {
            try {
                std::optional<std::string_view> line = read_query();
                if (!line) break;
                print_query(eval_query(*line));
            } catch (const line_interrupted&) {
                // Back to a fresh prompt.
            }
        }
    } catch (const quit_repl&) {
    }
    current_input = nullptr;
    out().flush();
}

}  // namespace text_interface
