// The text interface: the whole interactive behaviour of Alembra (the
// welcome line, the prompts, the command words and help text, the answers to
// queries, the four gas-law dialogues and the law menu) as a session that is
// fed one line at a time and gives back the text written in reply. It reads
// nothing and writes nothing itself: whoever drives it (the console, a page,
// a test) moves the lines in and the text out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "alembra/version.hpp"
#include "gas/gas_laws.hpp"
#include "numbers/number.hpp"
#include "query/query_evaluation.hpp"
#include "text/format.hpp"

namespace alembra::text_interface {

enum class command { quit, help, law, ideal_gas, combined_gas, boyle, charles };

inline constexpr std::string_view version = ALEMBRA_VERSION_STRING;
inline constexpr std::string_view bad_query_text = "Error: bad query. Have you read the manual?";

// The command value of a line that is exactly a command word (case counts,
// nothing trimmed), or nothing.
std::optional<command> get_alembra_command(std::string_view line);

// The nine command words, in the order they are looked up.
std::span<const std::string_view> command_words();

// The help text, 22 lines with no line break after the last.
const std::string& help_string();

// What the session's next line is read as.
enum class awaiting {
    query,        // a line at the "> " prompt
    entry,        // a quantity of a gas-law dialogue
    menu_choice,  // the number of a law, after the law menu
    nothing,      // the session has finished
};

// One session: the loop of prompt, read, evaluate, print, with a dialogue as
// state inside it. Each call returns the text the program writes in reply, up
// to and including the next prompt; the text stays valid until the next call.
// Sessions share nothing that changes: each may run on its own thread.
// Nothing throws; when memory runs out while a line is answered, the line
// gets the answer that a line with no answer gets.
class session {
   public:
    session() = default;
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // The welcome line and the first prompt. The first call of feed,
    // finish_input or interrupt starts the session first when this was not
    // called.
    std::string_view start();

    // One line as typed, without its line break. After "quit" or "bye" the
    // session has finished and gives back nothing more.
    std::string_view feed(std::string_view line);

    // A line that could not be held at all (too long for the memory there is):
    // answered as a line that has no answer, a blank entry in a dialogue.
    std::string_view feed_unreadable();

    // The end of the input: the rest of a dialogue is read as blank entries,
    // then the session finishes.
    std::string_view finish_input();

    // Abandons the line being typed, or the dialogue or menu under way, and
    // prompts afresh (Ctrl-C at a terminal).
    std::string_view interrupt();

    // What the next line is read as; nothing once finished.
    awaiting state() const { return state_; }
    bool finished() const { return state_ == awaiting::nothing; }

   private:
    void begin_reply();
    std::string_view reply() { return out_.buffer(); }
    void prompt_query();
    void answer(std::string_view line);
    void answer_unreadable();
    void reply_unreadable();
    void start_dialogue(gas_laws::law which);
    void take_entry(std::optional<values::Number> entry);
    void take_menu_choice(std::optional<values::Number> choice);
    void conclude_dialogue();
    void end_of_answer();

    bool started_ = false;
    awaiting state_ = awaiting::query;
    values::stream out_;
    query_evaluation::scratch scratch_;
    gas_laws::law law_ = gas_laws::law::boyle;            // the dialogue under way
    std::vector<std::optional<values::Number>> entries_;  // its entries so far
};

// Feeds every line of the input to a session (this one or the library's) as
// the console reads a stream: a CR just before a line break is dropped, a
// last line without a line break is fed as it is, and the end of the input
// ends the session. A line equal to a non-empty interrupt_line stands for
// Ctrl-C. Returns all the session wrote, the greeting first.
template <class Session>
std::string run_to_end(Session& s, std::string_view input, std::string_view interrupt_line = {}) {
    std::string out(s.start());
    std::size_t pos = 0;
    while (!s.finished()) {
        if (pos >= input.size()) {
            out += s.finish_input();
            break;
        }
        std::size_t newline = input.find('\n', pos);
        std::string_view line;
        if (newline == std::string_view::npos) {
            line = input.substr(pos);
            pos = input.size();
        } else {
            line = input.substr(pos, newline - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            pos = newline + 1;
        }
        out += !interrupt_line.empty() && line == interrupt_line ? s.interrupt() : s.feed(line);
    }
    return out;
}

}  // namespace alembra::text_interface
