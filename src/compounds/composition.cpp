// Element counts, mass shares and the Hill order of a formula.
#include "compounds/composition.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "grammar/parsing.hpp"

namespace alembra::composition {

namespace {

// Adds count atoms of e to the list, keeping the order of first appearance.
void add(std::vector<element_count>& to, const elements::element* e, const values::Number& count) {
    for (element_count& c : to) {
        if (c.element == e) {
            c.count = c.count + count;
            return;
        }
    }
    to.push_back({e, count});
}

// Whether the name is the symbol written in another letter case ("CO" for
// Co), rather than the symbol itself or the element's name ("carbon").
bool folded(std::string_view symbol, std::string_view name) {
    if (symbol == name || symbol.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((symbol[i] | 0x20) != (name[i] | 0x20)) return false;
    }
    return true;
}

// Collects the counts level by level: a group's own list is multiplied by
// its count when it closes, and forgotten when it is dropped. Each level
// holds room for its distinct elements only, however long the formula.
class counter final : public compound_parsing::formula_reader {
   public:
    counter() : levels_(1) {}

    void element(std::string_view name, const values::Number& count) override {
        const elements::element* e = elements::text_element(name);
        if (e == nullptr) {
            unknown_ = true;
            return;
        }
        level& here = levels_.back();
        add(here.elements, e, count);
        here.any = true;
        if (folded(e->symbol(), name)) add_once(here.folded, e);
    }
    void open_group() override { levels_.emplace_back(); }
    void close_group(const values::Number& count) override {
        level inner = std::move(levels_.back());
        levels_.pop_back();
        level& here = levels_.back();
        for (const element_count& c : inner.elements)
            add(here.elements, c.element, c.count * count);
        for (const elements::element* e : inner.folded) add_once(here.folded, e);
        here.any |= inner.any;
    }
    void drop_group() override { levels_.pop_back(); }

    std::optional<counted> result() && {
        if (unknown_ || levels_.size() != 1 || !levels_.front().any) return std::nullopt;
        counted out;
        out.elements = std::move(levels_.front().elements);
        out.folded = std::move(levels_.front().folded);
        return out;
    }

   private:
    static void add_once(std::vector<const elements::element*>& to, const elements::element* e) {
        if (std::find(to.begin(), to.end(), e) == to.end()) to.push_back(e);
    }

    struct level {
        std::vector<element_count> elements;
        std::vector<const elements::element*> folded;  // in the order they first stand
        bool any = false;  // an element item at all (one with the count 0 included)
    };
    std::vector<level> levels_;
    bool unknown_ = false;
};

// The printed form read in one pass. Each element item is kept as it stands
// (its count multiplied by those of the groups around it as each group
// closes), then the items are summed per element in the order they first
// stand: the order and the sums count_elements gives. Room is fixed, for the
// short formulas of most lines; a longer one is left to the grammar.
class printed_reader {
   public:
    // False when the text is not a printed formula this reader takes.
    bool read(std::string_view text) {
        std::size_t i = 0;
        while (true) {
            while (i < text.size() && text[i] == '(') {
                if (depth_ == max_depth) return false;
                opened_[depth_++] = items_;
                ++i;
            }
            if (!symbol_item(text, i)) return false;
            while (i < text.size() && text[i] == ')') {
                std::int64_t count;
                ++i;
                if (depth_ == 0 || !digits(text, i, count)) return false;  // "(O H)1": always one
                const std::size_t from = opened_[--depth_];
                for (std::size_t k = from; k < items_; ++k) {
                    if (__builtin_mul_overflow(counts_[k], count, &counts_[k])) return false;
                }
            }
            if (i == text.size()) return depth_ == 0;
            if (text[i] != ' ') return false;
            ++i;
        }
    }

    // The items summed per element. Precondition: read gave true.
    std::optional<counted> result() const {
        counted out;
        out.elements.reserve(items_);
        std::int64_t sums[max_items];
        std::size_t distinct = 0;
        for (std::size_t k = 0; k < items_; ++k) {
            std::size_t j = 0;
            while (j < distinct && out.elements[j].element != elements_[k]) ++j;
            if (j == distinct) {
                out.elements.push_back({elements_[k], values::Number(0)});
                sums[distinct++] = 0;
            }
            if (__builtin_add_overflow(sums[j], counts_[k], &sums[j])) return std::nullopt;
        }
        for (std::size_t j = 0; j < distinct; ++j) out.elements[j].count = values::Number(sums[j]);
        return out;
    }

   private:
    // [ @upper $@lower ?count ]: a symbol as the table writes it.
    bool symbol_item(std::string_view text, std::size_t& i) {
        const std::size_t start = i;
        if (i == text.size() || text[i] < 'A' || text[i] > 'Z') return false;
        ++i;
        while (i < text.size() && text[i] >= 'a' && text[i] <= 'z') ++i;
        const std::string_view symbol = text.substr(start, i - start);
        const elements::element* e = elements::text_element(symbol);
        if (e == nullptr || e->symbol() != symbol || items_ == max_items) return false;
        std::int64_t count = 1;
        if (i < text.size() && text[i] >= '0' && text[i] <= '9' && !digits(text, i, count)) {
            return false;
        }
        elements_[items_] = e;
        counts_[items_] = count;
        ++items_;
        return true;
    }

    // [ @digit $@digit ]: at most 18 digits, which a 64-bit count holds.
    static bool digits(std::string_view text, std::size_t& i, std::int64_t& count) {
        const char* const begin = text.data() + i;
        const char* end = begin;
        const char* const last = text.data() + text.size();
        while (end != last && *end >= '0' && *end <= '9') ++end;
        if (end == begin || end - begin > 18) return false;
        std::from_chars(begin, end, count);
        i += static_cast<std::size_t>(end - begin);
        return true;
    }

    static constexpr std::size_t max_items = 32;
    static constexpr std::size_t max_depth = 8;
    const elements::element* elements_[max_items];
    std::int64_t counts_[max_items];
    std::size_t items_ = 0;
    std::size_t opened_[max_depth];  // where each open group's items start
    std::size_t depth_ = 0;
};

void write_count(std::string& out, const values::Number& count) {
    if (const std::optional<std::int64_t> n = count.to_int64()) {
        if (*n == 1) return;
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, *n).ptr);
        return;
    }
    values::print_number(out, count);
}

// The general arithmetic of a share, which share_of does in line for the
// common kinds.
share general_share(const element_count& c, const values::Number& weight) {
    share s{c.element, c.count, c.element->atomic_weight() * c.count, std::nullopt};
    // In doubles, as a share of the weight first: mass times 100 can pass
    // a single float's range when the weight itself is near it.
    if (!weight.is_zero()) {
        s.percent = values::Number::single_float(
            static_cast<float>(values::to_float64(s.mass) / values::to_float64(weight) * 100.0));
    }
    return s;
}

}  // namespace

std::optional<counted> count_elements(std::string_view text) {
    counter c;
    if (!compound_parsing::read_formula(text, c)) return std::nullopt;
    return std::move(c).result();
}

std::optional<counted> count_printed(std::string_view printed) {
    printed_reader r;
    if (r.read(printed)) {
        if (std::optional<counted> c = r.result()) return c;
    }
    return count_elements(printed);
}

// A single float weight times a 64-bit count is that count as the nearest
// single float times the weight, in single floats: what Number's arithmetic
// does for the pair. Keep in sync with general_share; checked by
// Composition.ShareAgreesWithTheGeneralArithmetic.
std::optional<single_share> share_in_singles(const element_count& c, const values::Number& weight) {
    const values::Number& atomic_weight = c.element->atomic_weight();
    const std::optional<std::int64_t> count = c.count.to_int64();
    if (!count || atomic_weight.kind() != values::kind::single_float ||
        weight.kind() != values::kind::single_float) {
        return std::nullopt;
    }
    single_share s;
    s.mass = atomic_weight.single_value() * static_cast<float>(*count);
    if (!std::isfinite(s.mass)) return std::nullopt;
    if (const float of = weight.single_value(); of != 0) {
        const auto percent = static_cast<float>(double{s.mass} / double{of} * 100.0);
        if (!std::isfinite(percent)) return std::nullopt;
        s.percent = percent;
    }
    return s;
}

share share_of(const element_count& c, const values::Number& weight) {
    if (const std::optional<single_share> q = share_in_singles(c, weight)) {
        share s{c.element, c.count, values::Number::single_float(q->mass), std::nullopt};
        if (q->percent) s.percent = values::Number::single_float(*q->percent);
        return s;
    }
    return general_share(c, weight);
}

std::vector<share> shares(const std::vector<element_count>& counts, const values::Number& weight) {
    std::vector<share> out;
    out.reserve(counts.size());
    for (const element_count& c : counts) out.push_back(share_of(c, weight));
    return out;
}

hill_formula hill(const std::vector<element_count>& counts) {
    // With carbon: C, then H, then by symbol; without: all by symbol. The
    // key orders a symbol of up to three letters as its text does (a shorter
    // one before a longer one it starts), after the rank.
    struct keyed {
        std::uint32_t key;
        const element_count* count;
        std::size_t end;  // of its piece in the unspaced formula, once written
        bool operator<(const keyed& other) const {
            if (key != other.key) return key < other.key;
            return count->element->symbol() < other.count->element->symbol();  // four letters?
        }
    };
    bool carbon = false;
    for (const element_count& c : counts) carbon |= c.element->symbol() == "C";
    constexpr std::size_t held = 16;  // the elements of most formulas, without taking room
    keyed here[held];
    std::vector<keyed> elsewhere;
    if (counts.size() > held) elsewhere.resize(counts.size());
    keyed* const order = counts.size() > held ? elsewhere.data() : here;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::string& s = counts[i].element->symbol();
        std::uint32_t rank = 2;
        if (carbon && s == "C") rank = 0;
        if (carbon && s == "H") rank = 1;
        std::uint32_t key = rank << 24;
        for (std::size_t k = 0; k < 3 && k < s.size(); ++k) {
            key |= std::uint32_t{static_cast<unsigned char>(s[k])} << (16 - 8 * k);
        }
        order[i] = {key, &counts[i], 0};
    }
    if (counts.size() <= held) {
        for (std::size_t i = 1; i < counts.size(); ++i) {  // few: by insertion
            for (std::size_t j = i; j > 0 && order[j] < order[j - 1]; --j) {
                std::swap(order[j], order[j - 1]);
            }
        }
    } else {
        std::sort(order, order + counts.size());
    }
    hill_formula out;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        out.unspaced += order[i].count->element->symbol();
        write_count(out.unspaced, order[i].count->count);
        order[i].end = out.unspaced.size();
    }
    // The spaced form: the same pieces, a space between each two.
    out.spaced.reserve(out.unspaced.size() + counts.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (i > 0) out.spaced += ' ';
        out.spaced.append(out.unspaced, from, order[i].end - from);
        from = order[i].end;
    }
    return out;
}

}  // namespace alembra::composition
