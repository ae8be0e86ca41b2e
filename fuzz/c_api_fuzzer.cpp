// Fuzzes the C interface as a C program calls it, with any text and any
// buffer size: every call returns a status, never a crash, a leak or a
// sanitizer report; the weight of a formula is the same through every call
// that gives one; a copied answer fits its buffer exactly or is refused
// whole; and the answerer and the one-line call give the same answer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "alembra/alembra.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void check_formula(std::string_view text, alembra_notation notation) {
    alembra_formula* f = nullptr;
    alembra_error error;
    const alembra_status status =
        alembra_formula_read(text.data(), text.size(), notation, &f, &error);
    double weight = 0;
    const alembra_status weighed =
        alembra_weigh(text.data(), text.size(), notation, &weight, nullptr);
    if (status != ALEMBRA_OK) {
        require(f == nullptr && error.code == status && error.message[0] != '\0');
        require(error.offset + error.length <= text.size());
        require(weighed != ALEMBRA_OK);
        return;
    }
    require(alembra_formula_spaced(f) != nullptr && alembra_formula_hill(f, 1) != nullptr);
    const alembra_number w = alembra_formula_weight(f);
    require(w.text != nullptr && std::strlen(w.text) == w.size);
    // Read whole, the weight alone is the formula's weight, double for double.
    if (alembra_formula_read_whole(f) && w.has_value) {
        require(weighed == ALEMBRA_OK && weight == w.value);
    }
    alembra_component c;
    for (std::size_t i = 0; i < alembra_formula_component_count(f); ++i) {
        require(alembra_formula_component(f, i, &c) == 1 && c.element != nullptr);
    }
    require(alembra_formula_component(f, alembra_formula_component_count(f), &c) == 0);
    alembra_formula_free(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte sizes the caller's answer buffer; the rest is the text.
    const std::size_t buffer_size = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    check_formula(text, ALEMBRA_NOTATION_SPACED);
    check_formula(text, ALEMBRA_NOTATION_USUAL);

    const alembra_element* e = nullptr;
    if (alembra_element_find(text.data(), text.size(), &e, nullptr) == ALEMBRA_OK) {
        require(e != nullptr && e->name != nullptr);
    }
    for (alembra_notation notation : {ALEMBRA_NOTATION_SPACED, ALEMBRA_NOTATION_USUAL}) {
        alembra_amount* a = nullptr;
        if (alembra_amount_convert(text.data(), text.size(), notation, &a, nullptr) == ALEMBRA_OK) {
            require(alembra_amount_formula(a) != nullptr);
        }
        alembra_amount_free(a);
    }

    // The answer copied into a buffer of the first byte's size: all of it and
    // a NUL, or nothing.
    std::vector<char> buffer(buffer_size + 1, '\x7f');
    std::size_t needed = 0;
    alembra_answer_kind kind = ALEMBRA_ANSWER_NONE;
    const alembra_status copied = alembra_answer_line(text.data(), text.size(), buffer.data(),
                                                      buffer_size, &needed, &kind, nullptr);
    if (copied == ALEMBRA_OK) {
        require(needed <= buffer_size && std::strlen(buffer.data()) <= needed - 1);
        require(buffer[needed - 1] == '\0');
    } else if (copied == ALEMBRA_BUFFER_TOO_SMALL) {
        require(needed > buffer_size && buffer[0] == '\x7f');
    }
    static alembra_answerer* answerer = [] {
        alembra_answerer* made = nullptr;
        require(alembra_answerer_new(&made) == ALEMBRA_OK);
        return made;
    }();
    alembra_answer_kind again = ALEMBRA_ANSWER_NONE;
    const char* answer = nullptr;
    std::size_t answer_size = 0;
    if (alembra_answerer_answer(answerer, text.data(), text.size(), &again, &answer,
                                &answer_size) == ALEMBRA_OK &&
        copied != ALEMBRA_OUT_OF_MEMORY) {
        require(again == kind && answer_size + 1 == needed);
        if (copied == ALEMBRA_OK) require(std::memcmp(answer, buffer.data(), answer_size) == 0);
    }
    alembra_answerer_formula(answerer);
    alembra_answerer_amount(answerer);
    alembra_answerer_error(answerer, nullptr);

    // The text's lines fed to a session, and its first four as a gas law's
    // entries.
    alembra_session* s = nullptr;
    require(alembra_session_new(&s) == ALEMBRA_OK);
    std::vector<alembra_text> entries;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        const char* reply = nullptr;
        std::size_t reply_size = 0;
        alembra_session_feed(s, text.data() + begin, end - begin, &reply, &reply_size);
        require(reply == nullptr || std::strlen(reply) <= reply_size);
        if (entries.size() < 4) entries.push_back({text.data() + begin, end - begin});
        begin = end + 1;
    }
    alembra_session_finish(s, nullptr, nullptr);
    alembra_session_free(s);
    alembra_gas_solution solution;
    if (alembra_gas_solve(ALEMBRA_BOYLE, entries.data(), entries.size(), &solution, nullptr) ==
        ALEMBRA_OK) {
        require(solution.key != nullptr && std::isfinite(solution.value));
    }
    return 0;
}
