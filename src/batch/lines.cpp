// Answering lines in alembra-batch, on one thread or several.
#include "batch/lines.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

std::atomic<std::uint64_t> lost{0};

}  // namespace

void lose_record() { lost.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t lost_records() { return lost.load(std::memory_order_relaxed); }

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
    } catch (const std::exception&) {
        out.resize(out_mark);
        lose_record();
        return false;
    }
    try {
        err.append(diagnostic.view());
    } catch (const std::exception&) {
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

std::uint64_t count_feeds(std::string_view text) {
    std::uint64_t n = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: each byte lane counts the feeds it met, for up
    // to 255 rounds, before the lanes are summed.
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (text.size() - i >= 16) {
        const std::size_t rounds = std::min<std::size_t>((text.size() - i) / 16, 255);
        __m128i lanes = zero;
        for (std::size_t r = 0; r < rounds; ++r, i += 16) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, feed));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);  // two sums of eight lanes each
        n += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    n += static_cast<std::uint64_t>(
        std::count(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), '\n'));
    return n;
}

void deliver_records(output::sink& out, output::sink& err, const parallel::batch& b) {
    // A batch's records come whole: written as they are rather than copied
    // into the buffer first, unless they are few. Its diagnostics follow
    // them then, as they do a full buffer's.
    err.buffer().append(b.err);
    if (b.out.size() >= std::size_t{1} << 14) {
        out.write_unbuffered(b.out);
        err.flush();
        return;
    }
    out.buffer().append(b.out);
    if (out.full() || err.full()) {
        out.flush();
        err.flush();
    }
}

int answer_input(report::style how, unsigned threads) {
    output::sink out(STDOUT_FILENO);
    output::sink err(STDERR_FILENO);
    // One answerer per worker, made on its thread (and so in its memory), and
    // one for the lines answered here; each on cache lines of its own.
    struct alignas(64) worker_state {
        std::optional<alembra::answerer> answers;
    };
    std::vector<worker_state> state(threads + 1);
    auto answerer_of = [&](unsigned thread) -> alembra::answerer& {
        std::optional<alembra::answerer>& a = state[thread].answers;
        if (!a) a.emplace(alembra::reading_options{how.notation});
        return *a;
    };
    bool every_line_answered = true;

    auto flush = [&] {  // standard output first, as one thread writes them
        out.flush();
        err.flush();
    };
    auto work = [&](unsigned thread, parallel::batch& b) {
        alembra::answerer& answers = answerer_of(thread);
        std::uint64_t number = b.first;
        if (b.lines) {
            for_each_line(b.bytes, [&](std::string_view line) {
                if (!answer_guarded(number, line, answers, how, b.out, b.err)) ++b.unanswered;
                ++number;
            });
            return;
        }
        for (const parallel::batch::entry& e : b.entries) {
            const bool ok = e.flags == unheld
                                ? unanswerable_guarded(number, how, b.out, b.err)
                                : answer_guarded(number, b.text(e), answers, how, b.out, b.err);
            if (!ok) ++b.unanswered;
            ++number;
        }
    };
    auto deliver = [&](parallel::batch& b) {
        if (b.unanswered > 0) every_line_answered = false;
        deliver_records(out, err, b);
    };
    parallel::pool workers(threads, work, deliver);

    io::line_reader input(STDIN_FILENO, [&] { before_waiting(STDIN_FILENO, workers, flush); });
    // Answers a line here, after every line before it.
    report::style here = how;
    here.stream = &out;  // a long record goes out as it is made
    auto answer_here = [&](std::uint64_t number, std::string_view text, bool held) {
        workers.finish();
        const bool ok = held ? answer_guarded(number, text, answerer_of(threads), here,
                                              out.buffer(), err.buffer())
                             : unanswerable_guarded(number, how, out.buffer(), err.buffer());
        if (!ok) every_line_answered = false;
        if (out.full() || err.full()) flush();
    };
    // The batch that texts of the kind asked for go to: one of the other
    // kind is handed out first.
    auto filling = [&](bool lines) -> parallel::batch& {
        if (!workers.filling().empty() && workers.filling().lines != lines) workers.submit();
        return workers.filling();
    };

    std::uint64_t count = 0;
    // A line on its own: copied to a batch of entries, or answered here when
    // it is long or there is no room for a copy.
    auto one_line = [&](std::string_view text, bool too_long) {
        ++count;
        if (text.size() > big_line) {
            answer_here(count, text, true);
            return;
        }
        parallel::batch& b = filling(false);
        if (b.empty()) b.first = count;
        try {
            b.add(text, too_long ? unheld : 0);
        } catch (const std::bad_alloc&) {  // no room for a copy: answered where it is
            answer_here(count, text, !too_long);
            return;
        }
        if (b.full()) workers.submit();
    };
    for (;;) {
        if (out.failed()) break;  // no one reads what would be written
        // Most lines come as runs of whole lines, copied in one piece.
        if (std::optional<std::string_view> run = input.read_lines(big_line)) {
            // A run that may hold a long line (read with the rest of one
            // longer than a read) goes line by line.
            if (run->size() > big_line) {
                for_each_line(*run, [&](std::string_view line) { one_line(line, false); });
                continue;
            }
            while (!run->empty()) {
                parallel::batch& b = filling(true);
                if (b.empty()) b.first = count + 1;
                try {
                    count += count_feeds(b.add_some_lines(*run));
                } catch (const std::bad_alloc&) {  // no room for a copy: line by line
                    for_each_line(*run, [&](std::string_view line) { one_line(line, false); });
                    break;
                }
                if (b.full()) workers.submit();
            }
            continue;
        }
        // A long line, or the last one. Every line before it is answered
        // first, so that the memory for holding a long line is not sought
        // while the workers' is in use.
        workers.finish();
        std::optional<io::input_line> l = input.read_line();
        if (!l) break;
        one_line(l->text, l->too_long);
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
