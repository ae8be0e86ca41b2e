// Assertions of the program's own invariants. A broken invariant is a fault
// in Alembra, never in what its user typed, so it must not turn into an
// answer (a bad-query text, say) that hides it: the process stops at once,
// with nothing written, and a debugger or core file shows where.
#pragma once

#include <cstdlib>

#define ALEMBRA_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::alembra::values::assertion_failed())

// The same, with a sentence on what broke, kept where a debugger or a core
// file shows it (assertion_message) and written nowhere.
#define ALEMBRA_ASSERT_MESSAGE(condition, message) \
    ((condition) ? static_cast<void>(0) : ::alembra::values::assertion_failed(message))

namespace alembra::values {

// The message of the assertion that failed, for a debugger.
inline const char* volatile assertion_message = nullptr;

[[noreturn]] inline void assertion_failed() { std::abort(); }
[[noreturn]] inline void assertion_failed(const char* message) {
    assertion_message = message;
    std::abort();
}

}  // namespace alembra::values
