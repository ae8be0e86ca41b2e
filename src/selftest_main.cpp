// alembra-selftest: runs the built-in checks and exits 0 when every one
// passed, 1 otherwise. Each check writes its own pass or FAIL line.
#include <cstdlib>
#include <string_view>

#include "conversions.hpp"
#include "periodic_table/elements.hpp"
#include "periodic_table/unittest.hpp"
#include "units.hpp"
#include "values/error.hpp"
#include "values/format.hpp"

namespace {

struct test_function {
    std::string_view name;
    bool (*run)();
};

// Run in this order, each at top level (an empty test-name list).
constexpr test_function test_functions[] = {
    {"TEST-ELEMENTS", elements::test_elements},
    {"TEST-GET-ELEMENT", elements::test_get_element},
    {"TEST-TEMPERATURE-CONVERSIONS", conversions::test_temperature_conversions},
    {"CHECK-METRIC-PREFIXES", conversions::check_metric_prefixes},
};

}  // namespace

int main() {
    units::initialize_all();

    bool all_passed = true;
    for (const test_function& test : test_functions) {
        try {
            if (!test.run()) all_passed = false;
        } catch (const values::error& e) {
            // The harness lets an error end its test function; the runner notes it
            // and goes on with the next one.
            values::format(values::standard_output(), "~&ERROR ... ~A: ~A~%", test.name, e.what());
            all_passed = false;
        }
    }
    values::standard_output().flush();
    return all_passed ? EXIT_SUCCESS : EXIT_FAILURE;
}
