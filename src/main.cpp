// The entry point: prepares the process, initialises every unit in order and
// runs the interactive loop. The exit status is always 0.
#include <csignal>
#include <new>

#include "chemical_compounds/compounds.hpp"
#include "chemical_compounds/parsing.hpp"
#include "compound_names.hpp"
#include "compounds_table.hpp"
#include "conversions.hpp"
#include "periodic_table/elements.hpp"
#include "periodic_table/periodic_table.hpp"
#include "periodic_table/unittest.hpp"
#include "query_parsing.hpp"
#include "rootsolve.hpp"
#include "text_interface.hpp"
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
        unittest::initialize();
        elements::initialize();
        periodic_table::initialize();  // fills the element table through defelement
        compound_parsing::initialize();
        compounds::initialize();
        query_parsing::initialize();
        compound_names::initialize();
        compounds_table::initialize();  // needs elements, the formula grammar and formula weight
        conversions::initialize();
        rootsolve::initialize();
        text_interface::initialize();
        run();
    } catch (...) {
        // Nothing may escape: the loop catches every error of a line itself, so
        // this is reached only if memory runs out outside any line.
        values::standard_output().flush();
    }
    return 0;
}
