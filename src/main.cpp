// The entry point: prepares the process, initialises every unit in order and
// runs the interactive loop. The exit status is always 0.
#include <csignal>
#include <new>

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
        run();
    } catch (...) {
        // Nothing may escape: the loop catches every error of a line itself, so
        // this is reached only if memory runs out outside any line.
        values::standard_output().flush();
    }
    return 0;
}
