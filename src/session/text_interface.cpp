// The help text.
#include "session/text_interface.hpp"

#include <string>

namespace alembra::text_interface {

namespace {

#ifndef ALEMBRA_HOME_PAGE
// Used only when the build does not define the macro itself. Any replacement must also be a string
// literal, because the help text joins it to its neighbours as adjacent literals.
#define ALEMBRA_HOME_PAGE "https://example.org/alembra"
#endif

// The nine command words are written out by hand here, not taken from repl_commands, so a renamed
// or added word needs a change in both places.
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

}  // namespace

const std::string& help_string() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The language makes this first build happen once even when several threads ask together.
    static const std::string text = build_help_string();
    return text;
}

}  // namespace alembra::text_interface
