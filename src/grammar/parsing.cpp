// The formula grammar, written as code over the matching engine: five rules,
// the name and count accumulators, and a stack of the item lists of the
// groups that are open.
#include "grammar/parsing.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "grammar/meta.hpp"
#include "numbers/decimal.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra::compound_parsing {
namespace {

constexpr bool integer_whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

[[noreturn]] void bad_count(std::string_view text) {
    values::raise<values::reader_error>(
        values::format(values::to_text, "The count ~S is not a whole number", text));
}

struct count_value {
    values::Number number;
    bool one;  // is number the integer 1?
};

// A count of up to 18 digits and nothing else, the grammar's usual case, read
// in line; false for any other text (which try_read_count reads in full).
inline bool read_small_count(std::string_view text, std::int64_t& value) {
    return values::read_small_decimal(text, value);
}

// Reads a count text as a decimal integer of any size: optional whitespace,
// an optional sign, one or more digits, optional whitespace. Nothing for any
// other text.
std::optional<count_value> try_read_count(std::string_view text) {
    if (std::int64_t value; read_small_count(text, value)) {
        return count_value{values::Number(value), value == 1};
    }
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && integer_whitespace(text[first])) ++first;
    while (last > first && integer_whitespace(text[last - 1])) --last;
    // A sign and digits, nothing past max_number_digits of them.
    std::optional<values::Number> number =
        values::Number::from_decimal(text.substr(first, last - first));
    if (!number) return std::nullopt;
    const bool one = number->to_int64() == std::int64_t{1};
    return count_value{std::move(*number), one};
}

// As try_read_count; throws reader_error for a text that is no count.
count_value read_count(std::string_view text) {
    std::optional<count_value> count = try_read_count(text);
    if (!count) bad_count(text);
    return std::move(*count);
}

// The reader that builds the list of items. current() is the list items
// are appended to: the top-level list, or the list of the innermost open
// group. The lists of the open groups are kept outermost first; the list
// below each is the one its "(" set aside.
class item_builder final : public formula_reader {
   public:
    // The items go into `into`, emptied first.
    explicit item_builder(formula& into) : top_(into) { top_.clear(); }

    void element(std::string_view name, const values::Number& count) override {
        item& added = current().emplace_back();
        added.element.emplace<elements::name_word>().text.assign(name);
        if (count.to_int64() != std::int64_t{1}) {
            added.kind = item_kind::element_pair;
            added.count = count;
        }
    }
    void small_element(std::string_view name, std::int64_t count) override {
        item& added = current().emplace_back();
        added.element.emplace<elements::name_word>().text.assign(name);
        if (count != 1) {
            added.kind = item_kind::element_pair;
            added.count = count;
        }
    }
    void open_group() override { open_.emplace_back().reserve(small_group); }
    void close_group(const values::Number& count) override {
        formula inner = std::move(open_.back());
        open_.pop_back();
        current().emplace_back(item_kind::group_pair, elements::designator(), count,
                               std::move(inner));
    }
    void drop_group() override { open_.pop_back(); }

   private:
    // Most groups hold one or two items.
    static constexpr std::size_t small_group = 2;

    formula& current() { return open_.empty() ? top_ : open_.back(); }

    formula& top_;
    std::vector<formula> open_;
};

// One reading of a formula, reported to a reader as it goes.
class grammar {
   public:
    grammar(std::string_view string, std::size_t index, std::size_t end, formula_reader& reader,
            bool tracking = false)
        : s_(meta::make_state(string, index, end)), reader_(reader), tracking_(tracking) {}

    // Reads the items; false when a count was no whole number.
    bool run() {
        main();  // whether it matched does not matter: the items read so far are the result
        if (bad_count_) return false;
        meta::force_string_accumulation(name_acc_, count_acc_);
        return true;
    }

    // The text of the first count that was no whole number, for the message.
    const std::string& bad_count_text() const { return bad_count_text_; }

    // One past the last character of the last top-level item read: how much
    // of the text the formula took up. Kept only when tracking.
    std::size_t read_end() const { return read_end_; }

   private:
    template <class Body>
    bool rule(std::string_view name, Body&& body) {
        if (bad_count_) return false;  // the parse has stopped
        return meta::call_rule(s_, meta_debug, name, std::forward<Body>(body));
    }

    // [@(nonspace-char ch) !(name ch) $[@(nonspace-char ch) !(name ch)]]
    bool element_symbol() {
        return rule("ELEMENT-SYMBOL", [this] {
            const std::size_t start = s_.index;
            char ch = 0;
            if (!meta::match_type(s_, nonspace_char, ch)) return false;
            while (meta::match_type(s_, nonspace_char, ch)) {
            }
            name_acc_.append(s_.string.substr(start, s_.index - start));
            return true;
        });
    }

    // {[@(number-char ch) !(count ch) $[@(number-char ch) !(count ch)]]
    //  [{@(space-char ch) ")" !(end-of-string-p string index)} !(back one) !(count #\1)]}
    bool number() {
        return rule("NUMBER", [this] {
            const std::size_t start = s_.index;
            char ch = 0;
            if (meta::match_type(s_, number_char, ch)) {
                while (meta::match_type(s_, number_char, ch)) {
                }
                count_acc_.append(s_.string.substr(start, s_.index - start));
                return true;
            }
            const bool took = meta::match_type(s_, space_char, ch) || meta::match(s_, ')');
            if (!took && !end_of_string_p(s_.string, s_.index)) return false;
            // Gives back the space or ")" just taken; at the end of the text
            // nothing was taken, and index still steps back onto the last
            // character, which is a letter or ")" and so starts no further item.
            if (tracking_) count_ends_text_ = !took;
            --s_.index;
            count_acc_.append(std::string_view("1"));  // a view of a literal, which lives on
            return true;
        });
    }

    // [@(space-char ch) $@(space-char ch)]
    bool whitespace() {
        return rule("WHITESPACE", [this] {
            char ch = 0;
            if (!meta::match_type(s_, space_char, ch)) return false;
            while (meta::match_type(s_, space_char, ch)) {
            }
            return true;
        });
    }

    // ["(" !(set aside) !(main) ")" !(number) !(force-string-accumulation) !(close group)]
    bool subcompound() {
        return rule("SUBCOMPOUND", [this] {
            if (!meta::match(s_, '(')) return false;
            open_group();
            if (!(main() && meta::match(s_, ')') && number())) {
                --depth_;
                if (!bad_count_) reader_.drop_group();  // what the group read is dropped
                return false;
            }
            meta::force_string_accumulation(name_acc_, count_acc_);
            return close_group();
        });
    }

    // [{element subcompound} $[!(whitespace) {element subcompound}]]
    bool main() {
        return rule("MAIN", [this] {
            if (!element_or_group()) return false;
            while (whitespace() && element_or_group()) {
            }
            return true;
        });
    }

    // {[!(element-symbol) !(number) !(force-string-accumulation) !(add element)] !(subcompound)}
    // Not a rule: when element-symbol took letters and number then failed,
    // the letters stay taken (and collected), and subcompound starts after them.
    bool element_or_group() {
        if (element_symbol() && number()) {
            meta::force_string_accumulation(name_acc_, count_acc_);
            std::int64_t small;
            if (read_small_count(count_, small)) {  // the usual count, without try_read_count
                reader_.small_element(name_, small);
                return item_read();
            }
            std::optional<count_value> count = try_read_count(count_);
            if (!count) return stop_at_bad_count();
            if (std::optional<std::int64_t> fits = count->number.to_int64()) {
                reader_.small_element(name_, *fits);
            } else {
                reader_.element(name_, count->number);
            }
            return item_read();
        }
        if (bad_count_) return false;
        return subcompound();
    }

    void open_group() {
        if (depth_ >= max_group_depth) {
            values::raise<values::simple_error>(
                values::format(values::to_text, "Formula nested deeper than ~A groups",
                               values::Number(static_cast<std::int64_t>(max_group_depth))));
        }
        ++depth_;
        reader_.open_group();
    }

    // False, and the grammar stopped, when the group's count is no count.
    bool close_group() {
        --depth_;
        std::optional<count_value> count = try_read_count(count_);
        if (!count) return stop_at_bad_count();
        if (std::optional<std::int64_t> fits = count->number.to_int64()) {
            reader_.close_small_group(*fits);
        } else {
            reader_.close_group(count->number);
        }
        return item_read();
    }

    // Notes where a top-level item ends: where the index is, or the end of
    // the text when the item's count was the 1 that the end of the text gives.
    bool item_read() {
        if (tracking_ && depth_ == 0) read_end_ = count_ends_text_ ? s_.end : s_.index;
        count_ends_text_ = false;
        return true;
    }

    // A count that is no whole number ends the whole parse with an error. The
    // grammar notes it and stops: from here on every rule fails at once and no
    // action runs (nor any report), and the caller reports the error (or, for
    // try_parse, nothing), so no exception needs to travel up the rules.
    bool stop_at_bad_count() {
        if (!bad_count_) bad_count_text_.assign(count_);
        bad_count_ = true;
        return false;
    }

    meta::state s_;
    formula_reader& reader_;
    std::size_t depth_ = 0;         // groups open
    bool tracking_;                 // of where the last top-level item ends
    bool count_ends_text_ = false;  // the last count read was the 1 the end of the text gives
    std::size_t read_end_ = 0;
    bool bad_count_ = false;
    std::string bad_count_text_;
    std::string_view name_;
    std::string_view count_;
    meta::view_accumulator name_acc_{name_};
    meta::view_accumulator count_acc_{count_};
};

}  // namespace

item strings_to_element_list(std::string_view name, std::string_view count) {
    const count_value n = read_count(count);
    elements::name_word word{std::string(name)};
    if (n.one) return item{item_kind::element, std::move(word), 1, {}};
    return item{item_kind::element_pair, std::move(word), n.number, {}};
}

formula parse_compound(std::string_view string, std::size_t index, std::size_t end) {
    formula items;
    item_builder builder(items);
    grammar g(string, index, end, builder);
    if (!g.run()) bad_count(g.bad_count_text());
    return items;
}

std::optional<formula> try_parse_compound(std::string_view string, std::size_t index,
                                          std::size_t end) {
    formula items;
    item_builder builder(items);
    if (!grammar(string, index, end, builder).run()) return std::nullopt;
    return items;
}

namespace {

// The one pass's reports, checked for shape only, then passed on to a reader.
struct shape_only {
    bool element(std::string_view, std::int64_t) { return true; }
    bool open_group() { return true; }
    bool close_group(std::int64_t) { return true; }
};

struct passed_on {
    formula_reader& reader;

    bool element(std::string_view name, std::int64_t count) {
        reader.small_element(name, count);
        return true;
    }
    bool open_group() {
        reader.open_group();
        return true;
    }
    bool close_group(std::int64_t count) {
        reader.close_small_group(count);
        return true;
    }
};

}  // namespace

bool read_formula(std::string_view string, formula_reader& reader, std::size_t* read_end) {
    if (!meta_debug) {
        // The shape first, so that the reader hears nothing it must forget.
        std::size_t end = 0;
        shape_only shape;
        if (read_simple_formula(string, shape, end)) {
            passed_on to{reader};
            read_simple_formula(string, to, end);
            if (read_end != nullptr) *read_end = end;
            return true;
        }
    }
    return read_formula_by_grammar(string, reader, read_end);
}

bool read_formula_by_grammar(std::string_view string, formula_reader& reader,
                             std::size_t* read_end) {
    grammar g(string, 0, std::string_view::npos, reader, read_end != nullptr);
    const bool whole_counts = g.run();
    if (read_end != nullptr) *read_end = g.read_end();
    return whole_counts;
}

}  // namespace alembra::compound_parsing
