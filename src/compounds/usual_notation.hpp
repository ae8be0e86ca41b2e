// Formulas written the way chemists write them ("H2O", "Ca(OH)2",
// "CuSO4·5H2O", "SO4^2-", "C34 H32 Fe N4 O4"), read strictly into the
// console grammar's spelling ("Cu S O4 (H2 O)5"), so that the same engine
// prints and weighs them. Letter case is meaningful: "CO" is carbon and
// oxygen, "Co" cobalt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace alembra::usual_notation {

// Why a text is no formula in this notation.
enum class fault {
    no_formula,       // nothing but spaces, or a charge with no formula before it
    unknown_element,  // a capital letter and the small letters after it name no element
    lower_case,       // a small letter where a symbol must start
    unclosed_group,   // "(", "[" or "{" never closed
    unopened_group,   // ")", "]" or "}" that closes no group, or the wrong kind
    empty_group,      // "()"
    bad_count,        // a count that is no positive whole number ("H0", "H01", "H2.5")
    bad_charge,       // a charge too large or written twice over ("Fe3++")
    too_deep,         // groups nested deeper than the console grammar reads
    trailing_text,    // anything else where it stands ("H2O#", "H2O 5")
};

// The offending part of the text and a sentence that quotes it
// ("no element 'Xx'").
struct reading_error {
    fault code = fault::no_formula;
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string message;
};

struct reading {
    // The formula as the console grammar reads it whole: elements apart,
    // brackets as parentheses, a hydrate's part as a group with its count.
    std::string spelling;
    // The charge written after the formula (0 without one). It takes no part
    // in the spelling, so the weight is that of the neutral formula.
    std::int64_t charge = 0;
};

// Exactly one of the two is set.
struct outcome {
    std::optional<reading> formula;
    std::optional<reading_error> error;
};

// A part of a text as a message quotes it: in single quotes, at most 24
// bytes of it, cut at the start of a UTF-8 sequence, "..." standing for the
// rest ("'Xx'").
std::string quoted(std::string_view part);

// The largest charge read, in either sign.
inline constexpr std::int64_t max_charge = 999999;

// Reads the whole text as one formula; spaces before and after it are
// allowed. Never a partial reading: any text that does not fit is an error.
// Throws only bad_alloc.
//
//   formula: part {separator [count] part} [charge]
//   part:    item {[spaces] item}
//   item:    {symbol "(" part ")" "[" part "]" "{" part "}"} [count]
//   symbol:  capital {small}         (as the element table writes it)
//   count:   digits, or subscript digits, not starting with 0
//   separator: "·" "•" "⋅" "." "*"
//   charge:  "^"? digits? sign | "^"? sign+ digits? | "(" digits? sign ")" |
//            "(" sign digits? ")" | superscript digits and sign, a space
//            before any of them allowed
// Digits right before a final sign are the charge when the formula is one
// element or one bracketed group ("Fe3+", "[Fe(CN)6]3-"), and its last
// count otherwise ("NH4+": a charge of 1).
outcome read(std::string_view text);

}  // namespace alembra::usual_notation
