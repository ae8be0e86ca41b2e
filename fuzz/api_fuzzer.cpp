// Fuzzes the public interface with any text: every call gives a value or an
// error value, never an exception, a crash or a sanitizer report, and the
// structured results agree with the answer texts the console prints and with
// the parts an answerer gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alembra/alembra.hpp"

namespace alembra {

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    alembra::answer answer = alembra::answer_line(text);

    alembra::result<alembra::element> e = alembra::find_element(text);
    if (e) require(answer.kind == alembra::answer_kind::element);

    alembra::result<alembra::formula> f = alembra::read_formula(text);
    if (f && answer.kind == alembra::answer_kind::compound) {
        require(answer.text.starts_with("Compound: " + f->normalized));
    }
    if (f && f->suggestion) {
        alembra::result<alembra::formula> again = alembra::read_formula(*f->suggestion);
        require(again && again->read_whole);
    }

    alembra::result<alembra::amount> a = alembra::convert_amount(text);
    if (a) require(answer.kind == alembra::answer_kind::amount);

    // An answerer that answered a line before gives the same answer, and the
    // parts behind it are what the separate calls give.
    static alembra::answerer answers;
    const alembra::answer_view again = answers.answer(text);
    require(again.kind == answer.kind && again.text == answer.text);
    const alembra::answerer::parts parts = answers.last_parts();
    require(parts.element.has_value() == (answer.kind == alembra::answer_kind::element));
    if (parts.element) require(e && parts.element->name == e->name);
    require(parts.formula.has_value() == (answer.kind == alembra::answer_kind::compound));
    if (parts.formula) {
        require(f && parts.formula->normalized == f->normalized &&
                parts.formula->weight.text == f->weight.text &&
                parts.formula->read_length == f->read_length &&
                parts.formula->read_length == again.read_length &&
                parts.formula->suggestion == f->suggestion);
    }
    require(parts.amount.has_value() == (answer.kind == alembra::answer_kind::amount));
    if (parts.amount) {
        require(a && parts.amount->formula == a->formula);
        require(parts.amount->grams.has_value() == a->grams.has_value());
        if (a->grams) require(parts.amount->grams->text == a->grams->text);
    }

    // The text split at its spaces as the entries of each law.
    std::vector<std::optional<std::string>> entries;
    std::size_t pos = 0;
    while (pos <= text.size() && entries.size() < 8) {
        std::size_t space = text.find(' ', pos);
        if (space == std::string_view::npos) space = text.size();
        std::string_view entry = text.substr(pos, space - pos);
        entries.push_back(entry.empty() ? std::nullopt : std::optional<std::string>(entry));
        pos = space + 1;
    }
    for (alembra::gas_law law : {alembra::gas_law::boyle, alembra::gas_law::charles,
                                 alembra::gas_law::ideal_gas, alembra::gas_law::combined_gas}) {
        std::vector<std::optional<std::string>> given(entries);
        given.resize(alembra::quantities(law).size());
        (void)alembra::solve_gas_law(law, given);
    }
    return 0;
}
}  // namespace alembra
