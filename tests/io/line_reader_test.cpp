// Tests of the line reader and of the line rule it shares with texts in
// memory: line breaks and carriage returns, lines longer than a read, when it
// waits, and a line too long to hold.
#include "io/line_reader.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/lines.hpp"

namespace alembra {

namespace {

// A file holding the text, read from its start.
class text_file {
   public:
    explicit text_file(std::string_view text) : fd_(memfd_create("line-reader-test", 0)) {
        std::size_t written = 0;
        while (written < text.size()) {
            ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::lseek(fd_, 0, SEEK_SET);
    }
    ~text_file() { ::close(fd_); }
    text_file(const text_file&) = delete;
    text_file& operator=(const text_file&) = delete;
    int fd() const { return fd_; }

   private:
    int fd_;
};

// Every line the reader gives, each as its text, or "<too long>".
std::vector<std::string> read_all(io::line_reader& reader) {
    std::vector<std::string> lines;
    while (auto line = reader.read_line()) {
        lines.push_back(line->too_long ? "<too long>" : std::string(line->text));
    }
    return lines;
}

std::vector<std::string> read_all(std::string_view text) {
    text_file file(text);
    io::line_reader reader(file.fd(), nullptr);
    return read_all(reader);
}

struct lines_case {
    std::string_view input;
    std::vector<std::string> lines;
};

TEST(LineReader, LinesWithoutTheirLineBreaks) {
    const lines_case cases[] = {
        {"", {}},
        {"Kr\n", {"Kr"}},
        {"Kr\nC H4\n", {"Kr", "C H4"}},
        {"\n\n", {"", ""}},
        // A CR just before a line break goes with it; any other stays.
        {"Kr\r\nquit\r\n", {"Kr", "quit"}},
        {"\r\n", {""}},
        {"K\rr\n", {"K\rr"}},
        {"Kr\r\r\n", {"Kr\r"}},
        // A last line without a line break is kept as it is, a CR included.
        {"Kr", {"Kr"}},
        {"Kr\nquit\r", {"Kr", "quit\r"}},
        {"\r", {"\r"}},
    };
    for (const lines_case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(read_all(c.input), c.lines);
        // A text in memory is cut by the same rule.
        std::vector<std::string> cut;
        std::string_view rest = c.input;
        while (auto line = io::next_line(rest)) cut.emplace_back(*line);
        EXPECT_EQ(cut, c.lines);
    }
}

TEST(LineReader, LinesLongerThanOneRead) {
    const std::string long_line(300000, 'x');
    EXPECT_EQ(read_all("Kr\n" + long_line + "\r\nH2\n" + long_line),
              (std::vector<std::string>{"Kr", long_line, "H2", long_line}));
}

// Runs of whole lines, with read_line for the lines that runs leave to it,
// give the lines that read_line alone gives; a run never ends inside a line.
TEST(LineReader, RunsOfLines) {
    const std::string long_line(300000, 'x');
    const std::string inputs[] = {
        "",
        "Kr\r\nC H4\n\nH2\r",
        "Kr\nC H4\n",
        "Kr\n" + long_line + "\r\nH2\n" + long_line,
        long_line + "\n" + std::string(200000, 'y') + "\nKr\n",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 16));
        text_file file(input);
        io::line_reader reader(file.fd(), nullptr);
        std::vector<std::string> lines;
        for (;;) {
            if (std::optional<std::string_view> run = reader.read_lines(100000)) {
                ASSERT_FALSE(run->empty());
                ASSERT_EQ(run->back(), '\n');
                while (auto line = io::next_line(*run)) lines.emplace_back(*line);
                continue;
            }
            std::optional<io::input_line> line = reader.read_line();
            if (!line) break;
            lines.emplace_back(line->text);
        }
        EXPECT_EQ(lines, read_all(input));
    }
}

// The console flushes its output before a read that waits: while lines are at
// hand, none.
TEST(LineReader, WaitsOnlyWhenNoLineIsAtHand) {
    text_file file("Kr\nC H4\n12 mg H2\n");
    int waits = 0;
    io::line_reader reader(file.fd(), [&waits] { ++waits; });
    EXPECT_EQ(waits, 0);
    ASSERT_TRUE(reader.read_line());
    EXPECT_EQ(waits, 1);
    ASSERT_TRUE(reader.read_line());
    ASSERT_TRUE(reader.read_line());
    EXPECT_EQ(waits, 1);
    EXPECT_FALSE(reader.read_line());
    EXPECT_EQ(waits, 2);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

// Reads the text in a child process whose address space is limited to what
// it uses now and 16 MiB more, and gives back what read_all gives there.
std::vector<std::string> read_all_with_little_memory(std::string_view text) {
    text_file file(text);
    int results[2];
    if (::pipe(results) != 0) return {"<no pipe>"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(results[0]);
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (rlim_t{16} << 20);
        const rlimit as{limit, limit};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(1);
        std::string out;
        {
            io::line_reader reader(file.fd(), nullptr);
            for (const std::string& line : read_all(reader)) out += line + "\n";
        }
        if (::write(results[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(results[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(results[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(results[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"<child failed>"};
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(out.substr(start, end - start));
    }
    return lines;
}

// A line that cannot be held is read through to its line break and reported;
// the lines after it are read as ever.
TEST(LineReader, LineTooLongToHold) {
    if (address_sanitizer) {
        GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
    }
    struct long_case {
        std::string input;
        std::vector<std::string> lines;
    };
    const std::string huge(64 << 20, 'x');
    const long_case cases[] = {
        {"Kr\n" + huge + "\nC H4\nH2", {"Kr", "<too long>", "C H4", "H2"}},
        {huge + "\r\n" + huge + "\nKr\n", {"<too long>", "<too long>", "Kr"}},
        {"Kr\n" + huge, {"Kr", "<too long>"}},  // the end of input inside it
    };
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 8) + "..." + c.input.substr(c.input.size() - 8));
        EXPECT_EQ(read_all_with_little_memory(c.input), c.lines);
    }
}

}  // namespace
}  // namespace alembra
