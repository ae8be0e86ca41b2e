// Compounds: weighing and printing parsed formulas, every element resolved
// through the element table.
#include "chemical_compounds/compounds.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <variant>

#include "values/assert.hpp"
#include "values/error.hpp"

namespace compounds {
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

// Appends the many short pieces of a printed formula (symbols, counts,
// spaces, parentheses) to a text through a small local buffer, so that they
// cost one append of the text between them all. What finish does not write
// out is dropped (a piece that fails leaves no half-written text).
class piece_writer {
   public:
    explicit piece_writer(std::string& out) : out_(out) {}
    piece_writer(const piece_writer&) = delete;
    piece_writer& operator=(const piece_writer&) = delete;

    void finish() { flush(); }

    void put(char c) {
        room(1);
        buf_[size_++] = c;
    }
    void put_symbol(const std::string& symbol) {
        if (symbol.size() <= 3) {
            // A symbol of up to three letters and its terminating NUL: four
            // bytes that can always be read, copied at once.
            room(4);
            std::memcpy(buf_ + size_, symbol.data(), 4);
            size_ += symbol.size();
        } else {
            flush();
            out_ += symbol;
        }
    }
    void put_count(const values::Number& count) {
        if (std::optional<std::int64_t> n = count.to_int64()) {
            room(24);
            size_ = static_cast<std::size_t>(
                std::to_chars(buf_ + size_, buf_ + sizeof buf_, *n).ptr - buf_);
        } else {
            flush();
            values::print_number(out_, count);
        }
    }

   private:
    void room(std::size_t n) {
        if (size_ + n > sizeof buf_) flush();
    }
    void flush() {
        out_.append(buf_, size_);
        size_ = 0;
    }

    std::string& out_;
    char buf_[256];
    std::size_t size_ = 0;
};

void print_items(piece_writer& out, const compound& c);

void print_item(piece_writer& out, const item& i) {
    switch (i.kind) {
        case item_kind::element:
            out.put_symbol(element_of(i.element).symbol());
            return;
        case item_kind::element_pair:
            out.put_symbol(element_of(i.element).symbol());
            out.put_count(i.count);
            return;
        case item_kind::group_pair:
            out.put('(');
            print_items(out, i.group);
            out.put(')');
            out.put_count(i.count);
            return;
    }
}

void print_items(piece_writer& out, const compound& c) {
    // The empty list is looked up like a designator and finds nothing.
    if (c.empty()) no_element(elements::designator{});
    for (std::size_t k = 0; k < c.size(); ++k) {
        if (k > 0) out.put(' ');
        print_item(out, c[k]);
    }
}

void print_items(std::string& out, const compound& c) {
    piece_writer writer(out);
    print_items(writer, c);
    writer.finish();
}

}  // namespace

compound parse_compound(std::string_view text) { return compound_parsing::parse_compound(text); }

std::optional<compound> try_parse_compound(std::string_view text) {
    return compound_parsing::try_parse_compound(text);
}

bool try_parse_resolving(std::string_view text, compound& into) {
    return compound_parsing::try_parse_resolving(text, into);
}

compound get_compound(std::string_view text) { return parse_compound(text); }

compound get_compound(const values::Number&) { return {}; }

namespace {

// The weight of a compound whose elements are resolved records with
// single-float weights and whose counts fit 64 bits, in binary32 directly:
// exactly the operations the generic arithmetic performs (each count becomes
// the nearest single, one multiplication; the sum starts from 0 and adds the
// items in list order), without its dispatch on kinds. Nothing for any other
// compound, or when a value is not finite, so that the generic arithmetic
// handles (and raises for) it.
std::optional<float> single_weight(const compound& c) {
    if (c.empty()) return std::nullopt;  // weighs the integer 0
    float sum = 0.0f;
    for (const item& i : c) {
        float term;
        if (i.kind == item_kind::group_pair) {
            std::optional<float> group = single_weight(i.group);
            std::optional<std::int64_t> n = i.count.to_int64();
            if (!group || !n) return std::nullopt;
            term = *group * static_cast<float>(*n);
        } else {
            const auto* e = std::get_if<const elements::element*>(&i.element);
            if (e == nullptr || *e == nullptr) return std::nullopt;
            const values::Number& weight = (*e)->atomic_weight();
            if (weight.kind() != values::kind::single_float) return std::nullopt;
            term = weight.single_value();
            if (i.kind == item_kind::element_pair) {
                std::optional<std::int64_t> n = i.count.to_int64();
                if (!n) return std::nullopt;
                term *= static_cast<float>(*n);
            }
        }
        sum += term;
        if (!std::isfinite(term) || !std::isfinite(sum)) return std::nullopt;
    }
    return sum;
}

}  // namespace

// Keep in sync with single_weight above, its fast twin; the two are held
// together on generated formulas by the compounds tests.
values::Number generic_formula_weight(const compound& c) {
    // The order of the additions decides the last bit of a float sum.
    values::Number sum = 0;
    for (const item& i : c) {
        if (i.kind == item_kind::group_pair) {
            sum = sum + generic_formula_weight(i.group) * i.count;
        } else {
            sum = sum + formula_weight(i);
        }
    }
    return sum;
}

values::Number formula_weight(const compound& c) {
    if (std::optional<float> w = single_weight(c)) return values::Number::single_float(*w);
    values::Number sum = 0;
    for (const item& i : c) sum = sum + formula_weight(i);
    return sum;
}

values::Number formula_weight(const item& i) {
    switch (i.kind) {
        case item_kind::element:
            return element_of(i.element).atomic_weight();
        case item_kind::element_pair:
            return element_of(i.element).atomic_weight() * i.count;
        case item_kind::group_pair:
            return formula_weight(i.group) * i.count;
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
        const elements::element* e = nullptr;
        if (const auto* word = std::get_if<elements::name_word>(&i.element)) {
            e = elements::text_element(word->text);
        } else {
            try {
                e = elements::get_element(i.element);
            } catch (const values::error&) {
                return false;  // a number that is no atomic number
            }
        }
        if (e == nullptr) return false;
        i.element = e;
    }
    return true;
}

}  // namespace compounds
