// Element counts, mass shares and the Hill order of a formula.
#include "compounds/composition.hpp"

#include <algorithm>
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

void write_count(std::string& out, const values::Number& count) {
    if (count == values::Number(1)) return;
    values::print_number(out, count);
}

}  // namespace

std::optional<counted> count_elements(std::string_view text) {
    counter c;
    if (!compound_parsing::read_formula(text, c)) return std::nullopt;
    return std::move(c).result();
}

std::vector<share> shares(const std::vector<element_count>& counts, const values::Number& weight) {
    std::vector<share> out;
    out.reserve(counts.size());
    for (const element_count& c : counts) {
        share s{c.element, c.count, c.element->atomic_weight() * c.count, std::nullopt};
        // In doubles, as a share of the weight first: mass times 100 can pass
        // a single float's range when the weight itself is near it.
        if (!weight.is_zero()) {
            s.percent = values::Number::single_float(static_cast<float>(
                values::to_float64(s.mass) / values::to_float64(weight) * 100.0));
        }
        out.push_back(std::move(s));
    }
    return out;
}

hill_formula hill(const std::vector<element_count>& counts) {
    std::vector<const element_count*> order;
    order.reserve(counts.size());
    bool carbon = false;
    for (const element_count& c : counts) {
        order.push_back(&c);
        carbon |= c.element->symbol() == "C";
    }
    // With carbon: C, then H, then by symbol; without: all by symbol.
    const auto rank = [carbon](const element_count* c) {
        const std::string& s = c->element->symbol();
        if (carbon && s == "C") return 0;
        if (carbon && s == "H") return 1;
        return 2;
    };
    std::sort(order.begin(), order.end(), [&](const element_count* a, const element_count* b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        return a->element->symbol() < b->element->symbol();
    });
    hill_formula out;
    for (const element_count* c : order) {
        if (!out.spaced.empty()) out.spaced += ' ';
        const std::size_t from = out.unspaced.size();
        out.unspaced += c->element->symbol();
        write_count(out.unspaced, c->count);
        out.spaced.append(out.unspaced, from, std::string::npos);
    }
    return out;
}

}  // namespace alembra::composition
