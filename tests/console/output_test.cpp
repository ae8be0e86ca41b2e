// The console's standard output: it holds little and writes a long text
// straight out, and what reaches the file is every piece in order.
#include "console/output.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace alembra {

namespace {

TEST(Output, LongTextsReachTheFileInOrder) {
    const int fd = memfd_create("output-test", 0);
    ASSERT_GE(fd, 0);
    const std::string long_text(200000, 'x');
    std::string expected;
    {
        console::output out(fd);
        for (std::string_view piece : {std::string_view("> "), std::string_view(long_text),
                                       std::string_view("a\n"), std::string_view(long_text)}) {
            out.write(piece);
            expected += piece;
        }
        for (int k = 0; k < 70000; ++k) out.write("y");  // past the buffer, a character at a time
        expected += std::string(70000, 'y');
        EXPECT_LE(out.buffered().size(), console::output::buffer_size);
        out.flush();
    }
    std::string written(expected.size() + 1, '\0');
    ASSERT_EQ(::pread(fd, written.data(), written.size(), 0),
              static_cast<ssize_t>(expected.size()));
    written.resize(expected.size());
    EXPECT_EQ(written, expected);
    ::close(fd);
}

}  // namespace
}  // namespace alembra
