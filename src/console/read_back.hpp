// The read-back of the console's line editor: what a line typed at the
// prompt will be read as, in a few words, from the very answer the line
// gets when it is sent.
#pragma once

#include <alembra/alembra.hpp>
#include <string>
#include <string_view>

namespace alembra::console {

// What `line` will be read as when it is sent at the query prompt, on one
// line: "element Krypton", "formula H2 O, water", "formula H2 (the rest is
// not read; try H2 O)", "formula Co2, cobalt; in the usual notation C O2",
// "amount: 3/250 g of H2", "help", "command quit", "bad query; try Na Cl".
// Empty for an empty line, and when memory runs out. The answer is worked
// out by `answers`, exactly as the line's answer will be.
std::string read_back(alembra::answerer& answers, std::string_view line);

// Whether the environment leaves the read-back on: it does unless
// ALEMBRA_NO_READBACK is set to something other than the empty text.
bool read_back_wanted();

}  // namespace alembra::console
