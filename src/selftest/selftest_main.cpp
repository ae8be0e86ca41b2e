// alembra-selftest: runs the built-in checks and exits 0 when every one
// passed, 1 otherwise. Each check writes its own pass or FAIL line.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "selftest/builtin_checks.hpp"
#include "selftest/unittest.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra {

namespace {

struct test_function {
    std::string_view name;
    bool (*run)();
};

// Run in this order, each at top level (an empty test-name list).
constexpr test_function test_functions[] = {
    {"TEST-ELEMENTS", builtin_checks::test_elements},
    {"TEST-GET-ELEMENT", builtin_checks::test_get_element},
    {"TEST-TEMPERATURE-CONVERSIONS", builtin_checks::test_temperature_conversions},
    {"CHECK-METRIC-PREFIXES", builtin_checks::check_metric_prefixes},
};

}  // namespace

}  // namespace alembra

int main() {
    using namespace alembra;
    values::stream& report = unittest::report_output();
    bool all_passed = true;
    for (const test_function& test : test_functions) {
        try {
            if (!test.run()) all_passed = false;
        } catch (const values::error& e) {
            // The harness lets an error end its test function; the runner notes it
            // and goes on with the next one.
            values::format(report, "~&ERROR ... ~A: ~A~%", test.name, e.what());
            all_passed = false;
        }
    }
    const std::string& text = report.buffer();
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return EXIT_FAILURE;
    return all_passed ? EXIT_SUCCESS : EXIT_FAILURE;
}
