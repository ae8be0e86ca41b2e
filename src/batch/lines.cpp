// Answering lines in alembra-batch, on one thread or several.
#include "batch/lines.hpp"

#include <unistd.h>

#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "batch/parallel.hpp"
#include "io/descriptor.hpp"
#include "io/line_reader.hpp"

namespace alembra::batch::lines {

namespace {

// A line longer than this is answered on the reading thread, once every line
// before it is written, rather than copied to a worker: its memory is then
// that of one thread.
constexpr std::size_t big_line = std::size_t{1} << 20;

constexpr std::uint8_t unheld = 1;  // the line could not be held

}  // namespace

int exit_status(const output::sink& out, bool every_line_answered) {
    if (out.failed() && out.failure() != EPIPE) return some_unanswered;
    return every_line_answered ? all_answered : some_unanswered;
}

bool answer_guarded(std::uint64_t number, std::string_view line, alembra::answerer& answers,
                    report::style how, std::string& out, std::string& err) {
    const std::size_t out_mark = out.size();
    const std::size_t err_mark = err.size();
    try {
        return report::answer_line(number, line, answers, how, out, err);
    } catch (const std::exception&) {  // memory ran out while the record was made
        out.resize(out_mark);
        err.resize(err_mark);
        return unanswerable_guarded(number, how, out, err);
    }
}

bool unanswerable_guarded(std::uint64_t number, report::style how, std::string& out,
                          std::string& err) {
    report::fixed_text record, diagnostic;
    report::unanswerable_line(number, how, record, diagnostic);
    const std::size_t out_mark = out.size();
    try {
        out.append(record.view());
        err.append(diagnostic.view());
    } catch (const std::exception&) {
        out.resize(out_mark);
    }
    return false;
}

void unreadable_input(std::string& err, int error) {
    err += "alembra-batch: cannot read standard input: ";
    err += std::strerror(error);
    err += '\n';
}

// An error or a hang-up is no wait either: the read returns at once.
void before_waiting(int fd, parallel::pool& workers, const std::function<void()>& flush) {
    if (io::input_within(fd, 0)) return;
    for (;;) {
        const bool all_written = workers.deliver_ready();
        flush();
        if (all_written) return;
        constexpr int a_while_ms = 1;  // then the batches done meanwhile are written
        if (io::input_within(fd, a_while_ms)) return;  // input, an end or an error: read
    }
}

int answer_input(report::style how, unsigned threads) {
    output::sink out(STDOUT_FILENO);
    output::sink err(STDERR_FILENO);
    // One answerer per worker, and one for the lines answered here.
    std::vector<alembra::answerer> answerers;
    answerers.reserve(threads + 1);
    for (unsigned i = 0; i <= threads; ++i)
        answerers.emplace_back(alembra::reading_options{how.notation});
    bool every_line_answered = true;

    auto flush = [&] {  // standard output first, as one thread writes them
        out.flush();
        err.flush();
    };
    auto work = [&](unsigned thread, parallel::batch& b) {
        std::uint64_t number = b.first;
        for (const parallel::batch::entry& e : b.entries) {
            const bool ok = e.flags == unheld ? unanswerable_guarded(number, how, b.out, b.err)
                                              : answer_guarded(number, b.text(e), answerers[thread],
                                                               how, b.out, b.err);
            if (!ok) ++b.unanswered;
            ++number;
        }
    };
    auto deliver = [&](parallel::batch& b) {
        if (b.unanswered > 0) every_line_answered = false;
        out.buffer().append(b.out);
        err.buffer().append(b.err);
        if (out.full() || err.full()) flush();
    };
    parallel::pool workers(threads, work, deliver);

    io::line_reader input(STDIN_FILENO, [&] { before_waiting(STDIN_FILENO, workers, flush); });
    // Answers a line here, after every line before it.
    report::style here = how;
    here.stream = &out;  // a long record goes out as it is made
    auto answer_here = [&](std::uint64_t number, std::string_view text, bool held) {
        workers.finish();
        const bool ok = held ? answer_guarded(number, text, answerers[threads], here, out.buffer(),
                                              err.buffer())
                             : unanswerable_guarded(number, how, out.buffer(), err.buffer());
        if (!ok) every_line_answered = false;
        if (out.full() || err.full()) flush();
    };

    std::uint64_t count = 0;
    while (std::optional<io::input_line> l = input.read_line()) {
        if (out.failed()) break;  // no one reads what would be written
        ++count;
        if (l->text.size() > big_line) {
            answer_here(count, l->text, true);
            continue;
        }
        parallel::batch& b = workers.filling();
        if (b.empty()) b.first = count;
        try {
            b.add(l->text, l->too_long ? unheld : 0);
        } catch (const std::bad_alloc&) {  // no room for a copy: answered where it is
            answer_here(count, l->text, !l->too_long);
            continue;
        }
        if (b.full()) workers.submit();
    }
    workers.finish();
    if (input.error() != 0) {
        every_line_answered = false;
        unreadable_input(err.buffer(), input.error());
    }
    flush();
    return exit_status(out, every_line_answered);
}

}  // namespace alembra::batch::lines
