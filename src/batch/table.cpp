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
    if (fields > 1) {
        columns::append_empty_fields(out, how, columns::field_count(text, how, fields), fields);
    }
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

    // One scratch per worker, and one for the rows answered here, each on
    // cache lines of its own.
    struct alignas(64) worker_state {
        std::string scratch;
    };
    const unsigned threads = s.threads;
    std::vector<worker_state> state(threads + 1);
    std::size_t fields = 0;  // of the header, for a row that could not be held
    auto work = [&](unsigned thread, parallel::batch& b) {
        std::string& scratch = state[thread].scratch;
        if (b.lines) {
            lines::for_each_line(b.bytes, [&](std::string_view text) {
                if (!answer_row(text, 0, s.how, s.notation, *column, fields, scratch, b.out)) {
                    ++b.unanswered;
                }
                ++b.worked;
            });
            return;
        }
        for (const parallel::batch::entry& e : b.entries) {
            if (!answer_row(b.text(e), e.flags, s.how, s.notation, *column, fields, scratch,
                            b.out)) {
                ++b.unanswered;
            }
        }
        b.worked = b.entries.size();
    };
    auto deliver = [&](parallel::batch& b) {
        unread += b.unanswered;
        rows += b.worked;
        lines::deliver_records(out, err, b);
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
    // A long row, or the last one, is read once every row before it is
    // answered, so that the memory for holding a long row is not sought
    // while the workers' is in use.
    columns::row_reader records(input, s.how, big_record, [&] {
        if (!one_thread) workers.finish();
    });

    std::optional<columns::row_reader::rows> first = records.next();
    std::optional<columns::record> r = first ? std::move(first->one) : std::nullopt;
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
        r.reset();
    } else if (r) {
        out.buffer().append(records.bom());
    }

    // Answers a row here, after every row before it.
    auto answer_here = [&](std::string_view text, std::uint8_t flags) {
        if (!one_thread) workers.finish();
        if (!answer_row(text, flags, s.how, s.notation, *column, fields, state[threads].scratch,
                        out.buffer())) {
            ++unread;
        }
        ++rows;
        written();
    };
    // The batch that rows of the kind asked for go to: one of the other kind
    // is handed out first.
    auto filling = [&](bool lines) -> parallel::batch& {
        if (!workers.filling().empty() && workers.filling().lines != lines) workers.submit();
        return workers.filling();
    };
    // A record on its own: copied to a batch of entries, or answered here.
    auto one_record = [&](const columns::record& rec) {
        const std::uint8_t flags =
            (rec.too_long ? row_unheld : 0) | (rec.unclosed_quote ? row_unclosed_quote : 0);
        if (one_thread || rec.text.size() > big_record) {
            answer_here(rec.text, flags);
            return;
        }
        parallel::batch& b = filling(false);
        try {
            b.add(rec.text, flags);
        } catch (const std::bad_alloc&) {  // no room for a copy: answered where it is
            answer_here(rec.text, flags);
            return;
        }
        if (b.full()) workers.submit();
    };
    // Rows that are whole lines with no quote in them, as a run.
    auto whole_rows = [&](std::string_view run) {
        if (one_thread || run.size() > big_record) {
            lines::for_each_line(run, [&](std::string_view text) { one_record({text}); });
            return;
        }
        while (!run.empty()) {
            parallel::batch& b = filling(true);
            try {
                b.add_some_lines(run);
            } catch (const std::bad_alloc&) {  // no room for a copy: row by row
                lines::for_each_line(run, [&](std::string_view text) { one_record({text}); });
                return;
            }
            if (b.full()) workers.submit();
        }
    };

    if (r) one_record(*r);
    // (out.failed(): no one reads what would be written)
    while (first && !out.failed()) {
        std::optional<columns::row_reader::rows> next = records.next();
        if (!next) break;
        if (next->one) {
            one_record(*next->one);
        } else {
            whole_rows(next->run);
        }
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
