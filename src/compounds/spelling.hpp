// Respelling a formula typed the way chemists write it ("H2O", "Ca3(PO4)2",
// "CuSO4·5H2O") the way Alembra's formula grammar reads it: elements written
// apart, each count right after its element or group, a hydrate's water as a
// group with its count ("Cu S O4 (H2 O)5").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace alembra::spelling {

// The text with its element symbols written apart, or nothing when it holds
// something that has no place in a formula. Symbols are found in the
// element table: a capital letter starts one ("NaCl" is Na Cl); a run of
// small letters is split into symbols of any letter case ("nacl" is Na Cl),
// and only when it splits one way alone ("hno3" gives nothing: H N O3 or
// H No3). Whether the grammar reads the result whole is left to the caller to check.
std::optional<std::string> respell(std::string_view text);

}  // namespace alembra::spelling
