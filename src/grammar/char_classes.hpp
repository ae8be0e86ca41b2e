// The character classes of the two grammars, side by side: the formula
// grammar's and the query grammar's. The same names mean different classes
// in the two (a formula's nonspace-char is a letter; a query's is any
// character but the space), so each grammar has its own namespace.
#pragma once

#include "numbers/decimal.hpp"

namespace alembra::char_classes {

constexpr bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

namespace formula {

constexpr bool space_char(char c) { return c == ' '; }  // a tab is no space
constexpr bool nonspace_char(char c) { return ascii_letter(c); }
constexpr bool number_char(char c) { return values::is_decimal_digit(c) || c == '.' || c == '/'; }

}  // namespace formula

namespace query {

constexpr bool space_char(char c) { return c == ' '; }
constexpr bool nonspace_char(char c) { return c != ' '; }
constexpr bool nonspace_alphabetic_char(char c) { return ascii_letter(c); }
constexpr bool number_char(char c) { return values::is_decimal_digit(c) || c == '.' || c == '/'; }
// Printable ASCII and the line feed.
constexpr bool standard_char(char c) { return (c >= 32 && c <= 126) || c == '\n'; }

}  // namespace query

}  // namespace alembra::char_classes
