// A program of someone else's that uses the installed library: it must build
// against the installed header and library alone, and answer as the console.
#include <alembra/alembra.hpp>
#include <cstdio>
#include <string>

int main() {
    alembra::result<alembra::formula> water = alembra::read_formula("H2O");
    if (!water || water->normalized != "H2" || water->suggestion != std::string("H2 O")) return 1;
    alembra::result<alembra::amount> a = alembra::convert_amount("12 mg H2");
    if (!a || a->grams->text != "3/250") return 1;
    alembra::session s;
    std::string reply(s.start());
    reply += s.feed("Kr");
    std::fputs(reply.c_str(), stdout);
    return 0;
}
