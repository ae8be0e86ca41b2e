// Expansion of control strings and the line-start rule of streams.
#include "text/format.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/error.hpp"

namespace alembra {

namespace values {
namespace {

// A directive takes its arguments from left to right, and ~:[ uses one up as its test: false or
// NIL picks the first clause, anything else the second. That is why the boiling point cases pass
// the same number twice, once to test and once for ~A to print.
TEST(Format, Directives) {
    const Number n = Number::single_float(120.0f);
    const std::optional<Number> absent;
    std::vector<arg> pieces{"C", "H4"};
    std::vector<arg> none;
    struct format_case {
        std::string result;
        const char* expected;
    };
    // The results are computed while the array is built, so a call that throws ends the test
    // before any comparison. In "x~&y~&~&z~%~&" the doubled ~& gives one newline and the ~& after
    // ~% gives none.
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

// Were the argument scanned again, its ~% would come out as a newline.
TEST(Format, UserTextIsNeverADirective) { EXPECT_EQ(format(to_text, "~A", "~S~%~{"), "~S~%~{"); }

// The first ~A uses up "x". Running out of arguments throws, unlike an absent value, which prints
// as NIL.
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

// The line position has to outlive the buffer's text, while the buffer's storage must shrink below
// the 1048576 bytes written.
TEST(Stream, ClearGivesBackTheRoomOfALongText) {
    stream text;
    text.write(std::string(1 << 20, 'x'));
    text.clear();
    EXPECT_EQ(text.buffer(), "");
    EXPECT_FALSE(text.at_line_start());  // the text went out, and did not end a line
    EXPECT_LT(text.buffer().capacity(), std::size_t{1} << 20);
}

}  // namespace
}  // namespace values
}  // namespace alembra
