// The console's driver of a session.
#include "console/console.hpp"

#include <unistd.h>

#include <alembra/alembra.hpp>
#include <string>
#include <string_view>

#include "console/line_editor.hpp"
#include "console/output.hpp"
#include "console/read_back.hpp"
#include "io/line_reader.hpp"

namespace alembra::console {

namespace {

// Plain reads, through a pipe or from a file: output is flushed only before
// a read that would wait for input, so a batch of lines already at hand is
// answered without a flush per line, while a person (or a program) waiting
// for an answer always sees it, and the next prompt, first.
void run_plain(alembra::session& session, int input_fd, output& out) {
    io::line_reader reader(input_fd, [&out] { out.flush(); });
    out.write(session.start());
    while (!session.finished()) {
        std::optional<io::input_line> line = reader.read_line();
        if (!line) {
            out.write(session.finish_input());
            break;
        }
        out.write(line->too_long ? session.feed_unreadable() : session.feed(line->text));
    }
}

// At a terminal the editor shows the prompt, so the last line of each reply
// (the prompt, not yet ended by a line break) goes to the editor instead of
// the output. After the end of the input the rest of the replies, prompts
// included, are written as they are.
void run_edited(alembra::session& session, output& out) {
    std::string_view reply = session.start();
    std::string edited;
    // The read-back answers the line being typed at the query prompt apart
    // from the session, which sees only the line that is sent.
    alembra::answerer answers;
    line_editor::read_back describe;
    if (read_back_wanted()) {
        describe = [&answers](std::string_view line) { return read_back(answers, line); };
    }
    const line_editor::read_back none;
    for (;;) {
        if (session.finished()) {
            out.write(reply);
            return;
        }
        const std::size_t last_line = reply.rfind('\n') + 1;  // 0 when there is no line break
        const std::string prompt(reply.substr(last_line));
        out.write(reply.substr(0, last_line));
        out.flush();
        const bool at_query = session.state() == alembra::awaiting::query;
        switch (line_editor::read_line(prompt, edited, at_query ? describe : none)) {
            case line_editor::status::line: {
                std::string_view line = edited;
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                reply = session.feed(line);
                break;
            }
            case line_editor::status::end_of_input: {
                // What is written after the end of input (the rest of a
                // dialogue, the next prompt) must not leave the shell's prompt
                // on its line.
                std::string_view rest = session.finish_input();
                out.write(rest);
                if (!rest.empty() && rest.back() != '\n') out.write("\n");
                return;
            }
            case line_editor::status::interrupted:
                reply = session.interrupt();
                break;
        }
    }
}

// At a terminal, Tab completes the command words and the element symbols and
// names.
line_editor::completion_words completions() {
    line_editor::completion_words words;
    for (std::string_view w : alembra::command_words()) words.commands.emplace_back(w);
    for (alembra::element& e : alembra::all_elements()) {
        words.names.push_back(std::move(e.symbol));
        words.names.push_back(std::move(e.name));
    }
    return words;
}

}  // namespace

void run(int input_fd, int output_fd) {
    output out(output_fd);
    // The console never asks for an answer's parts.
    alembra::session session(alembra::session_options{.last_parts = false});
    if (input_fd == STDIN_FILENO && line_editor::at_terminal() &&
        line_editor::start(completions())) {
        run_edited(session, out);
    } else {
        run_plain(session, input_fd, out);
    }
    out.flush();
}

}  // namespace alembra::console
