// Tests of the check harness and of the built-in element checks.
#include "selftest/unittest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "elements/elements.hpp"
#include "selftest/builtin_checks.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra {

namespace {

// Checks the harness through the booleans it returns and the exact lines it reports. Those lines
// collect in one buffer behind report_output that outlives each test, so the fixture clears it and
// calls initialize before every test, and take_output empties it between steps. The named tests
// follow how the name list grows, shows in the output and shrinks again, also when an exception
// passes through. The last tests run the built-in element checks, with the regular table and with
// an empty one.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // std::getline drops the newline and gives no extra empty line after the last one, so the size
    // equals the number of reported lines and is 0 for empty text.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Captures what the harness reports, starting from an
// empty test-name list.
class Harness : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { unittest::initialize(); }
    void SetUp() override {
        unittest::report_output().buffer().clear();
        unittest::initialize();
    }
    // Runs even when an ASSERT leaves a test early, so lines not yet taken do not reach the next
    // test.
    void TearDown() override { unittest::report_output().buffer().clear(); }
    // The output since the last call.
    static std::string take_output() {
        // A moved-from string is valid but its content is unspecified, so the explicit clear is
        // what guarantees an empty buffer for the next step.
        std::string out = std::move(unittest::report_output().buffer());
        unittest::report_output().buffer().clear();
        return out;
    }
};

TEST_F(Harness, ReportResultLines) {
    EXPECT_TRUE(unittest::report_result(true, "(= 1 1)"));
    EXPECT_FALSE(unittest::report_result(false, "(STRING= \"a\" \"b\")"));
    // With no named test running, the name list is empty and prints as NIL; inside deftest the
    // same place holds the names in brackets.
    EXPECT_EQ(take_output(),
              "pass ... NIL: (= 1 1)\n"
              "FAIL ... NIL: (STRING= \"a\" \"b\")\n");
}

TEST_F(Harness, CheckRunsEveryCheckAfterAFailure) {
    // Records the order of evaluation. The first check fails on purpose, so a harness that stopped
    // at a failure would leave only 1 here.
    std::vector<int> evaluated;
    const bool result = unittest::check({
        {"(FIRST)",
         [&] {
             evaluated.push_back(1);
             return false;
         }},
        {"(SECOND)",
         [&] {
             evaluated.push_back(2);
             return true;
         }},
        {"(THIRD)",
         [&] {
             evaluated.push_back(3);
             return false;
         }},
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(evaluated, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(take_output(),
              "FAIL ... NIL: (FIRST)\n"
              "pass ... NIL: (SECOND)\n"
              "FAIL ... NIL: (THIRD)\n");
}

TEST_F(Harness, CheckResult) {
    struct result_case {
        std::string_view label;
        std::vector<bool> results;
        bool expected;
    };
    // No checks at all counts as a pass. The two failing rows put the false at either end, so a
    // result taken from just the first or just the last check would be wrong in one of them.
    const result_case cases[] = {
        {"none", {}, true},
        {"all pass", {true, true}, true},
        {"last fails", {true, false}, false},
        {"first fails", {false, true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<unittest::check_case> checks;
        // r is captured by value because the lambdas run later, inside check, when the loop
        // variable is gone.
        for (bool r : c.results) checks.push_back({"(X)", [r] { return r; }});
        EXPECT_EQ(unittest::check(checks), c.expected);
        // Taking the output in each round keeps the count to this case: one line per check, and
        // none for the empty case.
        EXPECT_EQ(lines_of(take_output()).size(), c.results.size());
    }
}

TEST_F(Harness, CombineResultsDoesNotStopAtFalse) {
    int evaluated = 0;
    EXPECT_FALSE(unittest::combine_results({
        [&] {
            ++evaluated;
            return false;
        },
        [&] {
            ++evaluated;
            return true;
        },
        [&] {
            ++evaluated;
            return true;
        },
    }));
    EXPECT_EQ(evaluated, 3);
    EXPECT_TRUE(unittest::combine_results({[] { return true; }, [] { return true; }}));
    EXPECT_TRUE(unittest::combine_results({}));
    // combine_results writes nothing of its own; these lambdas never call check, so the output
    // stays empty.
    EXPECT_EQ(take_output(), "");
}

// A plain function, so that it can run by itself and also be handed by name to combine_results
// inside outer_test.
bool inner_test() {
    return unittest::deftest("inner-test", [] {
        return unittest::check({{"(INNER)", [] { return true; }}});
    });
}

bool outer_test() {
    return unittest::deftest("outer-test", [] {
        return unittest::combine_results({
            [] {
                return unittest::check({{"(OUTER)", [] { return true; }}});
            },
            inner_test,
        });
    });
}

TEST_F(Harness, NamedTestsLengthenTheNameList) {
    EXPECT_TRUE(inner_test());
    EXPECT_TRUE(unittest::test_name().empty());
    EXPECT_TRUE(outer_test());
    EXPECT_TRUE(unittest::test_name().empty());
    // The same inner check is reported under (INNER-TEST) when run directly and under (OUTER-TEST
    // INNER-TEST) when outer_test runs it: names are added at the end of the list and printed in
    // upper case.
    EXPECT_EQ(take_output(),
              "pass ... (INNER-TEST): (INNER)\n"
              "pass ... (OUTER-TEST): (OUTER)\n"
              "pass ... (OUTER-TEST INNER-TEST): (INNER)\n");
}

TEST_F(Harness, NamedTestRestoresTheListOnAnError) {
    const auto failing = [] {
        return unittest::deftest("outer", [] {
            return unittest::deftest("inner", [] {
                // The list holds the names as they were given, in lower case and outermost first;
                // upper case appears only in the report.
                EXPECT_EQ(unittest::test_name(), (std::vector<std::string>{"outer", "inner"}));
                throw std::runtime_error("stop");
                // Never reached, but it makes the lambda's deduced return type bool instead of
                // void.
                return true;
            });
        });
    };
    EXPECT_THROW(failing(), std::runtime_error);
    EXPECT_TRUE(unittest::test_name().empty());
}

TEST_F(Harness, ErrorInACheckEndsTheCheckAndKeepsTheLinesWritten) {
    // The exception leaves check during the second case, so that case gets no line and the third
    // never runs, while the line of the first is already in the buffer.
    EXPECT_THROW(unittest::check({
                     {"(FIRST)", [] { return true; }},
                     {"(SECOND)", []() -> bool { throw std::runtime_error("field of nothing"); }},
                     {"(THIRD)", [] { return true; }},
                 }),
                 std::runtime_error);
    EXPECT_EQ(take_output(), "pass ... NIL: (FIRST)\n");
}

TEST_F(Harness, BuiltInElementChecksPassAtTopLevel) {
    struct builtin_case {
        std::string_view name;
        // The pointer type takes no arguments, which selects the overload of test_elements that
        // needs no table.
        bool (*run)();
        std::size_t checks;
        std::string_view first_line;
    };
    const builtin_case cases[] = {
        {"test_elements", builtin_checks::test_elements, 7,
         "pass ... NIL: (STRING= (ELEMENT-NAME (SYMBOL-ELEMENT \"Kr\")) \"Krypton\")"},
        {"test_get_element", builtin_checks::test_get_element, 6,
         "pass ... NIL: (STRING= (ELEMENT-NAME (GET-ELEMENT \"Kr\")) \"Krypton\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.run());
        const std::vector<std::string> lines = lines_of(take_output());
        // Must be fatal, because front on an empty vector is undefined.
        ASSERT_EQ(lines.size(), c.checks);
        EXPECT_EQ(lines.front(), c.first_line);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix of each line.
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("pass ... NIL: (", 0), 0u) << line;
    }
}

TEST_F(Harness, BuiltInChecksReportThePbNameWord) {
    builtin_checks::test_get_element();
    const std::vector<std::string> lines = lines_of(take_output());
    // Guards the fixed indexes 2 and 5 below.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "pass ... NIL: (NULL (GET-ELEMENT \"Unobtainium\"))");
    EXPECT_EQ(lines[5], "pass ... NIL: (STRING= (ELEMENT-NAME (GET-ELEMENT 'PB)) \"Lead\")");
}

TEST_F(Harness, BuiltInChecksFailWithoutTheTable) {
    const elements::element_table empty;
    // The error has to escape before any result is reported, so the output is empty and does not
    // hold a FAIL line.
    EXPECT_THROW(builtin_checks::test_elements(empty), values::type_error);
    EXPECT_EQ(take_output(), "");  // the first check reads a field of nothing
}

}  // namespace
}  // namespace alembra
