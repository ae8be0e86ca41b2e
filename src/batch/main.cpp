// alembra-batch: answers lines given as arguments or on standard input with
// no welcome line and no prompts, as plain text or JSON Lines, and solves gas
// laws given on the command line; the exit status says whether every line
// was answered.
#include <sys/stat.h>
#include <unistd.h>

#include <alembra/alembra.hpp>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "batch/columns.hpp"
#include "batch/lines.hpp"
#include "batch/options.hpp"
#include "batch/output.hpp"
#include "batch/parallel.hpp"
#include "batch/report.hpp"
#include "batch/table.hpp"
#include "io/line_reader.hpp"

namespace alembra::batch {

namespace {

using lines::all_answered;
using lines::some_unanswered;
using lines::usage_error;

// Answers the lines one at a time, as they come, and writes each record as
// soon as it is made; stops early only when standard output can take no more.
class driver {
   public:
    explicit driver(report::style how)
        : how_(how),
          out_(STDOUT_FILENO),
          err_(STDERR_FILENO),
          answers_({.notation = how.notation}) {
        how_.stream = &out_;  // a long record goes out as it is made
    }

    // False once standard output has failed: nothing after it would be seen.
    bool answer(std::string_view line) {
        ++count_;
        if (!lines::answer_guarded(count_, line, answers_, how_, out_.buffer(), err_.buffer())) {
            all_answered_ = false;
        }
        written();
        return !out_.failed();
    }

    // A line too long to be held in the memory there is.
    void unheld() {
        ++count_;
        record_unanswerable();
    }

    void solve(const options::command_line& c) {
        try {
            if (!report::solve_law(c, how_, out_.buffer(), err_.buffer())) all_answered_ = false;
        } catch (const std::exception&) {
            all_answered_ = false;
        }
    }

    // Standard input could not be read: said whatever the options, since
    // lines may have been lost.
    void unreadable_input(int error) {
        all_answered_ = false;
        try {
            lines::unreadable_input(err_.buffer(), error);
        } catch (const std::exception&) {
            flush();
            err_.write_unbuffered("alembra-batch: cannot read standard input\n");
        }
    }

    // Standard output first: a diagnostic never comes before the answer it
    // is about.
    void flush() {
        out_.flush();
        err_.flush();
    }

    // A closed pipe means that the reader has what it wanted: the status is
    // that of the lines answered until then. Any other failure to write lost
    // answers that were made.
    int status() const { return lines::exit_status(out_, all_answered_); }

   private:
    // The record of the count_-th line, which could not be held or answered:
    // written even when there is no memory to buffer it.
    void record_unanswerable() {
        all_answered_ = false;
        report::fixed_text out, err;
        report::unanswerable_line(count_, how_, out, err);
        put(out_, out.view());
        put(err_, err.view());
        written();
    }

    // Adds the text to the sink's buffer or, when that cannot grow, writes
    // out what both hold and then the text.
    void put(output::sink& s, std::string_view text) {
        try {
            s.buffer().append(text);
        } catch (const std::exception&) {
            flush();
            s.write_unbuffered(text);
        }
    }

    // Both written out once either holds a good deal, in the order of flush.
    void written() {
        if (out_.full() || err_.full()) flush();
    }

    report::style how_;
    output::sink out_;
    output::sink err_;
    alembra::answerer answers_;
    std::uint64_t count_ = 0;
    bool all_answered_ = true;
};

// Writes the text to the descriptor. False when it could not be written
// whole, for any other reason than a reader that has gone away.
bool write_all(int fd, std::string_view text) {
    output::sink s(fd);
    s.write_unbuffered(text);
    return !s.failed() || s.failure() == EPIPE;
}

// Whether the descriptor writes to the regular file that standard input
// reads: each answer would come back as more input, without end.
bool writes_to_input(int fd) {
    struct stat in, out;
    return ::fstat(STDIN_FILENO, &in) == 0 && ::fstat(fd, &out) == 0 && S_ISREG(in.st_mode) &&
           in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

int run(const options::command_line& c) {
    const bool reads_input = c.table != options::command_line::table_format::none ||
                             (c.what == options::action::answer_lines && c.lines.empty());
    if (reads_input && (writes_to_input(STDOUT_FILENO) || writes_to_input(STDERR_FILENO))) {
        write_all(STDERR_FILENO,
                  "alembra-batch: standard input is the file that the output goes to\n");
        return usage_error;
    }
    const unsigned threads = c.threads > 0 ? c.threads : parallel::available_threads();
    if (c.table != options::command_line::table_format::none) {
        return table::run({.how = c.table == options::command_line::table_format::csv
                                      ? columns::format::csv
                                      : columns::format::tsv,
                           .column = c.column,
                           .header = c.header,
                           .quiet = c.quiet,
                           .threads = threads,
                           .notation = c.notation});
    }
    if (c.what == options::action::answer_lines && c.lines.empty() && threads > 1) {
        return lines::answer_input({.json = c.json, .quiet = c.quiet, .notation = c.notation},
                                   threads);
    }
    driver d({.json = c.json, .quiet = c.quiet, .notation = c.notation});
    if (c.what == options::action::solve_law) {
        d.solve(c);
    } else if (!c.lines.empty()) {
        for (std::string_view line : c.lines) {
            if (!d.answer(line)) break;
        }
    } else {
        io::line_reader input(STDIN_FILENO, [&d] { d.flush(); });
        while (std::optional<io::input_line> l = input.read_line()) {
            if (l->too_long) {
                d.unheld();
            } else if (!d.answer(l->text)) {
                break;
            }
        }
        if (input.error() != 0) d.unreadable_input(input.error());
    }
    d.flush();
    return d.status();
}

}  // namespace

}  // namespace alembra::batch

namespace alembra::batch {
namespace {

// Says how many records memory ran out for before even their place could be
// written, from a buffer of its own, since memory has run out.
int with_lost_records(int status) {
    const std::uint64_t lost = lines::lost_records();
    if (lost == 0) return status;
    char text[96];
    const std::string_view head = "alembra-batch: memory ran out; ";
    std::memcpy(text, head.data(), head.size());
    char* end = std::to_chars(text + head.size(), text + sizeof text, lost).ptr;
    const std::string_view tail = lost == 1 ? " record is missing\n" : " records are missing\n";
    std::memcpy(end, tail.data(), tail.size());
    write_all(STDERR_FILENO,
              std::string_view(text, static_cast<std::size_t>(end - text) + tail.size()));
    return some_unanswered;
}

}  // namespace
}  // namespace alembra::batch

int main(int argc, char** argv) {
    using namespace alembra::batch;
    // A reader that closes our output early must not kill us with a signal:
    // the write fails instead, and the program ends quietly.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const std::vector<std::string_view> args(argv + 1, argv + argc);
        options::parsed p = options::parse(args);
        if (!p.ok) {
            write_all(STDERR_FILENO, "alembra-batch: " + report::escaped(p.error) +
                                         "\nTry \"alembra-batch --help\" for more.\n");
            return usage_error;
        }
        switch (p.ok->what) {
            case options::action::show_help:
                return write_all(STDOUT_FILENO, options::help_text()) ? all_answered
                                                                      : some_unanswered;
            case options::action::show_version:
                return write_all(STDOUT_FILENO,
                                 "alembra-batch " + std::string(alembra::version()) + "\n")
                           ? all_answered
                           : some_unanswered;
            case options::action::answer_lines:
            case options::action::solve_law:
                return with_lost_records(run(*p.ok));
        }
    } catch (const std::exception&) {
        // Memory ran out before any line was answered; this needs none.
        write_all(STDERR_FILENO, "alembra-batch: memory ran out\n");
    }
    return some_unanswered;
}
