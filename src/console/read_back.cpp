// The read-back of a line, from the public answer door and its parts.
#include "console/read_back.hpp"

#include <cstdlib>
#include <optional>
#include <vector>

namespace alembra::console {

namespace {

// ", cobalt" for a formula whose symbols were folded to other letters.
std::string folded_names(const std::vector<std::string>& folded) {
    std::string text;
    for (const std::string& name : folded) {
        text += ", ";
        for (char c : name) text += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

// What a formula's reading leaves out or reads otherwise than meant: the
// rest of the line not read, letters read in another case.
std::string how_read(bool read_whole, const std::vector<std::string>& folded,
                     const std::optional<std::string>& suggestion) {
    if (!read_whole) {
        return " (the rest is not read" + (suggestion ? "; try " + *suggestion : std::string()) +
               ")";
    }
    if (!folded.empty() && suggestion) {
        return folded_names(folded) + "; in the usual notation " + *suggestion;
    }
    return {};
}

std::string formula_read_back(const alembra::formula& f) {
    std::string text = "formula " + f.normalized;
    std::string how = how_read(f.read_whole, f.folded, f.suggestion);
    if (how.empty() && f.name) text += ", " + *f.name;
    return text + how;
}

std::string amount_read_back(const alembra::amount& a) {
    std::string text = a.grams ? "amount: " + a.grams->text + " g of " + a.formula
                               : "amount of " + a.formula + ", in a unit that is not known";
    if (!a.read_whole || !a.suggestion) return text + how_read(a.read_whole, {}, a.suggestion);
    return text + "; in the usual notation " + *a.suggestion;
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
            if (!answer.suggestion.empty())
                return "bad query; try " + std::string(answer.suggestion);
            return "bad query";
        case alembra::answer_kind::out_of_memory:
            break;
    }
    return {};  // memory ran out: say nothing rather than guess
}

bool read_back_wanted() {
    const char* off = std::getenv("ALEMBRA_NO_READBACK");
    return off == nullptr || *off == '\0';
}

}  // namespace alembra::console
