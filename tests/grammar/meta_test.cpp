// Tests of the matching engine: how literals, class tests and rules move the
// position, what they give back when they fail, accumulators and the trace.
#include "grammar/meta.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/format.hpp"

namespace alembra {

namespace {

constexpr bool space_char(char c) { return c == ' '; }
constexpr bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

TEST(MatchingEngine, NothingMatchesAtTheEnd) {
    // The stretch ends at 1 although the text goes on.
    meta::state s = meta::make_state("abc", 1, 1);
    char ch = 'z';
    EXPECT_FALSE(meta::match(s, 'b'));
    EXPECT_FALSE(meta::match(s, "bc"));
    EXPECT_FALSE(meta::match_type(s, letter, ch));
    EXPECT_EQ(s.index, 1u);
    EXPECT_EQ(ch, 'z');
    while (meta::match_type(s, letter, ch)) {  // a repetition matches, taking nothing
    }
    EXPECT_EQ(s.index, 1u);
}

TEST(MatchingEngine, WholeTextByDefault) {
    const meta::state s = meta::make_state("abc");
    EXPECT_EQ(s.index, 0u);
    EXPECT_EQ(s.end, 3u);
}

TEST(MatchingEngine, LiteralGivesBackWhenItFails) {
    meta::state s = meta::make_state("ant");
    EXPECT_FALSE(meta::match(s, "and"));
    EXPECT_EQ(s.index, 0u);
    EXPECT_TRUE(meta::match(s, "an"));
    EXPECT_EQ(s.index, 2u);
    EXPECT_FALSE(meta::match(s, 'T'));  // case counts
    EXPECT_EQ(s.index, 2u);
}

TEST(MatchingEngine, ClassTestStoresTheCharacter) {
    meta::state s = meta::make_state("a1");
    char ch = 0;
    EXPECT_TRUE(meta::match_type(s, letter, ch));
    EXPECT_EQ(ch, 'a');
    EXPECT_FALSE(meta::match_type(s, letter, ch));
    EXPECT_EQ(ch, 'a');
    EXPECT_EQ(s.index, 1u);
}

// ["a" "b"], as a grammar writes it.
bool a_then_b(meta::state& s) { return meta::match(s, 'a') && meta::match(s, 'b'); }

TEST(MatchingEngine, SequenceKeepsWhatItConsumed) {
    meta::state s = meta::make_state("ac");
    EXPECT_FALSE(a_then_b(s));
    EXPECT_EQ(s.index, 1u);

    // {["a" "b"] "c"}: the second alternative starts after the "a".
    s = meta::make_state("ac");
    EXPECT_TRUE(a_then_b(s) || meta::match(s, 'c'));
    EXPECT_EQ(s.index, 2u);
}

TEST(MatchingEngine, RuleGivesBackWhenItFails) {
    meta::state s = meta::make_state("ac");
    EXPECT_FALSE(meta::call_rule(s, false, "A-THEN-B", [&] { return a_then_b(s); }));
    EXPECT_EQ(s.index, 0u);

    s = meta::make_state("abc");
    EXPECT_TRUE(meta::call_rule(s, false, "A-THEN-B", [&] { return a_then_b(s); }));
    EXPECT_EQ(s.index, 2u);
}

TEST(MatchingEngine, RepetitionIsGreedy) {
    struct repetition_case {
        std::string_view input;
        std::size_t after;
    };
    const repetition_case cases[] = {{"   x", 3}, {"\tx", 0}, {"x", 0}, {"  ", 2}};
    for (const repetition_case& c : cases) {
        SCOPED_TRACE(c.input);
        meta::state s = meta::make_state(c.input);
        char ch = 0;
        while (meta::match_type(s, space_char, ch)) {
        }
        EXPECT_EQ(s.index, c.after);
    }
}

TEST(StringAccumulation, FailedRuleKeepsWhatItAppended) {
    std::string name = "old";
    meta::accumulator acc(name);
    meta::state s = meta::make_state("x1");
    char ch = 0;
    EXPECT_FALSE(meta::call_rule(s, false, "LETTER-THEN-SPACE", [&] {
        if (!meta::match_type(s, letter, ch)) return false;
        acc.append(ch);
        return meta::match(s, ' ');
    }));
    EXPECT_EQ(s.index, 0u);
    EXPECT_EQ(name, "old");
    EXPECT_TRUE(meta::force_string_accumulation(acc));
    EXPECT_EQ(name, "x");
    EXPECT_TRUE(meta::force_string_accumulation(acc));  // true although empty
    EXPECT_EQ(name, "");
}

TEST(StringAccumulation, EveryAccumulatorIsForcedTogether) {
    std::string a;
    std::string b = "stale";
    meta::accumulator acc_a(a);
    meta::accumulator acc_b(b);
    acc_a.append('N');
    acc_a.append('a');
    meta::force_string_accumulation(acc_a, acc_b);
    EXPECT_EQ(a, "Na");
    EXPECT_EQ(b, "");
    acc_b.append('2');
    const bool result = meta::with_string_accumulation(
        [&] {
            acc_a.append('C');
            return false;
        },
        acc_a, acc_b);
    EXPECT_FALSE(result);
    EXPECT_EQ(a, "C");  // forced once more at the end of the body
    EXPECT_EQ(b, "2");
}

// A view accumulator copies nothing while the appended texts follow one
// another in memory, copies once they do not, and keeps each forced text
// intact until the next force.
TEST(StringAccumulation, ViewAccumulatorCollectsStretchesOfItsText) {
    const std::string_view text = "Ca12 (O H)2";
    std::string_view name = "old";
    meta::view_accumulator acc(name);
    acc.append(text.substr(0, 1));
    acc.append(text.substr(1, 1));
    meta::force_string_accumulation(acc);
    EXPECT_EQ(name, "Ca");
    EXPECT_EQ(name.data(), text.data());  // a view into the text itself

    acc.append(text.substr(0, 2));
    acc.append(text.substr(6, 1));  // not where the last append ended
    acc.append('x');
    const std::string_view first = [&] {
        meta::force_string_accumulation(acc);
        return name;
    }();
    EXPECT_EQ(first, "CaOx");
    acc.append('y');
    acc.append(text.substr(8, 1));
    EXPECT_EQ(first, "CaOx");  // still whole while the next text is collected
    meta::force_string_accumulation(acc);
    EXPECT_EQ(name, "yH");
    meta::force_string_accumulation(acc);
    EXPECT_EQ(name, "");
}

class RuleTrace : public ::testing::Test {
   protected:
    void SetUp() override {
        values::trace_output().put('\n');
        values::trace_output().buffer().clear();
    }
    void TearDown() override {
        values::trace_output().put('\n');
        values::trace_output().buffer().clear();
    }
    static std::string written() { return values::trace_output().buffer(); }
};

TEST_F(RuleTrace, NameThenRestOfTheWholeTextInStandardForm) {
    // The rest runs past the end of the stretch, quotes and backslashes escaped.
    meta::state s = meta::make_state("x a\"b\\c", 2, 3);
    EXPECT_TRUE(meta::call_rule(s, true, "ONE", [&] { return meta::match(s, 'a'); }));
    EXPECT_FALSE(meta::call_rule(s, true, "TWO", [&] { return meta::match(s, 'a'); }));
    EXPECT_EQ(written(), "ONE : \"a\\\"b\\\\c\"\nTWO : \"\\\"b\\\\c\"");
}

TEST_F(RuleTrace, StartsOnAFreshLine) {
    values::trace_output().write("partial");
    meta::state s = meta::make_state("");
    meta::call_rule(s, true, "MAIN", [] { return false; });
    EXPECT_EQ(written(), "partial\nMAIN : \"\"");
}

TEST_F(RuleTrace, SilentWhenTheSwitchIsOff) {
    meta::state s = meta::make_state("abc");
    meta::call_rule(s, false, "MAIN", [&] { return meta::match(s, 'a'); });
    EXPECT_EQ(written(), "");
}

TEST(PatternItem, PrintedForm) {
    using meta::make_literal;
    using meta::make_meta;
    const meta::meta whitespace = make_meta(
        '[',
        {make_meta('@', "(space-char ch)"), make_meta('$', {make_meta('@', "(space-char ch)")})});
    EXPECT_EQ(meta::print_meta(whitespace), "[@(space-char ch) $@(space-char ch)]");

    const meta::meta choice =
        make_meta('{', {make_meta('[', {make_literal("a"), make_literal("b")}), make_literal("c"),
                        make_meta('!', "(main)"), make_meta('[', std::vector<meta::meta>{})});
    EXPECT_EQ(meta::print_meta(choice), "{[a b] c !(main) []}");
}

}  // namespace
}  // namespace alembra
