// A small harness for built-in checks: each check is reported as a "pass" or
// "FAIL" line, and the results combine into one truth
// value. Named tests add their name to the reported test-name list.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/format.hpp"

namespace alembra::unittest {

// The state of the harness is this thread's own.

// The names of the tests being run, outermost first; empty at top level.
const std::vector<std::string>& test_name();

// Where the reports go: a text buffer that the runner of the checks takes
// them from.
values::stream& report_output();

// Empties the test-name list.
void initialize();

// Writes "pass ... NAMES: EXPRESSION" (or "FAIL ...") and a line break to
// the report output, NAMES being the test-name list ("NIL" when empty, else the
// names in capitals within parentheses). Returns the result unchanged.
bool report_result(bool result, std::string_view expression);

// One check: the expression's text as reported, and the expression itself.
struct check_case {
    std::string_view expression;
    std::function<bool()> test;
};

// Evaluates and reports every check in order; true when all of them passed.
// An exception from a check is not caught: it ends the check at that point.
bool check(std::span<const check_case> checks);
bool check(std::initializer_list<check_case> checks);

// Evaluates every expression in order, also after a false one; true when all
// of them gave true.
bool combine_results(std::span<const std::function<bool()>> expressions);
bool combine_results(std::initializer_list<std::function<bool()>> expressions);

// Appends a name to the test-name list for its lifetime; the destructor
// restores the previous list, also when an exception leaves the scope.
class named_test {
   public:
    explicit named_test(std::string name);
    ~named_test();
    named_test(const named_test&) = delete;
    named_test& operator=(const named_test&) = delete;

   private:
    std::size_t previous_size_;
};

// Runs the body of a named test: with the name appended to the test-name list
// while it runs. Returns what the body returns.
template <class Body>
auto deftest(std::string name, Body&& body) -> decltype(std::forward<Body>(body)()) {
    named_test scope(std::move(name));
    return std::forward<Body>(body)();
}

}  // namespace alembra::unittest
