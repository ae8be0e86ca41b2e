// Reading formulas in the usual notation into the console grammar's spelling.
#include "compounds/usual_notation.hpp"

#include <utility>

#include "elements/elements.hpp"
#include "grammar/parsing.hpp"
#include "numbers/number.hpp"

namespace alembra::usual_notation {

namespace {

constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The longest symbol of the table is three letters.
constexpr std::size_t longest_symbol = 3;

// The console grammar reads at most this many groups open at once; a hydrate's
// part adds one around what its text opens.
constexpr std::size_t deepest = compound_parsing::max_group_depth - 1;

// The most bytes of the text a message quotes.
constexpr std::size_t quoted_most = 24;

// A digit written as a subscript ("₂", U+2080 to U+2089) at text[i]: its
// value, or -1.
int subscript_at(std::string_view text, std::size_t i) {
    if (i + 3 > text.size() || text[i] != '\xE2' || text[i + 1] != '\x82') return -1;
    const auto c = static_cast<unsigned char>(text[i + 2]);
    return c >= 0x80 && c <= 0x89 ? c - 0x80 : -1;
}

// A digit written as a superscript ("²") at text[i]: its value and length in
// bytes, or {-1, 0}.
std::pair<int, std::size_t> superscript_digit_at(std::string_view text, std::size_t i) {
    if (i + 2 <= text.size() && text[i] == '\xC2') {
        switch (text[i + 1]) {
            case '\xB9':
                return {1, 2};
            case '\xB2':
                return {2, 2};
            case '\xB3':
                return {3, 2};
            default:
                break;
        }
    }
    if (i + 3 <= text.size() && text[i] == '\xE2' && text[i + 1] == '\x81') {
        const auto c = static_cast<unsigned char>(text[i + 2]);
        if (c == 0xB0) return {0, 3};
        if (c >= 0xB4 && c <= 0xB9) return {c - 0xB0, 3};
    }
    return {-1, 0};
}

// A sign at text[i]: +1 or -1 and its length ("+", "-", the minus sign
// U+2212; with `super`, "⁺" and "⁻"), or {0, 0}.
std::pair<int, std::size_t> sign_at(std::string_view text, std::size_t i, bool super) {
    if (i >= text.size()) return {0, 0};
    if (!super) {
        if (text[i] == '+') return {1, 1};
        if (text[i] == '-') return {-1, 1};
        if (text.substr(i, 3) == "\xE2\x88\x92") return {-1, 3};
        return {0, 0};
    }
    if (text.substr(i, 3) == "\xE2\x81\xBA") return {1, 3};
    if (text.substr(i, 3) == "\xE2\x81\xBB") return {-1, 3};
    return {0, 0};
}

// The length of the hydrate separator at text[i], or 0.
std::size_t separator_at(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    if (text[i] == '.' || text[i] == '*') return 1;
    if (text.substr(i, 2) == "\xC2\xB7") return 2;      // U+00B7 middle dot
    if (text.substr(i, 3) == "\xE2\x80\xA2") return 3;  // U+2022 bullet
    if (text.substr(i, 3) == "\xE2\x8B\x85") return 3;  // U+22C5 dot operator
    return 0;
}

constexpr char closer_of(char opener) { return opener == '(' ? ')' : opener == '[' ? ']' : '}'; }
constexpr bool is_opener(char c) { return c == '(' || c == '[' || c == '{'; }
constexpr bool is_closer(char c) { return c == ')' || c == ']' || c == '}'; }

// A charge as written: its value and where it ends.
struct charge_text {
    std::int64_t value = 0;
    std::size_t end = 0;
};

class reader {
   public:
    // The spelling takes at most two bytes a byte of the text (a space before
    // each one-letter symbol, " (" for an opener or a hydrate's separator),
    // so its room is taken once rather than by doubling, which for a long
    // text would hold the old room and the new at once.
    explicit reader(std::string_view text) : text_(text) { spelling_.reserve(2 * text.size() + 2); }

    outcome read() {
        outcome out;
        if (read_formula()) {
            out.formula = reading{std::move(spelling_), charge_};
        } else {
            out.error = std::move(error_);
        }
        return out;
    }

   private:
    bool fail(fault code, std::size_t offset, std::size_t length, std::string message) {
        error_ = reading_error{code, offset, length, std::move(message)};
        return false;
    }

    bool at_end() const { return i_ >= text_.size(); }
    void skip_spaces() {
        while (i_ < text_.size() && text_[i_] == ' ') ++i_;
    }
    // The text from `from` to its end, without the spaces that end it.
    std::string_view rest(std::size_t from) const {
        std::string_view r = text_.substr(from);
        while (!r.empty() && r.back() == ' ') r.remove_suffix(1);
        return r;
    }
    bool trailing(std::size_t from, std::string_view what) {
        const std::string_view r = rest(from);
        return fail(fault::trailing_text, from, r.size(), quoted(r) + std::string(what));
    }

    // formula: part {separator [count] part} [charge], spaces around it.
    bool read_formula() {
        skip_spaces();
        const std::size_t start = i_;
        if (at_end()) return fail(fault::no_formula, start, 0, "no formula");
        std::optional<charge_text> c = explicit_charge(i_);
        if (!c) c = plain_charge(i_, true);  // "2-"
        if (c && only_spaces_from(c->end)) {
            const std::string_view r = rest(start);
            return fail(fault::no_formula, start, r.size(),
                        "the charge " + quoted(r) + " has no formula");
        }
        if (!read_part(0, 0)) return false;
        if (top_items_ == 0) return trailing(start, " is no formula");
        bool single = top_items_ == 1;
        while (true) {
            const std::size_t before = i_;
            skip_spaces();
            const std::size_t n = separator_at(text_, i_);
            if (n == 0) {
                i_ = before;
                break;
            }
            single = false;
            const std::size_t separator = i_;
            i_ += n;
            if (!read_hydrate(separator)) return false;
        }
        return read_charge(single);
    }

    // A hydrate's part after its separator: an optional count, then a part,
    // written as a group with that count.
    bool read_hydrate(std::size_t separator) {
        skip_spaces();
        const std::size_t digits = i_;
        while (!at_end() && is_digit(text_[i_])) ++i_;
        const std::string_view count = text_.substr(digits, i_ - digits);
        skip_spaces();
        spelling_ += " (";
        const std::size_t inner = spelling_.size();
        if (!read_part(1, 0)) return false;
        if (spelling_.size() == inner) {
            // "H2.5" is a count with a point rather than a hydrate of nothing.
            if (text_[separator] == '.' && last_count_end_ == separator && !count.empty()) {
                const std::size_t from = last_count_begin_;
                const std::string_view decimal = text_.substr(from, i_ - from);
                return fail(fault::bad_count, from, decimal.size(),
                            "the count " + quoted(decimal) + " is no whole number");
            }
            if (at_end()) {
                return fail(fault::trailing_text, separator, text_.size() - separator,
                            "no formula after " + quoted(rest(separator)));
            }
            return trailing(i_, " follows the formula");
        }
        spelling_ += ')';
        if (!count.empty() && !check_count(digits, count, count)) return false;
        spelling_ += count;
        return true;
    }

    // part: item {[spaces] item}, up to the closer of the group it is in (0
    // at the top level), a separator or a charge. An empty part is no error
    // here; the caller decides.
    bool read_part(std::size_t depth, char closer) {
        bool first = true;
        while (true) {
            const std::size_t before = i_;
            skip_spaces();
            if (at_end()) {
                i_ = before;
                return true;
            }
            const char c = text_[i_];
            if (is_upper(c)) {
                if (!read_symbol(first)) return false;
            } else if (is_opener(c)) {
                // "SO4(2-)" ends in a charge, not a group.
                if (depth == 0 && !first) {
                    if (std::optional<charge_text> ch = explicit_charge(i_);
                        ch && only_spaces_from(ch->end)) {
                        i_ = before;
                        return true;
                    }
                }
                if (!read_group(depth, first)) return false;
            } else if (is_lower(c)) {
                std::size_t end = i_;
                while (end < text_.size() && (is_lower(text_[end]) || is_upper(text_[end]))) ++end;
                const std::string_view letters = text_.substr(i_, end - i_);
                return fail(fault::lower_case, i_, letters.size(),
                            "no element symbol starts with a small letter: " + quoted(letters));
            } else if (is_closer(c) && closer == 0) {
                return fail(fault::unopened_group, i_, 1,
                            quoted(text_.substr(i_, 1)) + " closes no group");
            } else {
                i_ = before;  // the caller's: a closer, a separator, a charge or trailing text
                return true;
            }
            if (depth == 0) ++top_items_;
            first = false;
            if (!read_count()) return false;
        }
    }

    bool read_symbol(bool first) {
        std::size_t end = i_ + 1;
        while (end < text_.size() && is_lower(text_[end])) ++end;
        const std::string_view letters = text_.substr(i_, end - i_);
        const elements::element* e =
            letters.size() <= longest_symbol ? elements::symbol_element(letters) : nullptr;
        if (e == nullptr || e->symbol() != letters) {
            return fail(fault::unknown_element, i_, letters.size(),
                        "no element " + quoted(letters));
        }
        if (!first) spelling_ += ' ';
        spelling_ += letters;
        i_ = end;
        return true;
    }

    bool read_group(std::size_t depth, bool first) {
        const std::size_t open = i_;
        if (depth >= deepest) {
            return fail(fault::too_deep, open, 1,
                        quoted(text_.substr(open, 1)) + " opens more groups at once than " +
                            std::to_string(deepest));
        }
        const char closer = closer_of(text_[open]);
        ++i_;
        if (!first) spelling_ += ' ';
        spelling_ += '(';
        const std::size_t inner = spelling_.size();
        if (!read_part(depth + 1, closer)) return false;
        skip_spaces();
        if (at_end()) {
            return fail(fault::unclosed_group, open, 1,
                        quoted(text_.substr(open, 1)) + " is never closed");
        }
        if (text_[i_] != closer) {
            if (is_closer(text_[i_])) {
                return fail(fault::unopened_group, i_, 1,
                            quoted(text_.substr(i_, 1)) + " does not close " +
                                quoted(text_.substr(open, 1)));
            }
            return trailing(i_, " has no place in a formula");
        }
        if (spelling_.size() == inner) {
            return fail(fault::empty_group, open, i_ + 1 - open,
                        "the group " + quoted(text_.substr(open, i_ + 1 - open)) + " is empty");
        }
        ++i_;
        spelling_ += ')';
        return true;
    }

    // A count right after an item, in digits or subscript digits; none is
    // a count of one. A count is remembered (where it stands in the text
    // and the spelling) so that a sign after it can make it the charge.
    bool read_count() {
        last_count_begin_ = last_count_end_ = std::string_view::npos;
        const std::size_t begin = i_;
        std::string digits;
        while (!at_end() && is_digit(text_[i_])) digits += text_[i_++];
        if (digits.empty()) {
            int d = 0;
            while ((d = subscript_at(text_, i_)) >= 0) {
                digits += static_cast<char>('0' + d);
                i_ += 3;
            }
        }
        if (digits.empty()) return true;
        if (!check_count(begin, text_.substr(begin, i_ - begin), digits)) return false;
        last_count_begin_ = begin;
        last_count_end_ = i_;
        last_count_spelled_ = spelling_.size();
        spelling_ += digits;
        return true;
    }

    // The count written as `written` from text[begin], its digits `digits`
    // (the same, or those of subscripts).
    bool check_count(std::size_t begin, std::string_view written, std::string_view digits) {
        // A count followed by a point and digits is a decimal, not a hydrate
        // ("Fe0.95O"); one starting with 0 is none the chemists write.
        if (digits.front() == '0') {
            std::size_t end = begin + written.size();
            if (end < text_.size() && text_[end] == '.') {
                ++end;
                while (end < text_.size() && is_digit(text_[end])) ++end;
            }
            const std::string_view shown = text_.substr(begin, end - begin);
            return fail(fault::bad_count, begin, shown.size(),
                        "the count " + quoted(shown) + " is no positive whole number");
        }
        if (digits.size() > values::max_number_digits) {
            return fail(fault::bad_count, begin, written.size(),
                        "the count " + quoted(written) + " has too many digits");
        }
        return true;
    }

    bool only_signs(std::size_t from, std::size_t end) const {
        for (std::size_t i = from; i < end; ++i) {
            if (is_digit(text_[i])) return false;
        }
        return true;
    }

    bool only_spaces_from(std::size_t from) const {
        return text_.find_first_not_of(' ', from) == std::string_view::npos;
    }

    // Digits from text[from]: their value (capped past max_charge) and end.
    std::pair<std::int64_t, std::size_t> charge_digits(std::size_t from) const {
        std::int64_t v = 0;
        std::size_t i = from;
        while (i < text_.size() && is_digit(text_[i])) {
            v = v > max_charge ? v : v * 10 + (text_[i] - '0');
            ++i;
        }
        return {v, i};
    }

    // A charge that says itself a charge, starting at text[from]: with "^",
    // in parentheses, a sign before the digits, or in superscript.
    std::optional<charge_text> explicit_charge(std::size_t from) const {
        std::size_t i = from;
        if (i < text_.size() && text_[i] == '(') {
            std::optional<charge_text> inner = plain_charge(i + 1, true);
            if (inner && inner->end < text_.size() && text_[inner->end] == ')') {
                ++inner->end;
                return inner;
            }
            return std::nullopt;
        }
        if (i < text_.size() && text_[i] == '^') return plain_charge(i + 1, true);
        if (std::optional<charge_text> s = superscript_charge(i)) return s;
        if (sign_at(text_, i, false).first != 0) return plain_charge(i, false);
        return std::nullopt;
    }

    // sign+ digits?, or (with digits_first) digits? sign.
    std::optional<charge_text> plain_charge(std::size_t from, bool digits_first) const {
        std::size_t i = from;
        if (digits_first && i < text_.size() && is_digit(text_[i])) {
            auto [v, end] = charge_digits(i);
            auto [sign, n] = sign_at(text_, end, false);
            if (sign == 0 || v == 0) return std::nullopt;
            return charge_text{sign * v, end + n};
        }
        auto [sign, n] = sign_at(text_, i, false);
        if (sign == 0) return std::nullopt;
        std::int64_t signs = 0;
        while (true) {
            auto [s, m] = sign_at(text_, i, false);
            if (s != sign) break;
            ++signs;
            i += m;
        }
        if (i < text_.size() && is_digit(text_[i])) {
            auto [v, end] = charge_digits(i);
            if (signs > 1 || v == 0) return std::nullopt;
            return charge_text{sign * v, end};
        }
        return charge_text{sign * signs, i};
    }

    std::optional<charge_text> superscript_charge(std::size_t from) const {
        std::size_t i = from;
        std::int64_t v = 0;
        bool digits = false;
        while (true) {
            auto [d, n] = superscript_digit_at(text_, i);
            if (d < 0) break;
            v = v > max_charge ? v : v * 10 + d;
            digits = true;
            i += n;
        }
        auto [sign, n] = sign_at(text_, i, true);
        if (sign == 0) return std::nullopt;
        i += n;
        if (!digits) {
            while (true) {
                auto [d, m] = superscript_digit_at(text_, i);
                if (d < 0) break;
                v = v > max_charge ? v : v * 10 + d;
                digits = true;
                i += m;
            }
        }
        if (!digits) v = 1;
        if (v == 0) return std::nullopt;
        return charge_text{sign * v, i};
    }

    // The charge after the formula, if any, and nothing but spaces after it.
    bool read_charge(bool single) {
        const std::size_t after_formula = i_;
        skip_spaces();
        if (at_end()) return true;
        const bool spaced = i_ > after_formula;
        std::optional<charge_text> c = explicit_charge(i_);
        // Digits and a sign after a space: the spaced form's charge.
        if (!c && spaced) c = plain_charge(i_, true);
        // Signs alone right after the last count of one element or one group:
        // that count is the charge ("Fe3+", not Fe3 with a charge of 1).
        if (c && single && !spaced && last_count_end_ == i_ && only_signs(i_, c->end)) {
            if (c->value != 1 && c->value != -1) {
                return fail(
                    fault::bad_charge, last_count_begin_, c->end - last_count_begin_,
                    "the charge " +
                        quoted(text_.substr(last_count_begin_, c->end - last_count_begin_)) +
                        " is written twice over");
            }
            const auto [v, end] = charge_digits(last_count_begin_);
            if (end == last_count_end_) {  // (subscript digits stay a count)
                c->value *= v;
                spelling_.resize(last_count_spelled_);
            }
        }
        if (!c || !only_spaces_from(c->end)) return trailing(i_, " follows the formula");
        if (c->value > max_charge || c->value < -max_charge) {
            return fail(fault::bad_charge, i_, c->end - i_,
                        "the charge " + quoted(text_.substr(i_, c->end - i_)) + " is too large");
        }
        charge_ = c->value;
        i_ = text_.size();
        return true;
    }

    std::string_view text_;
    std::size_t i_ = 0;
    std::string spelling_;
    std::int64_t charge_ = 0;
    reading_error error_;
    std::size_t top_items_ = 0;
    std::size_t last_count_begin_ = std::string_view::npos;
    std::size_t last_count_end_ = std::string_view::npos;
    std::size_t last_count_spelled_ = 0;
};

}  // namespace

std::string quoted(std::string_view part) {
    std::string q = "'";
    if (part.size() <= quoted_most) {
        q += part;
    } else {
        std::size_t end = quoted_most;
        while (end > 0 && (static_cast<unsigned char>(part[end]) & 0xc0) == 0x80) --end;
        q += part.substr(0, end);
        q += "...";
    }
    q += '\'';
    return q;
}

outcome read(std::string_view text) { return reader(text).read(); }

}  // namespace alembra::usual_notation
