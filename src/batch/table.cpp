// Tables in alembra-batch.
#include "batch/table.hpp"

#include <unistd.h>

#include <alembra/alembra.hpp>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "batch/lines.hpp"
#include "batch/output.hpp"
#include "batch/parallel.hpp"
#include "batch/report.hpp"
#include "io/line_reader.hpp"

namespace alembra::batch::table {

namespace {

// A record longer than this is answered on the reading thread, once every
// row before it is written, rather than copied to a worker.
constexpr std::size_t big_record = std::size_t{1} << 20;

// The answer columns of a formula read in the notation given.
bool formula_columns(std::string_view field, alembra::notation notation, std::string& error,
                     columns::answer_columns& a, std::optional<alembra::formula>& kept) {
    alembra::result<alembra::formula> r =
        alembra::read_formula(field, {.notation = notation, .composition = false});
    if (!r) {
        error = r.error().message;
        a.error = error;
        return false;
    }
    kept = std::move(r).value();
    if (!kept->read_whole || kept->suggestion) {
        // What was read is not the field's formula: no weight is given for it.
        if (!kept->hint.empty()) {
            error = kept->hint;
        } else {
            error = "only " + report::shown(kept->normalized) + " was read";
            if (kept->suggestion) error += "; try " + report::shown(*kept->suggestion);
        }
        a.error = error;
        return false;
    }
    a.weight = kept->weight.text;
    a.formula = kept->normalized;
    if (kept->name) a.compound_name = *kept->name;
    return true;
}

bool answer_row_unguarded(std::string_view text, std::uint8_t flags, columns::format how,
                          alembra::notation notation, std::size_t column, std::size_t fields,
                          std::string& scratch, std::string& out) {
    columns::answer_columns a;
    std::string error;
    std::optional<alembra::formula> kept;
    bool ok = false;
    if ((flags & row_unheld) != 0) {
        a.error = "the row is too long for the memory there is";
        text = {};
    } else if ((flags & row_unclosed_quote) != 0) {
        a.error = "a quoted field is not closed";
    } else if (std::optional<std::string_view> field =
                   columns::field_at(text, how, column, scratch)) {
        ok = formula_columns(*field, notation, error, a, kept);
    } else {
        error = "the row has no column " + std::to_string(column + 1);
        a.error = error;
    }
    out.append(text);
    if (fields > 1) columns::append_empty_fields(out, how, columns::field_count(text, how), fields);
    columns::append_row(out, {}, how, a);
    return ok;
}

}  // namespace

bool answer_row(std::string_view text, std::uint8_t flags, columns::format how,
                alembra::notation notation, std::size_t column, std::size_t fields,
                std::string& scratch, std::string& out) {
    const std::size_t mark = out.size();
    try {
        return answer_row_unguarded(text, flags, how, notation, column, fields, scratch, out);
    } catch (const std::exception&) {  // memory ran out: the row, with that for its error
        out.resize(mark);
    }
    // The row's own bytes with that for its error, or, when even that cannot
    // be had, its place: empty fields.
    columns::answer_columns a;
    a.error = "memory ran out";
    try {
        columns::append_row(out, text, how, a);
        return false;
    } catch (const std::exception&) {
        out.resize(mark);
    }
    try {
        columns::append_empty_fields(out, how, 1, fields);
        columns::append_row(out, {}, how, a);
    } catch (const std::exception&) {
        out.resize(mark);
    }
    return false;
}

int run(const settings& s) {
    output::sink out(STDOUT_FILENO);
    output::sink err(STDERR_FILENO);
    auto usage_error = [&](const std::string& text) {
        err.write("alembra-batch: " + report::escaped(text) + "\n");
        err.flush();
        return lines::usage_error;
    };

    std::optional<std::size_t> column;
    if (!s.header) {
        columns::chosen_column c = columns::choose_column(s.column, nullptr);
        if (!c.index) return usage_error(c.error);
        column = c.index;
    }

    std::uint64_t rows = 0;
    std::uint64_t unread = 0;  // rows whose formula did not read whole
    auto flush = [&] {         // standard output first
        out.flush();
        err.flush();
    };
    auto written = [&] {
        if (out.full() || err.full()) flush();
    };

    // One scratch per worker, and one for the rows answered here.
    const unsigned threads = s.threads;
    std::vector<std::string> scratch(threads + 1);
    std::size_t fields = 0;  // of the header, for a row that could not be held
    auto work = [&](unsigned thread, parallel::batch& b) {
        for (const parallel::batch::entry& e : b.entries) {
            if (!answer_row(b.text(e), e.flags, s.how, s.notation, *column, fields, scratch[thread],
                            b.out)) {
                ++b.unanswered;
            }
        }
    };
    auto deliver = [&](parallel::batch& b) {
        unread += b.unanswered;
        out.buffer().append(b.out);
        written();
    };
    parallel::pool workers(threads, work, deliver);
    const bool one_thread = threads <= 1;

    io::line_reader input(STDIN_FILENO, [&] {
        if (one_thread) {
            flush();
        } else {
            lines::before_waiting(STDIN_FILENO, workers, flush);
        }
    });
    columns::record_reader records([&input] { return input.read_line(); }, s.how);

    std::optional<columns::record> r = records.next();
    if (r && s.header) {
        if (r->too_long) return usage_error("the header row is too long for the memory there is");
        const std::vector<std::string> names = columns::fields(r->text, s.how);
        columns::chosen_column c = columns::choose_column(s.column, &names);
        if (!c.index) return usage_error(c.error);
        column = c.index;
        fields = names.size();
        out.buffer().append(records.bom());
        columns::append_row(out.buffer(), r->text, s.how,
                            {columns::appended_names[0], columns::appended_names[1],
                             columns::appended_names[2], columns::appended_names[3]});
        r = records.next();
    } else if (r) {
        out.buffer().append(records.bom());
    }

    // Answers a row here, after every row before it.
    auto answer_here = [&](std::string_view text, std::uint8_t flags) {
        if (!one_thread) workers.finish();
        if (!answer_row(text, flags, s.how, s.notation, *column, fields, scratch[threads],
                        out.buffer())) {
            ++unread;
        }
        written();
    };
    for (; r; r = records.next()) {
        if (out.failed()) break;  // no one reads what would be written
        ++rows;
        const std::uint8_t flags =
            (r->too_long ? row_unheld : 0) | (r->unclosed_quote ? row_unclosed_quote : 0);
        if (one_thread || r->text.size() > big_record) {
            answer_here(r->text, flags);
            continue;
        }
        parallel::batch& b = workers.filling();
        try {
            b.add(r->text, flags);
        } catch (const std::bad_alloc&) {  // no room for a copy: answered where it is
            answer_here(r->text, flags);
            continue;
        }
        if (b.full()) workers.submit();
    }
    workers.finish();
    const bool input_failed = input.error() != 0;  // rows may have been lost
    if (input_failed) lines::unreadable_input(err.buffer(), input.error());
    if (!s.quiet && unread > 0 && !out.failed()) {
        err.buffer() += std::to_string(unread) + " of " + std::to_string(rows) +
                        (rows == 1 ? " row" : " rows") +
                        " did not read as a formula; the error column says why\n";
    }
    flush();
    return lines::exit_status(out, unread == 0 && !input_failed);
}

}  // namespace alembra::batch::table
