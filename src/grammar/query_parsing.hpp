// The query grammar: recognises the two shapes of query line besides a
// formula, a single word or number ("Kr", "36") and an amount of a substance
// ("12 mg H2"), and cuts them into texts. Nothing is checked beyond the shape.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "grammar/char_classes.hpp"

namespace alembra::query_parsing {

// Should the grammar write a trace line for every rule call?
inline bool meta_debug = false;

// The classes of this grammar.
using char_classes::query::nonspace_alphabetic_char;
using char_classes::query::nonspace_char;
using char_classes::query::number_char;
using char_classes::query::space_char;
using char_classes::query::standard_char;

// The three texts cut from an amount query, each a non-empty stretch of the
// line (views into it).
struct query_parse_result {
    std::string_view amount;    // number characters only
    std::string_view units;     // letters only
    std::string_view compound;  // standard characters, spaces included
};

//   {[@(nonspace-alphabetic-char ch) $@(nonspace-alphabetic-char ch)]
//    [@(number-char ch) $@(number-char ch)]}
// The whole stretch string[index, end) when it is all letters or all number
// characters (the empty text for an empty stretch); nothing otherwise.
std::optional<std::string_view> number_or_letters(std::string_view string, std::size_t index = 0,
                                                  std::size_t end = std::string_view::npos);

//   [!(amount) !(whitespace) !(units) !(whitespace) !(compound)]
// where each rule is [@(class ch) $@(class ch)] over number-char, space-char,
// nonspace-alphabetic-char, space-char and standard characters. The triple of
// texts, or nothing when a rule finds no character of its class. Reaching end
// is not required.
std::optional<query_parse_result> amount_query(std::string_view string, std::size_t index = 0,
                                               std::size_t end = std::string_view::npos);

}  // namespace alembra::query_parsing
