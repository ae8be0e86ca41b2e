// Assertions of the program's own invariants. A broken invariant is a fault
// in Alembra, never in what its user typed, so it must not turn into an
// answer (a bad-query text, say) that hides it: the process stops at once,
// with nothing written, and a debugger or core file shows where.
#pragma once

#include <cstdlib>

#define ALEMBRA_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::alembra::values::assertion_failed())

namespace alembra::values {

[[noreturn]] inline void assertion_failed() { std::abort(); }

}  // namespace alembra::values
