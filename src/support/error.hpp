// The system's own exception types. Every error that malformed input or
// impossible arithmetic can cause derives from values::error, and every one is
// raised through values::raise, so the two places that catch errors (query
// evaluation and the reading of a dialogue entry) catch exactly these.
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
