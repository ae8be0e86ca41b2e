// The element record, the table of elements and its look-ups. The table is
// built once, on first use, and only read afterwards, so the look-ups by symbol,
// name and atomic number go through indexes built as the records are added.
#include "elements/elements.hpp"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "elements/periodic_table.hpp"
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
    void clear() { slots_.fill({}); }
    // Returns false when the key is 0 (the symbol is not all letters).
    bool insert(std::string_view symbol, const element* e) {
        std::uint32_t key = symbol_key(symbol);
        if (key == 0) return false;
        std::size_t i = start(key);
        while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) % slots_.size();
        slots_[i] = {key, e};
        return true;
    }
    const element* find(std::string_view text) const {
        std::uint32_t key = symbol_key(text);
        if (key == 0) return nullptr;
        for (std::size_t i = start(key); slots_[i].key != 0; i = (i + 1) % slots_.size()) {
            if (slots_[i].key == key) return slots_[i].e;
        }
        return nullptr;
    }

   private:
    struct slot {
        std::uint32_t key = 0;
        const element* e = nullptr;
    };
    std::size_t start(std::uint32_t key) const { return (key * 2654435761u >> 8) % slots_.size(); }
    std::array<slot, 512> slots_{};  // at most 512 symbols: far more than the table has
};

// Invariant: each index maps a key to the first record in search order that
// has it, which is the record defined last with that key.
struct table_state {
    // Every record ever built by defelement; a deque keeps their addresses
    // fixed, and records live for the whole run, also across initialize().
    std::deque<element> storage;
    std::vector<const element*> table;  // search order
    text_index by_symbol;
    symbol_slots symbols;              // the symbols made of letters, for the fast look-up
    bool letters_only_symbols = true;  // then `symbols` holds every symbol
    text_index by_name;
    std::unordered_map<std::int64_t, const element*> by_number;
};

// The table lives for the whole run and is never torn down: exit has nothing
// to free that the system does not take back anyway.
table_state& raw_state() {
    static table_state& s = *new table_state;
    return s;
}

void reset(table_state& s);

// The built-in table is filled on the table's first use, once, whichever
// thread gets there first; every later use only reads it. The pointer is set
// once the table is complete, so a look-up pays one load for the check.
std::once_flag builtin_once;
std::atomic<table_state*> ready_table{nullptr};
thread_local bool filling_builtin = false;  // defelement is adding the built-in rows

[[gnu::noinline]] table_state& build_table() {
    std::call_once(builtin_once, [] {
        reset(raw_state());
        filling_builtin = true;
        periodic_table::initialize();
        filling_builtin = false;
    });
    ready_table.store(&raw_state(), std::memory_order_release);
    return raw_state();
}

inline table_state& state() {
    if (table_state* t = ready_table.load(std::memory_order_acquire)) [[likely]] {
        return *t;
    }
    return build_table();
}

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

namespace {

void reset(table_state& s) {
    s.table.clear();
    s.by_symbol.clear();
    s.symbols.clear();
    s.letters_only_symbols = true;
    s.by_name.clear();
    s.by_number.clear();
    // Room for the whole table, so that building it rehashes nothing.
    constexpr std::size_t expected_elements = 128;
    s.table.reserve(expected_elements);
    s.by_symbol.reserve(expected_elements);
    s.by_name.reserve(expected_elements);
    s.by_number.reserve(expected_elements);
}

}  // namespace

void initialize() {
    std::call_once(builtin_once, [] {});  // the built-in rows are no longer wanted
    ready_table.store(&raw_state(), std::memory_order_release);
    reset(raw_state());
}

void defelement(std::string name, values::Number atomic_weight, values::Number atomic_number,
                std::string oxidation_states, std::optional<values::Number> boiling_point,
                std::string symbol, std::optional<values::Number> electronegativity) {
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
    table_state& s = filling_builtin ? raw_state() : state();
    const element* e = &s.storage.emplace_back(std::move(record));
    s.table.insert(s.table.begin(), e);
    s.by_symbol.insert_or_assign(e->symbol(), e);
    if (!s.symbols.insert(e->symbol(), e)) s.letters_only_symbols = false;
    s.by_name.insert_or_assign(e->name(), e);
    if (auto n = e->atomic_number().to_int64()) s.by_number.insert_or_assign(*n, e);
}

const std::vector<const element*>& elements_table() { return state().table; }

const element* find_element_if(const std::function<bool(const element&)>& predicate) {
    for (const element* e : state().table) {
        if (predicate(*e)) return e;
    }
    return nullptr;
}

const element* symbol_element(std::string_view symbol) {
    const table_state& s = state();
    if (s.letters_only_symbols) return s.symbols.find(symbol);
    const text_index& index = s.by_symbol;
    auto it = index.find(symbol);
    return it == index.end() ? nullptr : it->second;
}

const element* name_element(std::string_view name) {
    const text_index& index = state().by_name;
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

const element* text_element(std::string_view text) {
    if (const element* e = symbol_element(text)) return e;
    return name_element(text);
}

const element* atomic_number_element(const values::Number& n) {
    if (auto k = n.to_int64()) {
        const auto& index = state().by_number;
        auto it = index.find(*k);
        return it == index.end() ? nullptr : it->second;
    }
    // A float, a ratio or a huge integer: compare numerically, record by record.
    return find_element_if([&n](const element& e) { return e.atomic_number() == n; });
}

const element* find_element_if_slot_near(const slot_accessor& accessor,
                                         const values::Number& target) {
    const element* best = nullptr;
    std::optional<values::Number> best_distance;
    for (const element* e : state().table) {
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

const element* atomic_weight_element(const values::Number& target) {
    return find_element_if_slot_near(
        [](const element& e) -> std::optional<values::Number> { return e.atomic_weight(); },
        target);
}

const element* boiling_point_element(const values::Number& target) {
    return find_element_if_slot_near([](const element& e) { return e.boiling_point(); }, target);
}

const element* electronegativity_element(const values::Number& target) {
    return find_element_if_slot_near([](const element& e) { return e.electronegativity(); },
                                     target);
}

const element* get_element(const designator& d, get_element_options options) {
    const element* found = nullptr;
    if (const auto* record = std::get_if<const element*>(&d)) {
        found = *record;
    } else if (const auto* text = std::get_if<std::string>(&d)) {
        found = text_element(*text);
    } else if (const auto* word = std::get_if<name_word>(&d)) {
        found = text_element(word->text);
    } else {
        const values::Number& n = std::get<values::Number>(d);
        if (!n.is_integer()) {
            values::raise<values::type_error>(values::format(
                values::to_text,
                "get_element: ~S is none of element record, string, name word or integer", n));
        }
        found = atomic_number_element(n);
    }
    if (found == nullptr && options.error_p) not_found(d);
    return found;
}

}  // namespace alembra::elements
