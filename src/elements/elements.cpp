// The element record, the element table and its look-ups. A table keeps
// indexes by symbol, name and atomic number, built as the records are added,
// so that those look-ups make no pass over the records.
#include "elements/elements.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>

#include "elements/element_rows.hpp"
#include "support/error.hpp"
#include "text/format.hpp"

namespace alembra::elements {

namespace {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letter case is folded for ASCII letters only; every symbol and name of the
// table is ASCII.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

// Hash and equality that ignore letter case, and accept a string_view key, so
// that a look-up neither copies nor lower-cases its text.
struct case_blind_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        std::uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (char c : text) {
            h ^= static_cast<unsigned char>(ascii_lower(c));
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};

struct case_blind_equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        return equal_ignoring_case(a, b);
    }
};

// Keyed by views of the records' own texts, which live as long as the records.
using text_index =
    std::unordered_map<std::string_view, const element*, case_blind_hash, case_blind_equal>;

// Symbols are one to three letters, so a symbol packs into a small integer
// key (five bits a letter, letter case folded) and its look-up is one probe
// or two into a fixed table, the look-up every element of a formula makes.
// Zero for a text that cannot be a symbol of letters.
std::uint32_t symbol_key(std::string_view text) {
    if (text.empty() || text.size() > 3) return 0;
    std::uint32_t key = 0;
    for (char c : text) {
        char lower = ascii_lower(c);
        if (lower < 'a' || lower > 'z') return 0;
        key = (key << 5) | static_cast<std::uint32_t>(lower - 'a' + 1);
    }
    return key;
}

class symbol_slots {
   public:
    // Returns false when the key is 0 (the symbol is not all letters).
    bool insert(std::string_view symbol, const element* e) {
        if (short_.insert(symbol, e)) return true;
        std::uint32_t key = symbol_key(symbol);
        if (key == 0) return false;
        std::size_t i = start(key);
        while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) % slots_.size();
        slots_[i] = {key, e};
        return true;
    }
    const element* find(std::string_view text) const {
        if (text.size() - 1 < 2) return short_.find(text);  // one letter or two
        std::uint32_t key = symbol_key(text);
        if (key == 0) return nullptr;
        for (std::size_t i = start(key); slots_[i].key != 0; i = (i + 1) % slots_.size()) {
            if (slots_[i].key == key) return slots_[i].e;
        }
        return nullptr;
    }
    const letter_symbols& short_symbols() const { return short_; }

   private:
    struct slot {
        std::uint32_t key = 0;
        const element* e = nullptr;
    };
    std::size_t start(std::uint32_t key) const { return (key * 2654435761u >> 8) % slots_.size(); }
    // A symbol of one or two letters, as almost every one is, is found by its
    // letters alone; the three-letter ones are probed for.
    letter_symbols short_;
    std::array<slot, 512> slots_{};  // at most 512 symbols: far more than the table has
};

[[noreturn]] void wrong_field(std::string_view field, std::string_view expected,
                              const values::Number& value) {
    values::raise<values::type_error>(values::format(
        values::to_text, "element: the field ~A must be ~A, not ~S", field, expected, value));
}

void check_float(std::string_view field, const values::Number& value) {
    if (!value.is_float()) wrong_field(field, "a float", value);
}

void check_optional_float(std::string_view field, const std::optional<values::Number>& value) {
    if (value && !value->is_float()) wrong_field(field, "a float or absent", *value);
}

std::optional<values::Number> optional_float(const std::optional<values::Number>& value) {
    if (!value) return std::nullopt;
    return value->is_float() ? *value : values::to_single(*value);
}

std::string upper_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

[[noreturn]] void not_found(const designator& d) {
    std::string shown;
    if (const auto* text = std::get_if<std::string>(&d)) {
        values::write_standard(shown, values::arg(*text));
    } else if (const auto* word = std::get_if<name_word>(&d)) {
        shown = upper_case(word->text);
    } else if (const auto* n = std::get_if<values::Number>(&d)) {
        values::write_standard(shown, values::arg(*n));
    } else {
        shown = "NIL";  // a null record
    }
    values::raise<values::simple_error>(
        values::format(values::to_text, "Element ~A not found", shown));
}

}  // namespace

element make_element(element_fields fields) {
    // Last field first, so that the error names the last wrong field.
    check_optional_float("electronegativity", fields.electronegativity);
    check_optional_float("boiling_point", fields.boiling_point);
    if (!fields.atomic_number.is_integer()) {
        wrong_field("atomic_number", "an integer", fields.atomic_number);
    }
    check_float("atomic_weight", fields.atomic_weight);
    return element(std::move(fields));
}

// Invariant: each index maps a key to the first record in search order that
// has it, which is the record added last with that key.
struct element_table::state {
    std::deque<element> storage;        // a deque keeps the records' addresses fixed
    std::vector<const element*> table;  // search order
    text_index by_symbol;
    symbol_slots symbols;              // the symbols made of letters, for the fast look-up
    bool letters_only_symbols = true;  // then `symbols` holds every symbol
    text_index by_name;
    std::unordered_map<std::int64_t, const element*> by_number;
};

element_table::element_table() : state_(std::make_unique<state>()) {}

element_table::element_table(std::span<const element_row> rows) : element_table() {
    // Room for the whole table, so that building it rehashes nothing.
    state& s = *state_;
    s.table.reserve(rows.size());
    s.by_symbol.reserve(rows.size());
    s.by_name.reserve(rows.size());
    s.by_number.reserve(rows.size());
    auto single = [](float f) { return values::Number::single_float(f); };
    auto optional_single = [&single](std::optional<float> f) -> std::optional<values::Number> {
        if (!f) return std::nullopt;
        return single(*f);
    };
    for (const element_row& row : rows) {
        defelement(std::string(row.name), single(row.atomic_weight), row.atomic_number,
                   std::string(row.oxidation_states), optional_single(row.boiling_point),
                   std::string(row.symbol), optional_single(row.electronegativity));
    }
}

element_table::element_table(element_table&&) noexcept = default;
element_table& element_table::operator=(element_table&&) noexcept = default;
element_table::~element_table() = default;

const element_table& element_table::builtin() {
    // Made once, whichever thread gets here first, and never torn down: exit
    // has nothing to free that the system does not take back anyway.
    static const element_table& table = *new element_table(element_rows());
    return table;
}

void element_table::defelement(std::string name, values::Number atomic_weight,
                               values::Number atomic_number, std::string oxidation_states,
                               std::optional<values::Number> boiling_point, std::string symbol,
                               std::optional<values::Number> electronegativity) {
    values::Number weight =
        atomic_weight.is_float() ? atomic_weight : values::to_single(atomic_weight);
    element record = make_element({
        .name = std::move(name),
        .atomic_weight = std::move(weight),
        .atomic_number = std::move(atomic_number),
        .oxidation_states = std::move(oxidation_states),
        .boiling_point = optional_float(boiling_point),
        .symbol = std::move(symbol),
        .electronegativity = optional_float(electronegativity),
    });
    state& s = *state_;
    const element* e = &s.storage.emplace_back(std::move(record));
    s.table.insert(s.table.begin(), e);
    s.by_symbol.insert_or_assign(e->symbol(), e);
    if (!s.symbols.insert(e->symbol(), e)) s.letters_only_symbols = false;
    s.by_name.insert_or_assign(e->name(), e);
    if (auto n = e->atomic_number().to_int64()) s.by_number.insert_or_assign(*n, e);
}

const std::vector<const element*>& element_table::records() const { return state_->table; }

const element* element_table::find_element_if(
    const std::function<bool(const element&)>& predicate) const {
    for (const element* e : state_->table) {
        if (predicate(*e)) return e;
    }
    return nullptr;
}

const element* element_table::symbol_element(std::string_view symbol) const {
    const state& s = *state_;
    if (s.letters_only_symbols) return s.symbols.find(symbol);
    const text_index& index = s.by_symbol;
    auto it = index.find(symbol);
    return it == index.end() ? nullptr : it->second;
}

const letter_symbols& element_table::short_symbols() const {
    return state_->symbols.short_symbols();
}

const element* element_table::name_element(std::string_view name) const {
    const text_index& index = state_->by_name;
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

const element* element_table::text_element(std::string_view text) const {
    if (const element* e = symbol_element(text)) return e;
    return name_element(text);
}

const element* element_table::atomic_number_element(const values::Number& n) const {
    if (auto k = n.to_int64()) {
        const auto& index = state_->by_number;
        auto it = index.find(*k);
        return it == index.end() ? nullptr : it->second;
    }
    // A float, a ratio or a huge integer: compare numerically, record by record.
    return find_element_if([&n](const element& e) { return e.atomic_number() == n; });
}

const element* element_table::find_element_if_slot_near(const slot_accessor& accessor,
                                                        const values::Number& target) const {
    const element* best = nullptr;
    std::optional<values::Number> best_distance;
    for (const element* e : state_->table) {
        std::optional<values::Number> value = accessor(*e);
        if (!value) continue;  // absent: never a candidate
        values::Number distance = values::abs(target - *value);
        if (!best_distance || distance < *best_distance) {  // strictly nearer: ties keep the first
            best = e;
            best_distance = std::move(distance);
        }
    }
    return best;
}

const element* element_table::atomic_weight_element(const values::Number& target) const {
    return find_element_if_slot_near(
        [](const element& e) -> std::optional<values::Number> { return e.atomic_weight(); },
        target);
}

const element* element_table::boiling_point_element(const values::Number& target) const {
    return find_element_if_slot_near([](const element& e) { return e.boiling_point(); }, target);
}

const element* element_table::electronegativity_element(const values::Number& target) const {
    return find_element_if_slot_near([](const element& e) { return e.electronegativity(); },
                                     target);
}

const element* element_table::find_element(const designator& d) const {
    if (const auto* record = std::get_if<const element*>(&d)) return *record;
    if (const auto* text = std::get_if<std::string>(&d)) return text_element(*text);
    if (const auto* word = std::get_if<name_word>(&d)) return text_element(word->text);
    const values::Number& n = std::get<values::Number>(d);
    return n.is_integer() ? atomic_number_element(n) : nullptr;
}

const element* element_table::get_element(const designator& d, get_element_options options) const {
    if (const auto* n = std::get_if<values::Number>(&d); n && !n->is_integer()) {
        values::raise<values::type_error>(values::format(
            values::to_text,
            "get_element: ~S is none of element record, string, name word or integer", *n));
    }
    const element* found = find_element(d);
    if (found == nullptr && options.error_p) not_found(d);
    return found;
}

const std::vector<const element*>& elements_table() { return element_table::builtin().records(); }

const element* find_element_if(const std::function<bool(const element&)>& predicate) {
    return element_table::builtin().find_element_if(predicate);
}
// The look-ups of every element of a formula: the table's look-up made in
// place, with nothing between the caller and the index but the check that
// the built-in table is made.
[[gnu::flatten]] const element* symbol_element(std::string_view symbol) {
    return element_table::builtin().symbol_element(symbol);
}
const letter_symbols& short_symbols() { return element_table::builtin().short_symbols(); }
const element* name_element(std::string_view name) {
    return element_table::builtin().name_element(name);
}
[[gnu::flatten]] const element* text_element(std::string_view text) {
    return element_table::builtin().text_element(text);
}
const element* atomic_number_element(const values::Number& n) {
    return element_table::builtin().atomic_number_element(n);
}
const element* find_element_if_slot_near(const slot_accessor& accessor,
                                         const values::Number& target) {
    return element_table::builtin().find_element_if_slot_near(accessor, target);
}
const element* atomic_weight_element(const values::Number& target) {
    return element_table::builtin().atomic_weight_element(target);
}
const element* boiling_point_element(const values::Number& target) {
    return element_table::builtin().boiling_point_element(target);
}
const element* electronegativity_element(const values::Number& target) {
    return element_table::builtin().electronegativity_element(target);
}
const element* get_element(const designator& d, get_element_options options) {
    return element_table::builtin().get_element(d, options);
}
const element* find_element(const designator& d) {
    return element_table::builtin().find_element(d);
}

}  // namespace alembra::elements
