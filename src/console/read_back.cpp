// The read-back of a line, from the public answer door and its parts.
#include "console/read_back.hpp"

#include <cstdlib>
#include <optional>

namespace alembra::console {

namespace {

std::string formula_read_back(const alembra::formula& f) {
    std::string text = "formula " + f.normalized;
    if (!f.read_whole) {
        text += " (the rest is not read";
        if (f.suggestion) text += "; try " + *f.suggestion;
        return text + ")";
    }
    if (f.name) text += ", " + *f.name;
    return text;
}

std::string amount_read_back(const alembra::amount& a) {
    if (!a.grams) return "amount of " + a.formula + ", in a unit that is not known";
    return "amount: " + a.grams->text + " g of " + a.formula;
}

}  // namespace

std::string read_back(alembra::answerer& answers, std::string_view line) {
    if (line.empty()) return {};
    const alembra::answer_view answer = answers.answer(line);
    const alembra::answerer::parts parts = answers.last_parts();
    switch (answer.kind) {
        case alembra::answer_kind::element:
            if (parts.element) return "element " + parts.element->name;
            break;
        case alembra::answer_kind::compound:
            if (parts.formula) return formula_read_back(*parts.formula);
            break;
        case alembra::answer_kind::amount:
            if (parts.amount) return amount_read_back(*parts.amount);
            break;
        case alembra::answer_kind::help:
            return "help";
        case alembra::answer_kind::command:
            return "command " + std::string(line);
        case alembra::answer_kind::none:
            return "bad query";
    }
    return {};  // the parts ran out of memory: say nothing rather than guess
}

bool read_back_wanted() {
    const char* off = std::getenv("ALEMBRA_NO_READBACK");
    return off == nullptr || *off == '\0';
}

}  // namespace alembra::console
