// The built-in checks: each runs its checks through the check harness, which
// reports one "pass" or "FAIL" line per check, and returns whether all passed.
// A check that reads a field of a look-up that found nothing ends its test
// function with a type_error.
#pragma once

#include "elements/elements.hpp"

namespace alembra::builtin_checks {

// The look-ups by symbol, name, atomic number and nearest field value, in the
// built-in table or the one given.
bool test_elements();
bool test_elements(const elements::element_table& table);
// get_element on each kind of designator, in the built-in table or the one
// given.
bool test_get_element();
bool test_get_element(const elements::element_table& table);
// Celsius to kelvin and back.
bool test_temperature_conversions();
// Two metric-prefix multiplications.
bool check_metric_prefixes();

}  // namespace alembra::builtin_checks
