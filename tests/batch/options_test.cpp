// Tests of the command line of alembra-batch: what each accepted one asks
// for, and the usage error of each rejected one.
#include "batch/options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace alembra::batch {

namespace {

// Runs command lines through the options parser and compares the result with what the user should
// get: a filled-in request, or the exact text of a usage error. The helper takes a vector by value
// so that a test can write its arguments as a braced list. The table tests hold one command line
// per row and parse it afresh, so no state passes from one row to the next. A successful parse is
// read through ok and a failed one through error, so the tests of accepted lines check ok before
// they look inside it.
options::parsed parse(std::vector<std::string_view> args) { return options::parse(args); }

// The first "--" ends the options and is itself dropped. What follows is taken as lines even if it
// looks like an option, so a second "--" comes back as a line. An empty argument is also a line
// and keeps its place.
TEST(Options, Lines) {
    struct row {
        std::vector<std::string_view> args;
        bool json;
        bool quiet;
        std::vector<std::string_view> lines;
    };
    const row rows[] = {
        {{}, false, false, {}},
        {{"Kr", "C H4"}, false, false, {"Kr", "C H4"}},
        {{"--json", "Kr"}, true, false, {"Kr"}},
        {{"Kr", "-q", "Ar"}, false, true, {"Kr", "Ar"}},  // options anywhere before --
        {{"--quiet", "--json"}, true, true, {}},
        {{"--", "--json", "-5 g H2", "--"}, false, false, {"--json", "-5 g H2", "--"}},
        {{"", "Kr"}, false, false, {"", "Kr"}},
    };
    for (const row& r : rows) {
        // The row without arguments has no first element to index, hence the test for empty.
        SCOPED_TRACE(r.args.empty() ? "(none)" : std::string(r.args[0]));
        options::parsed p = parse(r.args);
        // An assertion that ends the test, because the checks below dereference ok; the rows after
        // a failing one are then not run.
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.ok->what, options::action::answer_lines);
        EXPECT_EQ(p.ok->json, r.json);
        EXPECT_EQ(p.ok->quiet, r.quiet);
        EXPECT_EQ(p.ok->lines, r.lines);
        EXPECT_FALSE(p.ok->law);
    }
}

// Arguments are read from left to right and help or version stops the reading: "--bogus" after
// "--help" goes unreported, but before it is an error. After "--", the text "--help" is a line to
// answer.
TEST(Options, HelpAndVersionEndTheReading) {
    EXPECT_EQ(parse({"--help", "--bogus"}).ok->what, options::action::show_help);
    EXPECT_EQ(parse({"Kr", "-h"}).ok->what, options::action::show_help);
    EXPECT_EQ(parse({"--version"}).ok->what, options::action::show_version);
    EXPECT_FALSE(parse({"--bogus", "--help"}).ok);
    EXPECT_EQ(parse({"--", "--help"}).ok->what, options::action::answer_lines);
}

// Entries come back in the law's own key order, whatever the order typed, with an empty optional
// for the quantity to solve for. For charles, "v2=4 t1=300 v1=2" gives 300, 2, nothing, 4, so the
// gap is at t2. "p2=" with no value counts as left out.
TEST(Options, GasLaw) {
    using entries = std::vector<std::optional<std::string>>;
    struct row {
        std::vector<std::string_view> args;
        alembra::gas_law law;
        entries expected;
    };
    const row rows[] = {
        {{"--law", "boyle", "p1=100", "v1=2", "v2=4"},
         alembra::gas_law::boyle,
         {"100", "2", std::nullopt, "4"}},
        {{"--law=charles", "v2=4", "t1=300", "v1=2"},  // in any order
         alembra::gas_law::charles,
         {"300", "2", std::nullopt, "4"}},
        {{"--law", "boyle", "p1=100", "v1=2", "p2=", "v2=4"},  // the one left out, named
         alembra::gas_law::boyle,
         {"100", "2", std::nullopt, "4"}},
        {{"--json", "--law", "ideal_gas", "v=22.4", "n=1", "temp=273.15"},
         alembra::gas_law::ideal_gas,
         {std::nullopt, "22.4", "1", "273.15"}},
        {{"--law", "combinedgas", "t1=300", "p1=100", "n1=1", "t2=600", "v2=4", "p2=100", "n2=1"},
         alembra::gas_law::combined_gas,
         {"300", std::nullopt, "100", "1", "600", "4", "100", "1"}},
        {{"--law", "boyle", "--", "p1=1/2", "v1=2.5", "p2=1e3"},
         alembra::gas_law::boyle,
         {"1/2", "2.5", "1e3", std::nullopt}},
        {{"--law", "boyle", "p1= 100 ", "v1=2", "v2=4"},  // blanks around a number
         alembra::gas_law::boyle,
         {" 100 ", "2", std::nullopt, "4"}},
    };
    for (const row& r : rows) {
        // This index needs two arguments or more in every row. It often shows the law's name, but
        // for "--law=charles" it shows "v2=4".
        SCOPED_TRACE(r.args[1]);
        options::parsed p = parse(r.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.ok->what, options::action::solve_law);
        EXPECT_EQ(p.ok->law, r.law);
        // Entries are compared as the text typed: "1/2" is not worked out and " 100 " keeps its
        // blanks.
        EXPECT_EQ(p.ok->entries, r.expected);
    }
}

// Repeating the same table format is accepted, while mixing the two is a usage error. A column
// stays text, so "2" is not turned into an index here.
TEST(Options, TablesAndThreads) {
    using table = options::command_line::table_format;
    struct row {
        std::vector<std::string_view> args;
        table format;
        std::string_view column;
        bool header;
        // 0 means that no thread count was given. It can't be mistaken for a request, since "-j 0"
        // is rejected.
        unsigned threads;
    };
    const row rows[] = {
        {{}, table::none, "", true, 0},
        {{"--csv"}, table::csv, "", true, 0},
        {{"--tsv", "--column", "formula"}, table::tsv, "formula", true, 0},
        {{"--csv", "--column=2", "--no-header"}, table::csv, "2", false, 0},
        {{"--tsv", "--tsv", "-q"}, table::tsv, "", true, 0},
        {{"-j", "8"}, table::none, "", true, 8},
        {{"-j1"}, table::none, "", true, 1},
        {{"--jobs=3", "--csv"}, table::csv, "", true, 3},
        {{"--jobs", "1024"}, table::none, "", true, 1024},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args.empty() ? "(none)" : std::string(r.args[0]));
        options::parsed p = parse(r.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.ok->table, r.format);
        EXPECT_EQ(p.ok->column, r.column);
        EXPECT_EQ(p.ok->header, r.header);
        EXPECT_EQ(p.ok->threads, r.threads);
    }
}

// Whole messages are compared, so a change of wording in the parser needs the same change here.
// "--jobs=-2" is reported under the short name, as "-j -2". "--jobsx" and "--columns=2" are
// unknown options, not "--jobs" or "--column" with something attached.
TEST(Options, UsageErrors) {
    struct row {
        std::vector<std::string_view> args;
        std::string_view error;
    };
    // A raw string ends at the first parenthesis followed by a quote, so a message that itself
    // ends in a parenthesis shows two before the closing quote. Boyle has four keys and needs
    // three values, so both 2 and 4 given are errors.
    const row rows[] = {
        {{"-5 g H2"}, R"(unknown option "-5 g H2" (a line that starts with "-" goes after "--"))"},
        {{"--jsn"}, R"(unknown option "--jsn" (a line that starts with "-" goes after "--"))"},
        {{"-"}, R"(unknown option "-" (a line that starts with "-" goes after "--"))"},
        {{"--law"}, "--law needs the name of a law"},
        {{"--law", "hooke"},
         R"(no law is called "hooke"; the laws are boyle, charles, idealgas and combinedgas)"},
        {{"--law", "Boyle"},
         R"(no law is called "Boyle"; the laws are boyle, charles, idealgas and combinedgas)"},
        {{"--law", "boyle", "--law", "charles"}, "--law is given twice"},
        {{"--law", "boyle", "p1=1", "v1=2"},
         "--law boyle: give all but one of p1 v1 p2 v2 (2 given)"},
        {{"--law", "boyle", "p1=1", "v1=2", "p2=3", "v2=4"},
         "--law boyle: give all but one of p1 v1 p2 v2 (4 given)"},
        {{"--law", "boyle", "p1=1", "p1=2", "v2=4"}, "--law boyle: p1 is given twice"},
        {{"--law", "boyle", "p=1", "v1=2", "v2=4"},
         R"(--law boyle: no quantity is called "p"; the keys are p1 v1 p2 v2)"},
        {{"--law", "boyle", "Kr", "v1=2", "v2=4"},
         R"(--law boyle: "Kr" is no KEY=VALUE; the keys are p1 v1 p2 v2)"},
        {{"--law", "boyle", "p1=abc", "v1=2", "v2=4"},
         R"(--law boyle: p1=abc: "abc" is no number)"},
        {{"--law", "boyle", "p1=12abc", "v1=2", "v2=4"},
         R"(--law boyle: p1=12abc: "12abc" is no number)"},
        {{"--csv", "--tsv"}, "--csv and --tsv do not go together"},
        {{"--csv", "--json"}, "--json does not go with --csv or --tsv"},
        {{"--tsv", "--law", "boyle"}, "--law does not go with --csv or --tsv"},
        {{"--csv", "H2 O"}, R"(a table comes on standard input ("H2 O" is no option))"},
        {{"--column", "2"}, "--column needs --csv or --tsv"},
        {{"--no-header"}, "--no-header needs --csv or --tsv"},
        {{"--csv", "--column"}, "--column needs a value"},
        {{"--csv", "--column="}, "--column needs a name or a number"},
        {{"--csv", "--columns=2"}, R"(unknown option "--columns=2")"},
        {{"-j"}, "-j needs a value"},
        {{"-j", "0"}, "-j 0: the threads are a whole number from 1 to 1024"},
        {{"-j1025"}, "-j 1025: the threads are a whole number from 1 to 1024"},
        {{"--jobs=-2"}, "-j -2: the threads are a whole number from 1 to 1024"},
        {{"-j", "four"}, "-j four: the threads are a whole number from 1 to 1024"},
        {{"--jobsx"}, R"(unknown option "--jobsx")"},
        // A unit after the number would be dropped, as a dialogue drops it.
        {{"--law", "idealgas", "v=22.4", "n=1", "temp=25 C"},
         R"(--law idealgas: temp=25 C: only the number is read, not "C"; give the number alone)"},
        {{"--law", "boyle", "p1=100 kPa at sea level", "v1=2", "v2=4"},
         R"(--law boyle: p1=100 kPa at sea level: only the number is read, not "kPa at sea level"; give the number alone)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.args[0]);
        options::parsed p = parse(r.args);
        // The test can go on after a failure here, because error is readable whether or not ok is
        // set, and its text helps to explain the failure.
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, r.error);
    }
}

}  // namespace
}  // namespace alembra::batch
