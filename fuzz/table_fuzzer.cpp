// Fuzzes the tables of alembra-batch: any bytes, read as CSV or TSV (the
// first byte chooses) through the line reader, give records whose fields read
// alike one at a time and all at once, a row written back reads as the
// record's fields with the appended values after them, every row that is
// answered ends in one line break, and the records read as runs of whole
// lines (as alembra-batch hands them to its threads) are the same records.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/columns.hpp"
#include "batch/table.hpp"
#include "io/line_reader.hpp"
#include "io/lines.hpp"

namespace {

using namespace alembra::batch;

void require(bool condition) {
    if (!condition) std::abort();
}

// The values of a TSV field as written: the escapes undone.
std::string tsv_unescaped(std::string_view text) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            s += text[i];
            continue;
        }
        const char c = text[++i];
        s += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const columns::format how = (data[0] & 1) != 0 ? columns::format::csv : columns::format::tsv;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const int fd = memfd_create("table", 0);
    require(fd >= 0);
    require(write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    require(lseek(fd, 0, SEEK_SET) == 0);
    struct read_record {
        std::string text;
        bool too_long;
        bool unclosed_quote;
        bool operator==(const read_record&) const = default;
    };
    std::vector<read_record> read_alone;
    {
        alembra::io::line_reader lines(fd, {});
        columns::record_reader records([&lines] { return lines.read_line(); }, how);
        std::string scratch;
        std::string out;
        // Values that need quoting or escaping, written after every record.
        const columns::answer_columns appended{"1.5", "Ca (O H)2", "say, \"x\"",
                                               "tab\there\nand\\"};
        const std::vector<std::string> appended_values = {"1.5", "Ca (O H)2", "say, \"x\"",
                                                          "tab\there\nand\\"};
        while (std::optional<columns::record> r = records.next()) {
            read_alone.push_back({std::string(r->text), r->too_long, r->unclosed_quote});
            if (r->too_long) continue;
            const std::vector<std::string> all = columns::fields(r->text, how);
            require(all.size() == columns::field_count(r->text, how));
            for (std::size_t i = 0; i < all.size(); ++i) {
                require(columns::field_at(r->text, how, i, scratch) == all[i]);
            }
            require(!columns::field_at(r->text, how, all.size(), scratch));

            // Written back, the row reads as its fields and the appended values
            // (but where a quote was left open: the values are then in it).
            out.clear();
            columns::append_row(out, r->text, how, appended);
            require(out.ends_with('\n'));
            if (!r->unclosed_quote && !columns::ends_inside_quotes(r->text, false)) {
                std::vector<std::string> again =
                    columns::fields(std::string_view(out).substr(0, out.size() - 1), how);
                require(again.size() == all.size() + appended_values.size());
                for (std::size_t i = 0; i < all.size(); ++i) require(again[i] == all[i]);
                for (std::size_t i = 0; i < appended_values.size(); ++i) {
                    const std::string& got = again[all.size() + i];
                    require((how == columns::format::csv ? got : tsv_unescaped(got)) ==
                            appended_values[i]);
                }
            }

            out.clear();
            for (alembra::notation n : {alembra::notation::console, alembra::notation::usual}) {
                out.clear();
                table::answer_row(r->text, r->unclosed_quote ? table::row_unclosed_quote : 0, how,
                                  n, 0, all.size() + 1, scratch, out);
                require(out.ends_with('\n'));
            }
        }
    }
    // Read again, as runs where it can be: a short longest, so that lines
    // longer than it are read one at a time too.
    require(lseek(fd, 0, SEEK_SET) == 0);
    {
        alembra::io::line_reader lines(fd, {});
        columns::row_reader rows(lines, how, 64, {});
        std::vector<read_record> read_in_runs;
        while (std::optional<columns::row_reader::rows> r = rows.next()) {
            if (r->one) {
                read_in_runs.push_back(
                    {std::string(r->one->text), r->one->too_long, r->one->unclosed_quote});
                continue;
            }
            require(!r->run.empty() && r->run.back() == '\n');
            std::string_view run = r->run;
            while (std::optional<std::string_view> line = alembra::io::next_line(run)) {
                require(how == columns::format::tsv || line->find('"') == std::string_view::npos);
                read_in_runs.push_back({std::string(*line), false, false});
            }
        }
        require(read_in_runs == read_alone);
    }
    close(fd);
    return 0;
}
