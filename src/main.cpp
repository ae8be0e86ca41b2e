// The entry point: prepares the process, initialises every unit in order and
// runs the interactive loop. The exit status is always 0.
#include <csignal>
#include <new>
#include <utility>

#include "line_editor.hpp"
#include "periodic_table/elements.hpp"
#include "text_interface.hpp"
#include "units.hpp"
#include "values/format.hpp"

namespace {

// The program has no diagnostic channels: nothing it does writes to standard
// error. A reader that closes our output early must not kill us with a
// signal; the write then fails and the output stream ends the process quietly.
void start() { std::signal(SIGPIPE, SIG_IGN); }

void run() {
    text_interface::alembra_repl();
    values::standard_output().flush();
}

}  // namespace

int main(int, char**) {
    try {
        start();
        units::initialize_all();
        // At a terminal, Tab completes the command words and the element symbols and names.
        line_editor::completion_words words{text_interface::command_words(), {}};
        for (const elements::element* e : elements::elements_table()) {
            words.names.push_back(e->symbol());
            words.names.push_back(e->name());
        }
        line_editor::start(std::move(words));
        run();
    } catch (...) {
        // Nothing may escape: the loop catches every error of a line itself, so
        // this is reached only if memory runs out outside any line.
        values::standard_output().flush();
    }
    return 0;
}
