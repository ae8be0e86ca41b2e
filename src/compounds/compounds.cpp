// Compounds: weighing and printing parsed formulas, every element resolved
// through the element table.
#include "compounds/compounds.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <variant>

#include "support/assert.hpp"
#include "support/error.hpp"

namespace alembra::compounds {
namespace {

// Reading a field of the nothing that a failed look-up gives.
[[noreturn]] void no_element(const elements::designator& d) {
    std::string message;
    if (const auto* word = std::get_if<elements::name_word>(&d)) {
        message = values::format(values::to_text, "The value NIL is not an element (no element ~A)",
                                 word->text);
    } else if (const auto* text = std::get_if<std::string>(&d)) {
        message = values::format(values::to_text, "The value NIL is not an element (no element ~S)",
                                 *text);
    } else if (const auto* n = std::get_if<values::Number>(&d)) {
        message =
            values::format(values::to_text, "The value NIL is not an element (no element ~S)", *n);
    } else {
        message = "The value NIL is not an element";
    }
    values::raise<values::type_error>(std::move(message));
}

const elements::element& element_of(const elements::designator& d) {
    // A resolved record, the usual case, needs no look-up.
    if (const auto* record = std::get_if<const elements::element*>(&d); record && *record) {
        return **record;
    }
    // A name word is looked up by its text in place, without a copy.
    const auto* word = std::get_if<elements::name_word>(&d);
    const elements::element* e =
        word != nullptr ? elements::text_element(word->text) : elements::get_element(d);
    if (e == nullptr) no_element(d);
    return *e;
}

// The printed pieces of an element item and of a group's count.
inline void append_symbol(std::string& out, const elements::element& e) { out += e.symbol(); }

inline void append_count(std::string& out, const values::Number& count) {
    if (std::optional<std::int64_t> n = count.to_int64()) {
        if (*n >= 0 && *n < 10) {  // the usual count, one digit
            out += static_cast<char>('0' + *n);
            return;
        }
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, *n).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
    } else {
        values::print_number(out, count);
    }
}

void print_items(std::string& out, const compound& c);

void print_item(std::string& out, const item& i) {
    switch (i.kind) {
        case item_kind::element:
            append_symbol(out, element_of(i.element));
            return;
        case item_kind::element_pair:
            append_symbol(out, element_of(i.element));
            append_count(out, i.count);
            return;
        case item_kind::group_pair:
            out += '(';
            print_items(out, i.group);
            out += ')';
            append_count(out, i.count);
            return;
    }
}

void print_items(std::string& out, const compound& c) {
    // The empty list is looked up like a designator and finds nothing.
    if (c.empty()) no_element(elements::designator{});
    for (std::size_t k = 0; k < c.size(); ++k) {
        if (k > 0) out += ' ';
        print_item(out, c[k]);
    }
}

// The weight one item adds to its list: an element's atomic weight, times
// its count for a pair; a group's weight times its count.
values::Number element_weight(const elements::element& e, const values::Number& count, bool alone) {
    return alone ? e.atomic_weight() : e.atomic_weight() * count;
}

values::Number group_weight(const values::Number& inner, const values::Number& count) {
    return inner * count;
}

// Reads a formula straight into its printed form and weight, keeping one
// level per open group and no items. Keep in sync with print_items and
// formula_weight over a parsed compound; checked by the test
// ReadingStraightIntoTheAnswerMatchesTheParsedCompound and the compound fuzz
// target.
class answer_reader final : public compound_parsing::formula_reader {
   public:
    explicit answer_reader(std::string& printed) : out_(printed), top_(printed.size()) {}

    weighed_formula result() {
        weighed_formula found;
        if (top_.unknown) {
            found.found = reading::unknown_element;
        } else if (!top_.any) {
            found.found = reading::no_formula;
        } else {
            found.found = reading::formula;
            if (!top_.weight_failed) found.weight = top_.weight();
        }
        if (found.found != reading::formula) out_.resize(top_.mark);
        return found;
    }

    void small_element(std::string_view name, std::int64_t count) override {
        level& l = current();
        const elements::element* e = print_element(l, name);
        if (e == nullptr) return;
        if (count != 1) append_small_count(out_, count);
        const values::Number& w = e->atomic_weight();
        if (w.kind() == values::kind::single_float) {
            // The product as the general arithmetic makes it: the count
            // rounded to the nearest single, then one single multiplication.
            const float weight = w.single_value();
            add_single(l, count == 1 ? weight : weight * static_cast<float>(count));
        } else {
            add(l, [&] { return element_weight(*e, values::Number(count), count == 1); });
        }
    }

    void element(std::string_view name, const values::Number& count) override {
        level& l = current();
        const elements::element* e = print_element(l, name);
        if (e == nullptr) return;
        const bool alone = count.to_int64() == std::int64_t{1};
        if (!alone) append_count(out_, count);
        add(l, [&] { return element_weight(*e, count, alone); });
    }

    void open_group() override {
        level& l = current();
        const std::size_t mark = out_.size();
        if (!l.unknown) out_ += l.any ? " (" : "(";
        open_.emplace_back(mark);
    }

    void close_small_group(std::int64_t count) override {
        level& inner = open_.back();
        level& l = current_below_inner();
        if (close_text(inner, l)) {
            append_small_count(out_, count);
            if (inner.sum_kind == sum::single) {
                add_single(l, inner.single * static_cast<float>(count));
            } else {
                add(l, [&] { return group_weight(inner.weight(), values::Number(count)); });
            }
        }
        open_.pop_back();
    }

    void close_group(const values::Number& count) override {
        level& inner = open_.back();
        level& l = current_below_inner();
        if (close_text(inner, l)) {
            append_count(out_, count);
            add(l, [&] { return group_weight(inner.weight(), count); });
        }
        open_.pop_back();
    }

    void drop_group() override {
        out_.resize(open_.back().mark);
        open_.pop_back();
    }

   private:
    // How a level holds the weight of its items so far, summed from the
    // integer 0 in list order, as formula_weight sums them (the order decides
    // the last bit): nothing added yet; a single float, while every weight
    // added was one (the usual case, summed in line); or a Number.
    enum class sum : unsigned char { none, single, general };

    // One list being read: the top level, or an open group.
    struct level {
        explicit level(std::size_t at) : mark(at) {}

        std::size_t mark;  // where its text begins (for a group, before its separator)
        sum sum_kind = sum::none;
        float single = 0;
        values::Number general;
        bool any = false;            // has it an item?
        bool unknown = false;        // does it hold an element the table has not?
        bool weight_failed = false;  // did the arithmetic raise an error?

        values::Number weight() const {
            switch (sum_kind) {
                case sum::none:
                    return values::Number(0);
                case sum::single:
                    return values::Number::single_float(single);
                case sum::general:
                    return general;
            }
            ALEMBRA_ASSERT(false && "every kind of sum is handled above");
        }
    };

    level& current() { return open_.empty() ? top_ : open_.back(); }
    // The level around the innermost open group.
    level& current_below_inner() { return open_.size() < 2 ? top_ : open_[open_.size() - 2]; }

    // Looks the element up and writes its symbol (after a space from the item
    // before): the record, or nullptr when the level has failed, as it does
    // for an element the table has not.
    const elements::element* print_element(level& l, std::string_view name) {
        if (l.unknown) return nullptr;  // the level fails in any case
        const elements::element* e = elements::text_element(name);
        if (e == nullptr) {
            l.unknown = true;
            return nullptr;
        }
        if (l.any) out_ += ' ';
        l.any = true;
        append_symbol(out_, *e);
        return e;
    }

    // Writes the ")" that closes the inner group, for a group that is an item
    // of the level around it; false when the level has failed or fails now
    // (the group holds an element the table has not). A group whose weight
    // failed fails the level's weight.
    bool close_text(const level& inner, level& l) {
        if (l.unknown) return false;
        if (inner.unknown) {
            l.unknown = true;
            return false;
        }
        out_ += ')';
        l.any = true;
        if (inner.weight_failed) l.weight_failed = true;
        return true;
    }

    static void append_small_count(std::string& out, std::int64_t n) {
        if (n >= 0 && n < 10) {  // the usual count, one digit
            out += static_cast<char>('0' + n);
            return;
        }
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
    }

    // Adds a single float weight to the level's sum as the general
    // arithmetic adds it: in single floats, the first to the integer 0 as
    // 0.0 plus the weight; a sum or product that overflows is the error the
    // arithmetic raises.
    static void add_single(level& l, float weight) {
        if (l.weight_failed) return;
        if (!std::isfinite(weight)) {
            l.weight_failed = true;
            return;
        }
        switch (l.sum_kind) {
            case sum::none:
                l.single = 0.0f + weight;
                l.sum_kind = sum::single;
                return;
            case sum::single: {
                const float s = l.single + weight;
                if (!std::isfinite(s)) {
                    l.weight_failed = true;
                    return;
                }
                l.single = s;
                return;
            }
            case sum::general:
                add(l, [weight] { return values::Number::single_float(weight); });
                return;
        }
    }

    // Adds a weight made by the general arithmetic to the level's sum. An
    // error of the arithmetic is kept in the level, not raised: a group that
    // is dropped later takes it along, and one that stays passes it on to
    // the weight.
    template <class Weight>
    static void add(level& l, Weight&& weight) {
        if (l.weight_failed) return;
        try {
            l.general = l.weight() + weight();
            l.sum_kind = sum::general;
        } catch (const values::error&) {
            l.weight_failed = true;
        }
    }

    std::string& out_;
    level top_;
    std::vector<level> open_;
};

// The answer of a formula that read_simple_formula reads whole, as most
// lines hold: the printed form written in place, the weight summed in single
// floats as the general arithmetic sums them (each count rounded to the
// nearest single, then one multiplication and one addition, from 0.0 up, in
// list order). It stops at anything else: an element the table has not, a
// weight that is no single float, groups nested deeper than it keeps. The
// weights are finite and not negative, so a sum or product that overflows
// leaves the final sum infinite or not a number, and finish() says so.
// Keep in sync with answer_reader; checked by the test
// ReadingStraightIntoTheAnswerMatchesTheParsedCompound and the compound fuzz
// target.
class quick_answer {
   public:
    // Room for the printed form at once (when memory runs out for it, the
    // text is left as it was), so that no item needs to look for room. An
    // item is printed in no more bytes than it takes up in the text: a
    // symbol found by its letters has as many letters, a count has no more
    // digits (a count of 1 is left out), and a space before an item stands
    // for at least one in the text, which must part it from the item
    // before. The one byte more is a group's count 1 when the text has
    // none, so each group that opens adds a byte of room. The spare holds
    // what an item writes past its end (the second byte of a symbol, the
    // space it takes back) and the stretch to_chars is given for a count.
    quick_answer(std::string& out, std::size_t text_size, const elements::letter_symbols& symbols)
        : symbols_(symbols), out_(out), mark_(out.size()), room_needed_(mark_ + text_size + spare) {
        used_ = mark_;
        out_.resize(room_needed_ + few_groups);
        levels_[0] = level{0.0f, false};
    }

    bool element(std::string_view name, std::uint32_t key, std::int64_t count) {
        const elements::letter_symbols::entry& found = symbols_.key_entry(key);
        if (found.printable == 0) [[unlikely]] {
            return other_element(found.record, name, count);
        }
        char* p = out_.data() + used_;
        level& l = levels_[depth_];
        *p = ' ';  // taken back when it is the level's first item
        p += l.any;
        l.any = true;
        p[0] = found.symbol[0];
        p[1] = found.symbol[1];
        p += found.printable;
        add(l, p, found.weight, count);
        return true;
    }

    bool open_group() {
        if (depth_ + 1 == levels_.size()) return false;
        if (++room_needed_ > out_.size()) grow(out_, mark_, room_needed_);
        char* p = out_.data() + used_;
        level& around = levels_[depth_];
        if (around.any) *p++ = ' ';
        around.any = true;  // the group stays: this pass reads only groups that close
        *p++ = '(';
        levels_[++depth_] = level{0.0f, false};
        used_ = static_cast<std::size_t>(p - out_.data());
        return true;
    }

    bool close_group(std::int64_t count) {
        char* p = out_.data() + used_;
        *p++ = ')';
        p = put_count(p, count);
        const float weight = levels_[depth_].sum * static_cast<float>(count);
        levels_[--depth_].sum += weight;
        used_ = static_cast<std::size_t>(p - out_.data());
        return true;
    }

    // The weight of a formula read whole, its printed form left in the text;
    // nothing when the weight overflowed.
    std::optional<float> finish() {
        const float weight = levels_[0].sum;
        if (!std::isfinite(weight)) return std::nullopt;
        out_.resize(used_);
        return weight;
    }

    // Takes back what was written.
    void forget() { out_.resize(mark_); }

   private:
    static constexpr std::size_t max_count_length = 19;  // up to 18 digits, and a spare
    static constexpr std::size_t spare = 32;
    static constexpr std::size_t few_groups = 8;  // opened with no more room
    static constexpr std::size_t max_depth = 16;

    // Set when its group opens (the top level's when the reading starts).
    struct level {
        float sum;
        bool any;  // has it an item?
    };

    // An element whose symbol's slot holds no single float weight: a name,
    // a symbol of three letters, no element, or a weight of another kind.
    bool other_element(const elements::element* e, std::string_view name, std::int64_t count) {
        if (e == nullptr) e = elements::text_element(name);  // a name, or no element
        if (e == nullptr) return false;
        const values::Number& w = e->atomic_weight();
        if (w.kind() != values::kind::single_float) return false;
        const std::string& symbol = e->symbol();
        // A name longer than its symbol is printed shorter; a symbol longer
        // than what was typed would take room that was not kept for it.
        if (symbol.size() > name.size()) return false;
        char* p = out_.data() + used_;
        level& l = levels_[depth_];
        if (l.any) *p++ = ' ';
        l.any = true;
        std::memcpy(p, symbol.data(), symbol.size());
        p += symbol.size();
        add(l, p, w.single_value(), count);
        return true;
    }

    // Writes the count after the symbol at p and adds the item's weight to
    // the level: the weight alone for a count of 1, else the product,
    // rounded, then added.
    void add(level& l, char* p, float weight, std::int64_t count) {
        if (count == 1) {
            l.sum += weight;
        } else {
            p = put_count(p, count);
            const float product = weight * static_cast<float>(count);
            l.sum += product;
        }
        used_ = static_cast<std::size_t>(p - out_.data());
    }

    // Room for at least `size` bytes in the text. When memory runs out for
    // it, takes back what was written after `mark` before passing the error
    // on, so that the text is as it was. (Given the parts, not the reader,
    // whose members then stay in registers.)
    [[gnu::noinline, gnu::cold]] static void grow(std::string& out, std::size_t mark,
                                                  std::size_t size) {
        try {
            out.resize(std::max(2 * out.size(), size));
        } catch (...) {
            out.resize(mark);
            throw;
        }
    }

    static char* put_count(char* p, std::int64_t count) {
        if (count >= 0 && count < 10) {  // the usual count, one digit
            *p++ = static_cast<char>('0' + count);
            return p;
        }
        return std::to_chars(p, p + max_count_length, count).ptr;
    }

    const elements::letter_symbols& symbols_;
    std::string& out_;
    std::size_t mark_;
    std::size_t room_needed_;  // the bound of the printed form, with the spare
    std::size_t used_;
    std::size_t depth_ = 0;
    std::array<level, max_depth> levels_;  // levels_[0] to levels_[depth_] in use
};

}  // namespace

compound parse_compound(std::string_view text) { return compound_parsing::parse_compound(text); }

std::optional<compound> try_parse_compound(std::string_view text) {
    return compound_parsing::try_parse_compound(text);
}

weighed_formula read_and_weigh(std::string_view text, std::string& printed,
                               std::size_t* read_length) {
    if (!compound_parsing::meta_debug) {  // (a trace needs the rules of the grammar)
        // The built-in table's, made on first use and never changed after.
        static const elements::letter_symbols& symbols = elements::short_symbols();
        quick_answer quick(printed, text.size(), symbols);
        std::size_t end = 0;
        if (compound_parsing::read_simple_formula(text, quick, end)) {
            if (std::optional<float> weight = quick.finish()) {
                if (read_length != nullptr) *read_length = end;
                return weighed_formula{reading::formula, values::Number::single_float(*weight)};
            }
        }
        quick.forget();
    }
    const std::size_t mark = printed.size();
    answer_reader reader(printed);
    bool whole_counts = false;
    try {
        whole_counts = compound_parsing::read_formula(text, reader, read_length);
    } catch (...) {
        printed.resize(mark);
        throw;
    }
    if (!whole_counts) {
        printed.resize(mark);
        return weighed_formula{reading::bad_count, std::nullopt};
    }
    return reader.result();
}

compound get_compound(std::string_view text) { return parse_compound(text); }

compound get_compound(const values::Number&) { return {}; }

values::Number formula_weight(const compound& c) {
    // The order of the additions decides the last bit of a float sum.
    values::Number sum = 0;
    for (const item& i : c) sum = sum + formula_weight(i);
    return sum;
}

values::Number formula_weight(const item& i) {
    switch (i.kind) {
        case item_kind::element:
            return element_weight(element_of(i.element), i.count, true);
        case item_kind::element_pair:
            return element_weight(element_of(i.element), i.count, false);
        case item_kind::group_pair:
            return group_weight(formula_weight(i.group), i.count);
    }
    ALEMBRA_ASSERT(false && "every item kind is handled above");
}

values::Number formula_weight(const elements::designator& d) {
    return element_of(d).atomic_weight();
}

void pprint_compound(const compound& c, values::stream& out, pprint_options options) {
    if (options.parens) out.put('(');
    // Written straight into the buffer; a missing element takes back what the
    // items wrote, so that nothing of them is left behind.
    out.write_with([&c](std::string& text) {
        const std::size_t mark = text.size();
        try {
            print_items(text, c);
        } catch (...) {
            text.resize(mark);
            throw;
        }
    });
    if (options.parens) out.put(')');
}

std::string pprint_compound_to_text(const compound& c, bool parens) {
    std::string text;
    if (parens) text += '(';
    print_items(text, c);
    if (parens) text += ')';
    return text;
}

bool resolve(compound& c) {
    if (c.empty()) return false;
    for (item& i : c) {
        if (i.kind == item_kind::group_pair) {
            if (!resolve(i.group)) return false;
            continue;
        }
        if (const auto* record = std::get_if<const elements::element*>(&i.element);
            record && *record) {
            continue;  // resolved already
        }
        const auto* word = std::get_if<elements::name_word>(&i.element);
        const elements::element* e = word != nullptr ? elements::text_element(word->text)
                                                     : elements::find_element(i.element);
        if (e == nullptr) return false;
        i.element = e;
    }
    return true;
}

}  // namespace alembra::compounds
