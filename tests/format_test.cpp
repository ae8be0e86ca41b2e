// Expansion of control strings, the line-start rule of streams and the
// buffering of a file descriptor's stream.
#include "values/format.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "values/error.hpp"

namespace values {
namespace {

TEST(Format, Directives) {
    const Number n = Number::single_float(120.0f);
    const std::optional<Number> absent;
    std::vector<arg> pieces{"C", "H4"};
    std::vector<arg> none;
    struct format_case {
        std::string result;
        const char* expected;
    };
    const format_case cases[] = {
        {format(to_text, "~A", "Unobtainium"), "Unobtainium"},
        {format(to_text, "~S", "Unobtainium"), "\"Unobtainium\""},
        {format(to_text, "~s", "a\"b\\c"), "\"a\\\"b\\\\c\""},
        {format(to_text, "~a and ~A", arg(), true), "NIL and T"},
        {format(to_text, "~S ~A", absent, Number::ratio(3, 250)), "NIL 3/250"},
        {format(to_text, "x~%y"), "x\ny"},
        {format(to_text, "~&x"), "x"},
        {format(to_text, "x~&y~&~&z~%~&"), "x\ny\nz\n"},
        {format(to_text, "~{~A~^ ~}", pieces), "C H4"},
        {format(to_text, "[~{~A~^ ~}]", none), "[]"},
        {format(to_text, "Boiling point: ~:[none~;~A K~]", absent, absent), "Boiling point: none"},
        {format(to_text, "Boiling point: ~:[none~;~A K~]", n, n), "Boiling point: 120.0 K"},
        {format(to_text, "~:[FAIL~;pass~] ... ~s: ~s~%", true, arg(), "(X)"),
         "pass ... NIL: \"(X)\"\n"},
        {format(to_text, "~:[FAIL~;pass~]!", false), "FAIL!"},
        {format(to_text, "~:[a~;~{~A~^,~}~]", pieces, pieces), "C,H4"},
        {format(to_text, "~~ not a directive? ~A", "x"), "~ not a directive? x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(Format, UserTextIsNeverADirective) { EXPECT_EQ(format(to_text, "~A", "~S~%~{"), "~S~%~{"); }

TEST(Format, MissingArgumentsAreAnError) {
    EXPECT_THROW(format(to_text, "~A ~A", "x"), simple_error);
}

TEST(Stream, FreshLineFollowsOnlyWhatWasWritten) {
    stream s;
    format(s, "~&");
    EXPECT_EQ(s.buffer(), "");  // nothing written yet: at the start of a line
    format(s, "~&> ");
    EXPECT_EQ(s.buffer(), "> ");
    // The user's echoed input does not count: after the prompt we are mid-line.
    format(s, "~&Welcome~%");
    EXPECT_EQ(s.buffer(), "> \nWelcome\n");
    EXPECT_TRUE(s.at_line_start());
}

// A file descriptor's stream holds little and writes a long text straight
// out: what reaches the file is every piece in order, and the line-start
// rule holds across the two ways.
TEST(Stream, LongTextsReachTheFileInOrder) {
    const int fd = memfd_create("stream-test", 0);
    ASSERT_GE(fd, 0);
    const std::string long_text(200000, 'x');
    std::string expected;
    {
        stream out(fd);
        for (std::string_view piece : {std::string_view("> "), std::string_view(long_text),
                                       std::string_view("a\n"), std::string_view(long_text)}) {
            out.write(piece);
            expected += piece;
        }
        EXPECT_FALSE(out.at_line_start());
        out.fresh_line();
        out.put('b');
        for (int k = 0; k < 70000; ++k) out.put('y');  // past the buffer, a character at a time
        out.write(long_text.substr(0, 100));
        expected += "\nb" + std::string(70000, 'y') + long_text.substr(0, 100);
        EXPECT_LE(out.buffer().size(), std::size_t{1} << 16);
        out.flush();
    }
    std::string written(expected.size() + 1, '\0');
    ASSERT_EQ(::pread(fd, written.data(), written.size(), 0),
              static_cast<ssize_t>(expected.size()));
    written.resize(expected.size());
    EXPECT_EQ(written, expected);
    ::close(fd);
}

TEST(Stream, ClearGivesBackTheRoomOfALongText) {
    stream text;
    text.write(std::string(1 << 20, 'x'));
    text.clear();
    EXPECT_EQ(text.buffer(), "");
    EXPECT_TRUE(text.at_line_start());
    EXPECT_LT(text.buffer().capacity(), std::size_t{1} << 20);
}

}  // namespace
}  // namespace values
