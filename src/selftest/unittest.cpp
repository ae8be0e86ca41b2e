// The check harness: reporting, combining results and the test-name list.
#include "selftest/unittest.hpp"

#include "text/format.hpp"

namespace alembra::unittest {

namespace {

std::vector<std::string>& names() {
    thread_local std::vector<std::string> list;
    return list;
}

// The test-name list in standard form: NIL, or (OUTER INNER).
std::string names_text() {
    const std::vector<std::string>& list = names();
    if (list.empty()) return "NIL";
    std::string out = "(";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ' ';
        for (char c : list[i]) out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out += ')';
    return out;
}

// The expression is reported as written and the list as built above, so both
// go through "~A"; the line reads as if they were printed with "~S".
constexpr std::string_view report_control = "~:[FAIL~;pass~] ... ~A: ~A~%";

}  // namespace

const std::vector<std::string>& test_name() { return names(); }

values::stream& report_output() {
    thread_local values::stream out;
    return out;
}

void initialize() { names().clear(); }

bool report_result(bool result, std::string_view expression) {
    values::format(report_output(), report_control, result, names_text(), expression);
    return result;
}

bool check(std::span<const check_case> checks) {
    bool all = true;
    for (const check_case& c : checks) {
        if (!report_result(c.test(), c.expression)) all = false;
    }
    return all;
}

bool check(std::initializer_list<check_case> checks) {
    return check(std::span<const check_case>(checks.begin(), checks.size()));
}

bool combine_results(std::span<const std::function<bool()>> expressions) {
    bool all = true;
    for (const auto& expression : expressions) {
        if (!expression()) all = false;
    }
    return all;
}

bool combine_results(std::initializer_list<std::function<bool()>> expressions) {
    return combine_results(
        std::span<const std::function<bool()>>(expressions.begin(), expressions.size()));
}

named_test::named_test(std::string name) : previous_size_(names().size()) {
    names().push_back(std::move(name));
}

named_test::~named_test() { names().resize(previous_size_); }

}  // namespace alembra::unittest
