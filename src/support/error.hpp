// The system's own exception types. Every error that malformed input or
// impossible arithmetic can cause derives from values::error and is raised
// through values::raise. "Not found" and "does not fit" are values, never
// errors: a look-up gives nullptr or nothing, and the primitives for a caller
// that only needs to know whether something resolves, fits or has a root
// raise nothing for it (elements::find_element, compounds::resolve,
// values::nearest_float32 and nearest_float64, gas_laws::solve).
//
// The places that catch, and why; a new catch belongs in this list.
//
// Errors of the engine, where a line's answer is decided:
//   query_evaluation.cpp, guarded: the one protected call of a line's
//     answer; an error makes the line a bad query, memory running out (or a
//     text too long to build) is reported in the answer's parts. What the
//     builder wrote is taken back.
//   rootsolve.cpp, secant_method: the residuals and the iteration use the
//     operators, which raise on a float overflow; one catch around the
//     iteration makes that "no root" instead of a test after each operation.
//   compounds.cpp, answer_reader::add: a formula's weight that overflows is
//     kept as "no weight" for its group, since a group that the grammar drops
//     later takes the failure along with it.
//   compounds.cpp, read_and_weigh and pprint_compound: take back the text
//     written so far, then raise the error on (no handling).
//
// Memory running out, where the answer can still be something:
//   gas_laws.cpp, read_entry: an entry that cannot be held is no number.
//   session.cpp, feed, reply_unreadable, finish_input and interrupt: the line
//     is answered as one that cannot be read, or the session goes back to its
//     prompt; nothing escapes a session.
//
// The edges, where no exception may pass:
//   api/alembra.cpp, guarded and each noexcept function: an error becomes an
//     error value (invalid input or out of memory); read_formula's spelling
//     check takes a formula nested too deeply as no formula.
//   api/alembra_c.cpp: the same at every function of the C interface.
//   selftest_main.cpp: an error ends one test function, reported, and the
//     next one runs.
//   console/ and batch/: memory running out at the edge (an output buffer, a
//     record, a thread that cannot start); console/main.cpp's last resort.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace alembra::values {

class error : public std::exception {
   public:
    explicit error(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

   private:
    std::string message_;
};

// A value of the wrong kind was given to an operation (reading a field of
// nothing, a float where an integer is required, ...).
class type_error : public error {
    using error::error;
};

// Division by exact zero, a float result that overflows or is not a number,
// or an exact value too large for the float kind it must become.
class arithmetic_error : public error {
    using error::error;
};

// Text that should hold a value does not (a count with a point, an empty token).
class reader_error : public error {
    using error::error;
};

// Any other error the system raises by name ("Metric prefix ~S not found",
// a formula nested too deeply, ...).
class simple_error : public error {
    using error::error;
};

// Raises an error of kind E with the given message.
template <class E>
[[noreturn]] void raise(std::string message) {
    throw E(std::move(message));
}

}  // namespace alembra::values
