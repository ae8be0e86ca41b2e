// Micro-benchmarks of the functions every answered line goes through: number
// printing and reading, formula parsing and weight, and query evaluation of
// each kind of line.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "compounds/compound_names.hpp"
#include "compounds/compounds.hpp"
#include "numbers/number.hpp"
#include "query/query_evaluation.hpp"

namespace alembra {

namespace {

// One row serves two benchmarks: name ends the benchmark's name, and text is both what
// read_number_bench parses and the source of the value print_number_bench prints.
struct number_case {
    const char* name;
    const char* text;  // the printed form, read back by read_number
};

// One of each kind, as they appear in answers.
constexpr number_case number_cases[] = {
    {"integer", "123456789"},
    {"ratio", "3/250"},
    {"single", "0.005952735"},
    {"double", "101.38830422897584d0"},
};

void print_number_bench(benchmark::State& state, const values::Number& n) {
    // One string serves all iterations: clear() keeps its capacity, so once it has grown the loop
    // times formatting and not allocation.
    std::string out;
    for (auto _ : state) {
        out.clear();
        values::print_number(out, n);
        benchmark::DoNotOptimize(out.data());
    }
}

void read_number_bench(benchmark::State& state, std::string_view text) {
    // DoNotOptimize counts as a use of the result; without it the compiler could drop a call whose
    // value nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(values::read_number(text));
}

void parse_compound_bench(benchmark::State& state, std::string_view text) {
    for (auto _ : state) benchmark::DoNotOptimize(compounds::parse_compound(text));
}

void formula_weight_bench(benchmark::State& state, std::string_view text) {
    // Parsed once, ahead of the timed loop, so that only the weighing is measured.
    const compounds::compound c = compounds::parse_compound(text);
    for (auto _ : state) benchmark::DoNotOptimize(compounds::formula_weight(c));
}

// The compound is a temporary here, so building and destroying it is timed in each iteration along
// with the weighing.
void parse_and_weigh_bench(benchmark::State& state, std::string_view text) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(compounds::formula_weight(compounds::parse_compound(text)));
    }
}

void parse_query_bench(benchmark::State& state, std::string_view line) {
    for (auto _ : state) benchmark::DoNotOptimize(query_evaluation::parse_query(line));
}

// Each text is both input and the tail of a benchmark name, as in "parse_compound/H2 O"; the last
// one has a group inside a group.
constexpr const char* formulas[] = {"H2 O", "C6 H12 O6", "Ca (O H)2", "Mg3 (P O4)2",
                                    "((C H3)2 O)2"};

struct query_case {
    const char* name;
    const char* line;
};

// Each kind of query line, and the lines that get no answer.
constexpr query_case query_cases[] = {
    {"element_symbol", "Kr"},
    {"element_name", "krypton"},
    {"element_number", "36"},
    {"compound", "C6 H12 O6"},
    {"compound_group", "Ca (O H)2"},
    {"amount_integer", "12 mg H2"},
    {"amount_ratio", "3/4 kmol H2 O"},
    {"amount_float", "1.5 L O2"},
    {"bad_word", "NaCl"},
    {"bad_prefix", "5 xg H2"},
    {"bad_unknown_element", "12 g Xx"},
};

// Only registers; the timing happens later, in RunSpecifiedBenchmarks. The string views handed
// over point into string literals, so they are still valid by then.
void register_benchmarks() {
    for (const number_case& c : number_cases) {
        // The result is dereferenced unchecked, so the text of a new row in number_cases must be
        // one that read_number accepts.
        const values::Number n = *values::read_number(c.text);
        // The library keeps its own copies of the name and of n, both of which are gone before the
        // benchmark runs.
        benchmark::RegisterBenchmark((std::string("print_number/") + c.name).c_str(),
                                     print_number_bench, n);
    }
    for (const number_case& c : number_cases) {
        benchmark::RegisterBenchmark((std::string("read_number/") + c.name).c_str(),
                                     read_number_bench, std::string_view(c.text));
    }
    for (const char* f : formulas) {
        benchmark::RegisterBenchmark((std::string("parse_compound/") + f).c_str(),
                                     parse_compound_bench, std::string_view(f));
        benchmark::RegisterBenchmark((std::string("formula_weight/") + f).c_str(),
                                     formula_weight_bench, std::string_view(f));
        benchmark::RegisterBenchmark((std::string("parse_compound+formula_weight/") + f).c_str(),
                                     parse_and_weigh_bench, std::string_view(f));
    }
    for (const query_case& c : query_cases) {
        benchmark::RegisterBenchmark((std::string("parse_query/") + c.name).c_str(),
                                     parse_query_bench, std::string_view(c.line));
    }
}

}  // namespace

}  // namespace alembra

int main(int argc, char** argv) {
    alembra::register_benchmarks();
    // Initialize takes the flags it knows out of argv, so whatever is left after the program name
    // is a mistake and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
