// The entry point: prepares the process and runs the console. The exit
// status is always 0.
#include <unistd.h>

#include <csignal>

#include "console/console.hpp"

int main(int, char**) {
    // A reader that closes our output early must not kill us with a signal;
    // the write then fails and the console ends quietly.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        alembra::console::run(STDIN_FILENO, STDOUT_FILENO);
    } catch (...) {
        // Nothing may escape: the session answers a line whose answer runs out
        // of memory as a line without one, so this is reached only if memory
        // runs out outside any line.
    }
    return 0;
}
