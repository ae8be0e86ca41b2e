// Tests of the tables of alembra-batch: CSV and TSV records over lines,
// fields with their quotes undone, rows written back with quoting, the choice
// of a column; the pool that works batches on threads and delivers them in
// order, and the runs of lines that batches take whole.
#include "batch/columns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/lines.hpp"
#include "batch/parallel.hpp"

namespace {

using namespace alembra::batch;
using columns::format;

TEST(Columns, EndsInsideQuotes) {
    struct row {
        std::string_view text;
        bool inside;  // at the start
        bool expected;
    };
    const row rows[] = {
        {"a,b,c", false, false},
        {"a,\"b,c", false, true},
        {"a,\"b\",c", false, false},
        {"\"say \"\"hi\"\"\"", false, false},
        {"\"a \"\"", false, true},  // "" is a quote: the field goes on
        {"a\"b,c", false, false},   // a quote inside an unquoted field is a byte like another
        {"a,b\"", false, false},
        {"still inside", true, true},
        {"closes\",next", true, false},
        {"\"\"", true, true},  // a quote, inside the field
        {"", true, true},
        {"", false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(columns::ends_inside_quotes(r.text, r.inside), r.expected);
    }
}

TEST(Columns, FieldsAsRead) {
    struct row {
        format how;
        std::string_view text;
        std::vector<std::string> expected;
    };
    const row rows[] = {
        {format::csv, "1,H2 O,water", {"1", "H2 O", "water"}},
        {format::csv, "", {""}},
        {format::csv, ",,", {"", "", ""}},
        {format::csv, "\"C6 H12 O6\",\"glu,cose\"", {"C6 H12 O6", "glu,cose"}},
        {format::csv, "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {format::csv, "\"\"\"\"", {"\""}},
        {format::csv, "\"\"", {""}},
        {format::csv, "\"two\nlines\",x", {"two\nlines", "x"}},
        {format::csv, "\"a\"b,c", {"ab", "c"}},  // text after the closing quote is kept
        {format::csv, "\"a\"\"b\"c,d", {"a\"bc", "d"}},
        {format::csv, "x,\"not closed, at all", {"x", "not closed, at all"}},
        {format::csv, "a\"b,c", {"a\"b", "c"}},
        {format::csv, std::string_view("N\0a,Cl", 6), {std::string("N\0a", 3), "Cl"}},
        {format::tsv, "1\tH2 O\twater", {"1", "H2 O", "water"}},
        {format::tsv, "\"q\"\t,", {"\"q\"", ","}},  // no quoting in TSV
        {format::tsv, "\t", {"", ""}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(columns::fields(r.text, r.how), r.expected);
        EXPECT_EQ(columns::field_count(r.text, r.how), r.expected.size());
        for (std::size_t most : {std::size_t{1}, std::size_t{2}}) {
            EXPECT_EQ(columns::field_count(r.text, r.how, most), std::min(most, r.expected.size()));
        }
        std::string scratch;
        for (std::size_t i = 0; i < r.expected.size(); ++i) {
            EXPECT_EQ(columns::field_at(r.text, r.how, i, scratch), r.expected[i]);
        }
        EXPECT_FALSE(columns::field_at(r.text, r.how, r.expected.size(), scratch));
    }
}

// The records read from the given lines, in a compact dump: each in
// brackets, "<too long>" for a line that could not be held.
std::string records_of(const std::vector<std::string>& lines, format how,
                       std::string* bom = nullptr) {
    std::size_t next = 0;
    columns::record_reader reader(
        [&]() -> std::optional<alembra::io::input_line> {
            if (next == lines.size()) return std::nullopt;
            const std::string& l = lines[next++];
            if (l == "<too long>") return alembra::io::input_line{{}, true};
            return alembra::io::input_line{l};
        },
        how);
    std::string d;
    while (std::optional<columns::record> r = reader.next()) {
        d += '[';
        d += r->too_long ? "<too long>" : std::string(r->text);
        if (r->unclosed_quote) d += " <unclosed>";
        d += ']';
    }
    if (bom != nullptr) *bom = reader.bom();
    return d;
}

TEST(Columns, RecordsOverLines) {
    struct row {
        std::vector<std::string> lines;
        std::string_view expected;
    };
    const row rows[] = {
        {{"a,b", "c,d"}, "[a,b][c,d]"},
        {{"1,\"two", "lines\",x", "2,y"}, "[1,\"two\nlines\",x][2,y]"},
        {{"1,\"three", "", "lines\"", "2"}, "[1,\"three\n\nlines\"][2]"},
        // A quote that never closes: its line alone, and the lines after it
        // read again as records ("" in them is a quote of the field that
        // stayed open, and opens and closes an empty field when read again).
        {{"1,\"open", "2,ok", "3,ok"}, "[1,\"open <unclosed>][2,ok][3,ok]"},
        {{"1,\"open", "2,\"\"x", "3,y"}, "[1,\"open <unclosed>][2,\"\"x][3,y]"},
        // The quote of the second line closes the field that the first opened.
        {{"1,\"open", "2,\"also open", "3"}, "[1,\"open\n2,\"also open][3]"},
        {{"\"open"}, "[\"open <unclosed>]"},
        {{"a", "<too long>", "b"}, "[a][<too long>][b]"},
        {{"1,\"x", "<too long>", "2"}, "[<too long>][2]"},  // a field with a line too long
        {{}, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.expected);
        EXPECT_EQ(records_of(r.lines, format::csv), r.expected);
    }
    // In TSV a quote is a byte like another.
    EXPECT_EQ(records_of({"1\t\"open", "2"}, format::tsv), "[1\t\"open][2]");
}

TEST(Columns, ByteOrderMarkIsKeptApart) {
    std::string bom;
    EXPECT_EQ(records_of({"\xef\xbb\xbf"
                          "formula",
                          "\xef\xbb\xbf"
                          "x"},
                         format::csv, &bom),
              "[formula][\xef\xbb\xbf"
              "x]");  // only at the very start
    EXPECT_EQ(bom, "\xef\xbb\xbf");
    records_of({"formula"}, format::tsv, &bom);
    EXPECT_EQ(bom, "");
}

TEST(Columns, RowsAreWrittenWithTheirOwnBytesAndQuotedValues) {
    const columns::answer_columns a{"18.01528", "H2 O", "water", ""};
    std::string out;
    columns::append_row(out, "1,\"H2 O\"", format::csv, a);
    EXPECT_EQ(out, "1,\"H2 O\",18.01528,H2 O,water,\n");

    const columns::answer_columns hard{"", "", "a, \"b\"", "line\nbreak\\\tand\rCR"};
    out.clear();
    columns::append_row(out, "x", format::csv, hard);
    EXPECT_EQ(out, "x,,,\"a, \"\"b\"\"\",\"line\nbreak\\\tand\rCR\"\n");
    out.clear();
    columns::append_row(out, "x", format::tsv, hard);
    EXPECT_EQ(out, "x\t\t\ta, \"b\"\tline\\nbreak\\\\\\tand\\rCR\n");

    out.clear();
    columns::append_empty_fields(out, format::csv, 1, 3);
    columns::append_empty_fields(out, format::tsv, 2, 3);
    columns::append_empty_fields(out, format::csv, 4, 3);
    EXPECT_EQ(out, ",,\t");
}

TEST(Columns, ChooseColumn) {
    const std::vector<std::string> header = {"id", "formula", "name", "7"};
    struct row {
        std::string_view name;
        const std::vector<std::string>* header;
        std::optional<std::size_t> index;
    };
    const row accepted[] = {
        {"", &header, 1},  {"formula", &header, 1}, {"name", &header, 2}, {"1", &header, 0},
        {"4", &header, 3}, {"", nullptr, 0},        {"12", nullptr, 11},
    };
    for (const row& r : accepted) {
        SCOPED_TRACE(r.name);
        columns::chosen_column c = columns::choose_column(r.name, r.header);
        EXPECT_EQ(c.index, r.index) << c.error;
    }
    const std::vector<std::string> no_formula = {"id", "smiles"};
    const row rejected[] = {
        {"Formula", &header, {}},  // names match exactly
        {"5", &header, {}},       {"0", &header, {}},       {"0", nullptr, {}},
        {"-1", &header, {}},      {"formula", nullptr, {}}, {"", &no_formula, {}},
    };
    for (const row& r : rejected) {
        SCOPED_TRACE(r.name);
        columns::chosen_column c = columns::choose_column(r.name, r.header);
        EXPECT_FALSE(c.index);
        EXPECT_FALSE(c.error.empty());
    }
}

// Batches worked on many threads, each after a wait of its own length, come
// back in the order they went out, each worked once, on a thread in range.
TEST(Pool, DeliversInOrder) {
    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        std::atomic<bool> thread_out_of_range = false;
        std::vector<std::uint64_t> delivered;
        {
            parallel::pool p(
                threads,
                [&](unsigned thread, parallel::batch& b) {
                    if (thread >= threads) thread_out_of_range = true;
                    std::this_thread::sleep_for(std::chrono::microseconds((b.first * 7919) % 300));
                    for (const parallel::batch::entry& e : b.entries) b.out += b.text(e);
                },
                [&](parallel::batch& b) {
                    delivered.push_back(b.first);
                    EXPECT_EQ(b.out, std::to_string(b.first) + "a" + std::to_string(b.first) + "b");
                });
            for (std::uint64_t i = 1; i <= 200; ++i) {
                p.filling().first = i;
                p.filling().add(std::to_string(i) + "a");
                p.filling().add(std::to_string(i) + "b");
                p.submit();
                if (i == 100) p.finish();  // a wait half-way, as for input that pauses
            }
            p.finish();
        }
        EXPECT_FALSE(thread_out_of_range);
        ASSERT_EQ(delivered.size(), 200u);
        for (std::uint64_t i = 0; i < 200; ++i) EXPECT_EQ(delivered[i], i + 1);
    }
}

// Line feeds are counted sixteen bytes at a time, in lanes that are summed
// every 255 rounds: texts around those sizes, and of feeds alone.
TEST(Lines, CountFeeds) {
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 4079u, 4080u, 4081u, 4096u, 100003u}) {
        SCOPED_TRACE(size);
        const std::string feeds(size, '\n');
        EXPECT_EQ(lines::count_feeds(feeds), size);
        std::string mixed(size, 'x');
        for (std::size_t i = 0; i < size; i += 1 + i % 7) mixed[i] = '\n';
        EXPECT_EQ(lines::count_feeds(mixed),
                  static_cast<std::uint64_t>(std::count(mixed.begin(), mixed.end(), '\n')));
    }
}

// A run of lines is cut into batches at line feeds only; each batch's texts
// shrink when its records come out much larger than them, so that the
// batches out at once hold little, and a line longer than that goes whole.
TEST(Pool, RunsOfLinesAreCutAtLineFeeds) {
    std::string run;
    for (int i = 0; i < 20000; ++i) run += "line " + std::to_string(i) + "\n";
    run += std::string(100000, 'x') + "\n" + run;
    std::string delivered;
    std::size_t largest_after_first = 0;
    int batches = 0;
    {
        parallel::pool p(
            4,
            [](unsigned, parallel::batch& b) {
                ASSERT_TRUE(b.lines);
                for (int i = 0; i < 64; ++i) b.out += b.bytes;
            },
            [&](parallel::batch& b) {
                ASSERT_FALSE(b.bytes.empty());
                EXPECT_EQ(b.bytes.back(), '\n');
                delivered += b.bytes;
                if (++batches > 1 && b.bytes.size() < 100000) {
                    largest_after_first = std::max(largest_after_first, b.out.size());
                }
            });
        std::string_view rest = run;
        while (!rest.empty()) {
            p.filling().add_some_lines(rest);
            if (p.filling().full()) p.submit();
        }
        p.finish();
    }
    EXPECT_EQ(delivered, run);
    EXPECT_LE(largest_after_first, std::size_t{1} << 20);
}

}  // namespace
