// Answering lines in alembra-batch: each line's record made whole or not at
// all, and the lines of standard input answered on several threads with
// their records written in input order.
#pragma once

#include <alembra/alembra.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "batch/output.hpp"
#include "batch/parallel.hpp"
#include "batch/report.hpp"
#include "io/lines.hpp"

namespace alembra::batch::lines {

inline constexpr int all_answered = 0;
inline constexpr int some_unanswered = 1;
inline constexpr int usage_error = 2;

// The exit status of a run: all_answered when every line was answered and
// standard output took every record, or its reader closed it (it has what it
// wanted then); some_unanswered otherwise.
int exit_status(const output::sink& out, bool every_line_answered);

// Answers the number-th line as report::answer_line does, appending to out
// and err. When memory runs out while the record is made, what it had
// appended is taken back and the record of a line that could not be answered
// stands in its place. True when the line was answered.
bool answer_guarded(std::uint64_t number, std::string_view line, alembra::answerer& answers,
                    report::style how, std::string& out, std::string& err);

// The record of the number-th line, which could not be held or answered (as
// report::unanswerable_line); nothing when even that cannot be made. Always
// false.
bool unanswerable_guarded(std::uint64_t number, report::style how, std::string& out,
                          std::string& err);

// Appends the diagnostic of standard input that could not be read (a
// directory, a descriptor not open for reading), with the reason, the errno
// of the failed read.
void unreadable_input(std::string& err, int error);

// Answers each line of standard input on the given number of threads (more
// than one), writing the records on standard output and the diagnostics on
// standard error exactly as one thread does. The exit status.
int answer_input(report::style how, unsigned threads);

// Writes a worked batch's records, standard output's before standard
// error's, as a thread that answered them in turn would.
void deliver_records(output::sink& out, output::sink& err, const parallel::batch& b);

// How many line feeds the text holds.
std::uint64_t count_feeds(std::string_view text);

// Calls f with each line of a run of whole lines (as io::line_reader's
// read_lines gives them), without its line break.
template <class F>
void for_each_line(std::string_view whole_lines, F&& f) {
    while (!whole_lines.empty()) {
        const std::size_t feed = whole_lines.find('\n');
        if (feed == std::string_view::npos) {  // not a whole line: taken as it is
            f(whole_lines);
            return;
        }
        f(io::line_before_feed(whole_lines.substr(0, feed)));
        whole_lines.remove_prefix(feed + 1);
    }
}

// For the moment before a read of fd that would wait, when workers answer
// what is read: hands out what has been read and writes each batch (flush)
// as it is done, until every batch is written, so that a program that feeds
// lines one at a time and waits for each answer gets it, or until input
// comes, so that the workers are not left idle while the input stays ahead.
void before_waiting(int fd, parallel::pool& workers, const std::function<void()>& flush);

}  // namespace alembra::batch::lines
