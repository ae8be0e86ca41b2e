// Respelling formulas with the elements written apart.
#include "compounds/spelling.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "elements/elements.hpp"
#include "numbers/decimal.hpp"

namespace alembra::spelling {

namespace {

constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The longest symbol of the table is three letters.
constexpr std::size_t longest_symbol = 3;

// The symbol of the table that the letters spell in any letter case, as the
// table writes it; nothing when none does.
const elements::element* symbol_of(std::string_view letters) {
    return elements::symbol_element(letters);
}

// Builds the spelling piece by piece, putting a space before each element
// and group but the first one of its list.
class writer {
   public:
    void element(const std::string& symbol) {
        space();
        text_ += symbol;
        after_open_ = false;
    }
    void open() {
        space();
        text_ += '(';
        after_open_ = true;
    }
    void close() {
        text_ += ')';
        after_open_ = false;
    }
    void count(std::string_view digits) { text_ += digits; }
    // Room for n more bytes at once: a long spelling is not grown by
    // doubling, which holds the old text and the new at the end of the run.
    void room(std::size_t n) {
        constexpr std::size_t long_text = 1 << 16;
        if (n < long_text || text_.capacity() - text_.size() >= n) return;
        // Exactly for the first long run; by half again after it, so that
        // many runs are copied a bounded number of times.
        const std::size_t more = text_.empty() ? 0 : text_.capacity() / 2;
        text_.reserve(text_.size() + std::max(n, more));
    }
    bool empty() const { return text_.empty(); }
    std::string& text() { return text_; }

   private:
    void space() {
        if (!text_.empty() && !after_open_) text_ += ' ';
    }
    std::string text_;
    bool after_open_ = false;
};

// Splits a run of letters into symbols and writes them; a capital letter
// inside a piece starts a symbol of its own. Writes nothing and gives false
// when no split exists, and when more than one does ("hno" is H N O or H No):
// a split that is not the only one is a guess. Worked out from the end of
// the run, so each place is looked at once, with one byte of room a letter.
bool split_letters(std::string_view run, writer& out) {
    // For each place i, in one byte: how many splits run[i..) has, counted
    // up to 2 (the low bits), and the length of the first symbol of one of
    // them (the bits above).
    constexpr unsigned length_shift = 2;
    const auto ways = [](std::uint8_t place) { return place & 3u; };
    std::vector<std::uint8_t> places(run.size() + 1, 0);
    places[run.size()] = 1;  // the empty rest splits
    for (std::size_t i = run.size(); i-- > 0;) {
        for (std::size_t n = std::min(longest_symbol, run.size() - i); n > 0; --n) {
            if (ways(places[i + n]) == 0) continue;
            bool capital_inside = false;
            for (std::size_t k = 1; k < n; ++k) capital_inside |= is_upper(run[i + k]);
            if (capital_inside) continue;
            if (symbol_of(run.substr(i, n)) != nullptr) {
                const unsigned count = std::min(2u, ways(places[i]) + ways(places[i + n]));
                places[i] = static_cast<std::uint8_t>(count | n << length_shift);
            }
        }
    }
    if (ways(places[0]) != 1) return false;
    out.room(2 * run.size());  // a symbol and a space at most, per letter
    for (std::size_t i = 0; i < run.size();) {
        const std::size_t n = places[i] >> length_shift;
        out.element(symbol_of(run.substr(i, n))->symbol());
        i += n;
    }
    return true;
}

// The length of the hydrate separator at text[i] ("·", "•", "." or "*"),
// or 0 when there is none.
std::size_t separator_at(std::string_view text, std::size_t i) {
    if (text[i] == '.' || text[i] == '*') return 1;
    if (text.substr(i, 2) == "\xC2\xB7") return 2;      // U+00B7 middle dot
    if (text.substr(i, 3) == "\xE2\x80\xA2") return 3;  // U+2022 bullet
    if (text.substr(i, 3) == "\xE2\x8B\x85") return 3;  // U+22C5 dot operator
    return 0;
}

// Spells text[i, ...) up to the end, or up to a hydrate separator when
// `in_hydrate`, into out; i ends where it stopped. False on anything that has
// no place in a formula.
bool spell(std::string_view text, std::size_t& i, writer& out, bool in_hydrate);

// A hydrate's part: an optional count, then a formula, written as a group
// with that count ("5H2O" is "(H2 O)5").
bool spell_hydrate(std::string_view text, std::size_t& i, writer& out) {
    while (i < text.size() && is_blank(text[i])) ++i;
    const std::size_t digits = i;
    while (i < text.size() && values::is_decimal_digit(text[i])) ++i;
    std::string_view count = text.substr(digits, i - digits);
    writer inner;
    if (!spell(text, i, inner, true) || inner.empty()) return false;
    out.open();
    out.text() += inner.text();
    out.close();
    out.count(count);
    return true;
}

bool spell(std::string_view text, std::size_t& i, writer& out, bool in_hydrate) {
    // Whether the last thing written can take a count right after it, with
    // nothing in between.
    bool countable = false;
    int depth = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (is_blank(c)) {
            ++i;
            countable = false;
            continue;
        }
        if (is_upper(c) || is_lower(c)) {
            std::size_t end = i + 1;
            while (end < text.size() && (is_upper(text[end]) || is_lower(text[end]))) ++end;
            if (!split_letters(text.substr(i, end - i), out)) return false;
            i = end;
            countable = true;
            continue;
        }
        if (values::is_decimal_digit(c)) {
            std::size_t end = i;
            while (end < text.size() && values::is_decimal_digit(text[end])) ++end;
            if (countable) {
                out.count(text.substr(i, end - i));
                i = end;
                countable = false;
                continue;
            }
            // A count standing apart, after a formula: the rest is a hydrate's
            // part ("Cu S O4 5 H2 O").
            if (out.empty() || depth > 0 || in_hydrate) return false;
            if (!spell_hydrate(text, i, out)) return false;
            countable = false;
            continue;
        }
        if (c == '(' || c == '[') {
            out.open();
            ++depth;
            ++i;
            countable = false;
            continue;
        }
        if (c == ')' || c == ']') {
            if (depth == 0) return false;
            out.close();
            --depth;
            ++i;
            countable = true;
            continue;
        }
        if (std::size_t n = separator_at(text, i); n > 0) {
            if (in_hydrate) return depth == 0;  // the next part is the caller's
            if (out.empty() || depth > 0) return false;
            i += n;
            while (i < text.size()) {
                if (!spell_hydrate(text, i, out)) return false;
                if (i < text.size()) i += separator_at(text, i);
            }
            return true;
        }
        return false;
    }
    return depth == 0;
}

}  // namespace

std::optional<std::string> respell(std::string_view text) {
    writer out;
    std::size_t i = 0;
    if (!spell(text, i, out, false) || out.empty()) return std::nullopt;
    return std::move(out.text());
}

}  // namespace alembra::spelling
