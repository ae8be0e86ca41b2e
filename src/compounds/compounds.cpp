// Compounds: weighing and printing parsed formulas, every element resolved
// through the element table.
#include "compounds/compounds.hpp"

#include <charconv>
#include <cstdint>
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
// ReadingStraightIntoTheAnswerMatchesTheParsedCompound and the compound
// fuzz target.
class answer_reader final : public compound_parsing::formula_reader {
   public:
    explicit answer_reader(std::string& printed) : out_(printed), top_{printed.size()} {}

    weighed_formula result() {
        weighed_formula found;
        if (top_.unknown) {
            found.found = reading::unknown_element;
        } else if (!top_.any) {
            found.found = reading::no_formula;
        } else {
            found.found = reading::formula;
            if (!top_.weight_failed) found.weight = std::move(top_.sum);
        }
        if (found.found != reading::formula) out_.resize(top_.mark);
        return found;
    }

    void element(std::string_view name, const values::Number& count) override {
        level& l = current();
        if (l.unknown) return;  // the level fails in any case
        const elements::element* e = elements::text_element(name);
        if (e == nullptr) {
            l.unknown = true;
            return;
        }
        const bool alone = count.to_int64() == std::int64_t{1};
        if (l.any) out_ += ' ';
        l.any = true;
        append_symbol(out_, *e);
        if (!alone) append_count(out_, count);
        add(l, [&] { return element_weight(*e, count, alone); });
    }

    void open_group() override {
        level& l = current();
        const std::size_t mark = out_.size();
        if (!l.unknown) out_ += l.any ? " (" : "(";
        open_.push_back(level{mark});
    }

    void close_group(const values::Number& count) override {
        level inner = std::move(open_.back());
        open_.pop_back();
        level& l = current();
        if (l.unknown) return;
        if (inner.unknown) {
            l.unknown = true;
            return;
        }
        out_ += ')';
        append_count(out_, count);
        l.any = true;
        if (inner.weight_failed) {
            l.weight_failed = true;
            return;
        }
        add(l, [&] { return group_weight(inner.sum, count); });
    }

    void drop_group() override {
        out_.resize(open_.back().mark);
        open_.pop_back();
    }

   private:
    // One list being read: the top level, or an open group.
    struct level {
        std::size_t mark;  // where its text begins (for a group, before its separator)
        // The weight of its items so far, summed from the integer 0 in list
        // order, as formula_weight sums them (the order decides the last bit).
        values::Number sum = 0;
        bool any = false;            // has it an item?
        bool unknown = false;        // does it hold an element the table has not?
        bool weight_failed = false;  // did the arithmetic raise an error?
    };

    level& current() { return open_.empty() ? top_ : open_.back(); }

    // Adds a weight to the level's sum. An error of the arithmetic is kept in
    // the level, not raised: a group that is dropped later takes it along,
    // and one that stays passes it on to the weight.
    template <class Weight>
    static void add(level& l, Weight&& weight) {
        if (l.weight_failed) return;
        try {
            l.sum = l.sum + weight();
        } catch (const values::error&) {
            l.weight_failed = true;
        }
    }

    std::string& out_;
    level top_;
    std::vector<level> open_;
};

}  // namespace

compound parse_compound(std::string_view text) { return compound_parsing::parse_compound(text); }

std::optional<compound> try_parse_compound(std::string_view text) {
    return compound_parsing::try_parse_compound(text);
}

weighed_formula read_and_weigh(std::string_view text, std::string& printed,
                               std::size_t* read_length) {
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
