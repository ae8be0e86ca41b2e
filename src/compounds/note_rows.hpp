// The data of the compound notes: the common compounds and ions the system
// names, one row per compound.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace alembra::compound_names {

// A formula, its common name and, for some, a note. The notes table stores
// the row under the formula weight of its formula.
struct note_row {
    std::string_view formula;
    std::string_view name;
    std::optional<std::string_view> description = std::nullopt;
};

// The rows in the order they are defined: of two rows whose formulas weigh
// the same, the later one's notes are kept.
std::span<const note_row> note_rows();

}  // namespace alembra::compound_names
