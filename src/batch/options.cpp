// The command line of alembra-batch.
#include "batch/options.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace alembra::batch::options {

namespace {

// "p1 v1 p2 v2": the keys of a law, for the messages.
std::string keys_of(alembra::gas_law law) {
    // The keys are joined in the order in which alembra::quantities lists them, with a blank
    // before each key but the first, so the result has none at either end.
    std::string keys;
    for (const alembra::gas_quantity& q : alembra::quantities(law)) {
        if (!keys.empty()) keys += ' ';
        keys += q.key;
    }
    return keys;
}

// What follows the first word of a value, blanks around it dropped: "C" of
// "25 C", empty for "25" and "25 ".
std::string_view after_first_word(std::string_view value) {
    constexpr std::string_view blanks = " \t";
    // For " 25 C " word is 1, end is 3, and rest and last are both 4, so the result is the one
    // character "C". A value with nothing but blanks has no first word and gives an empty view at
    // the first check.
    std::size_t word = value.find_first_not_of(blanks);
    if (word == std::string_view::npos) return {};
    std::size_t end = value.find_first_of(blanks, word);
    if (end == std::string_view::npos) return {};
    std::size_t rest = value.find_first_not_of(blanks, end);
    if (rest == std::string_view::npos) return {};
    std::size_t last = value.find_last_not_of(blanks);
    return value.substr(rest, last + 1 - rest);
}

// Reads the quantities of --law into the entries of the law; the text of the
// usage error when they do not fit it.
std::optional<std::string> read_quantities(command_line& o,
                                           std::span<const std::string_view> args) {
    // o.law is dereferenced here without a check, so the caller must have set it.
    std::span<const alembra::gas_quantity> asked = alembra::quantities(*o.law);
    const std::string prefix = "--law " + o.law_name + ": ";
    // entries and seen run parallel to asked: one index means the same quantity in all three. An
    // entry still nullopt at the end marks the quantity left out.
    o.entries.assign(asked.size(), std::nullopt);
    std::vector<bool> seen(asked.size(), false);
    // Counts the quantities without a value. It starts at all of them, drops by one for each
    // number stored, and has to end at exactly 1.
    std::size_t left_out = asked.size();
    for (std::string_view arg : args) {
        // The split is at the first equals sign, so any further one stays in the value: "v1=a=b"
        // has the key "v1" and the value "a=b", which then has to pass as a number.
        const std::size_t equals = arg.find('=');
        if (equals == std::string_view::npos) {
            return prefix + "\"" + std::string(arg) + "\" is no KEY=VALUE; the keys are " +
                   keys_of(*o.law);
        }
        const std::string_view key = arg.substr(0, equals);
        const std::string_view value = arg.substr(equals + 1);
        auto found = std::find_if(asked.begin(), asked.end(),
                                  [&](const alembra::gas_quantity& q) { return q.key == key; });
        if (found == asked.end()) {
            return prefix + "no quantity is called \"" + std::string(key) + "\"; the keys are " +
                   keys_of(*o.law);
        }
        const std::size_t index = static_cast<std::size_t>(found - asked.begin());
        // seen is kept apart from entries because a key with an empty value leaves its entry
        // unset; looking at entries alone would let "p2= p2=5" through.
        if (seen[index]) return prefix + std::string(key) + " is given twice";
        seen[index] = true;
        o.given.push_back({key, value});
        // An empty value, as in "p2=", is allowed and names the quantity left out: its entry stays
        // nullopt and left_out does not change. So "p1=100 v1=2 p2= v2=4" leaves the same entries
        // as the line without "p2=".
        if (!value.empty()) {
            if (!alembra::read_entry(value)) {
                return prefix + std::string(arg) + ": \"" + std::string(value) + "\" is no number";
            }
            // A dialogue reads only the first word of an entry, so "25 C" would
            // be 25 whatever the unit: here anything after the number is an
            // error rather than a unit quietly dropped.
            if (std::string_view rest = after_first_word(value); !rest.empty()) {
                return prefix + std::string(arg) + ": only the number is read, not \"" +
                       std::string(rest) + "\"; give the number alone";
            }
            o.entries[index] = std::string(value);
            --left_out;
        }
    }
    // With boyle's four keys, "p1=100 v1=2 v2=4" brings left_out from 4 to 1 and passes. All four
    // with values end at 0 and are refused with "(4 given)"; two end at 2 and are refused with "(2
    // given)". The number shown leaves out keys with an empty value.
    if (left_out != 1) {
        return prefix + "give all but one of " + keys_of(*o.law) + " (" +
               std::to_string(asked.size() - left_out) + " given)";
    }
    return std::nullopt;
}

// An empty ok is how main tells a usage error. It puts the program's name before the text and a
// hint on a new line after it, so the messages here carry neither.
parsed usage_error(std::string text) { return {std::nullopt, std::move(text)}; }

// The value of an option that takes one, given as "NAME VALUE", "NAME=VALUE"
// or, for a short NAME, "NAMEVALUE"; i moves past it. Nothing when arg is not
// that option; the usage error in error when its value is missing.
std::optional<std::string_view> option_value(std::span<const std::string_view> args, std::size_t& i,
                                             std::string_view name, std::string& error) {
    const std::string_view arg = args[i];
    // error is left untouched here and at the last return, so a caller that passes in an empty
    // string can tell an option that is not this one from one whose value is missing.
    if (!arg.starts_with(name)) return std::nullopt;
    const std::string_view rest = arg.substr(name.size());
    if (rest.empty()) {
        if (i + 1 == args.size()) {
            error = std::string(name) + " needs a value";
            return std::nullopt;
        }
        // The next argument is taken whatever it looks like, even one that starts with "-". Moving
        // i on keeps the loop in parse from reading the value again as an option or a line.
        return args[++i];
    }
    // This comes before the short form, so that "-j=4" gives "4" and not "=4". "--column=" gives
    // an empty value, not nothing; the caller has to check for that.
    if (rest[0] == '=') return rest.substr(1);
    // Only a short name may have its value joined on: "-j4" gives "4", while "--columns" must not
    // be read as --column with the value "s".
    if (!name.starts_with("--")) return rest;
    return std::nullopt;  // another long option that starts the same way
}

// The N of -j N: 1 to 1024.
std::optional<unsigned> thread_count(std::string_view text) {
    unsigned n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The end is compared because from_chars stops at the first character that is no digit and
    // still reports success: "4x" would pass as 4. Signs, leading blanks, an empty text and
    // numbers too large for unsigned come back as errors. Zero has to be refused, since run in
    // main.cpp takes 0 threads to mean that none were asked for.
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > 1024) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

parsed parse(std::span<const std::string_view> args) {
    // The loop takes the arguments one by one, and the rules about which options go together are
    // checked after it, so that the order of the options makes no difference to them.
    command_line o;
    std::vector<std::string_view> plain;  // the LINE arguments
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An empty argument does not start with "-" and so counts as plain. After "--" everything
        // is plain, a second "--" included.
        if (options_end || !arg.starts_with('-')) {
            plain.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--json") {
            o.json = true;
        } else if (arg == "--quiet" || arg == "-q") {
            o.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            // Returns at once, so nothing after it is looked at and the checks below are skipped:
            // "--help --bad" shows the help, while "--bad --help" is a usage error. --version does
            // the same.
            o.what = action::show_help;
            return {std::move(o), {}};
        } else if (arg == "--version") {
            o.what = action::show_version;
            return {std::move(o), {}};
        } else if (arg == "--notation" || arg.starts_with("--notation=")) {
            std::string_view name;
            if (arg == "--notation") {
                if (i + 1 == args.size()) return usage_error("--notation needs console or usual");
                name = args[++i];
            } else {
                // "--notation=" is 11 characters long, so this is what follows the equals sign. An
                // empty rest matches neither name and is refused below.
                name = arg.substr(11);
            }
            if (name == "console") {
                o.notation = alembra::notation::console;
            } else if (name == "usual") {
                o.notation = alembra::notation::usual;
            } else {
                return usage_error("no notation is called \"" + std::string(name) +
                                   "\"; the notations are console and usual");
            }
        } else if (arg == "--csv" || arg == "--tsv") {
            const auto format =
                arg == "--csv" ? command_line::table_format::csv : command_line::table_format::tsv;
            // The same format given twice is accepted; only a mix of the two is an error.
            if (o.table != command_line::table_format::none && o.table != format) {
                return usage_error("--csv and --tsv do not go together");
            }
            o.table = format;
        } else if (arg == "--no-header") {
            o.header = false;
        } else if (arg.starts_with("--column")) {
            std::string error;
            // The branch is entered on the prefix alone, to let "--column=NAME" in; option_value
            // then turns away longer names such as "--columns", which are reported as unknown
            // options.
            std::optional<std::string_view> name = option_value(args, i, "--column", error);
            if (!name) {
                return usage_error(error.empty() ? "unknown option \"" + std::string(arg) + "\""
                                                 : error);
            }
            o.column = *name;
            // An empty column has to be refused, because the check after the loop takes it to mean
            // that --column was not given.
            if (o.column.empty()) return usage_error("--column needs a name or a number");
        } else if (arg.starts_with("-j") || arg.starts_with("--jobs")) {
            std::string error;
            std::optional<std::string_view> n =
                option_value(args, i, arg.starts_with("-j") ? "-j" : "--jobs", error);
            // "--jobs" does not start with "-j", since its second character is another "-", so the
            // two spellings cannot be confused when the name is chosen.
            if (!n) {
                return usage_error(error.empty() ? "unknown option \"" + std::string(arg) + "\""
                                                 : error);
            }
            std::optional<unsigned> threads = thread_count(*n);
            if (!threads) {
                return usage_error("-j " + std::string(*n) +
                                   ": the threads are a whole number from 1 to 1024");
            }
            o.threads = *threads;
        } else if (arg == "--law" || arg.starts_with("--law=")) {
            // A second --law is refused rather than replacing the first, unlike --notation,
            // --column and -j, where the last one given holds.
            if (o.law) return usage_error("--law is given twice");
            std::string_view name;
            if (arg == "--law") {
                if (i + 1 == args.size()) return usage_error("--law needs the name of a law");
                name = args[++i];
            } else {
                // "--law=" is 6 characters long: "--law=boyle" gives "boyle".
                name = arg.substr(6);
            }
            o.law = alembra::find_gas_law(name);
            if (!o.law) {
                return usage_error("no law is called \"" + std::string(name) +
                                   "\"; the laws are boyle, charles, idealgas and combinedgas");
            }
            o.law_name = std::string(name);
        } else {
            return usage_error("unknown option \"" + std::string(arg) +
                               "\" (a line that starts with \"-\" goes after \"--\")");
        }
    }
    // A table takes all of standard input and has its own output format, so JSON, a law and plain
    // arguments are each refused with it.
    if (o.table != command_line::table_format::none) {
        if (o.json) return usage_error("--json does not go with --csv or --tsv");
        if (o.law) return usage_error("--law does not go with --csv or --tsv");
        if (!plain.empty()) {
            return usage_error("a table comes on standard input (\"" + std::string(plain[0]) +
                               "\" is no option)");
        }
    } else if (!o.column.empty() || !o.header) {
        // When both were given without a table, the message names --column.
        return usage_error(std::string(o.column.empty() ? "--no-header" : "--column") +
                           " needs --csv or --tsv");
    }
    if (o.law) {
        o.what = action::solve_law;
        // Only now are all the plain arguments known, so KEY=VALUE may stand before --law as well
        // as after it. With a law they are quantities, and o.lines stays empty.
        if (std::optional<std::string> error = read_quantities(o, plain)) {
            return usage_error(std::move(*error));
        }
    } else {
        // The lines are views of the caller's text, which has to outlive the result. When there
        // are none, run in main.cpp reads standard input instead.
        o.lines = std::move(plain);
    }
    return {std::move(o), {}};
}

std::string_view help_text() {
    return "Usage: alembra-batch [OPTION]... [LINE]...\n"
           "   or: alembra-batch [OPTION]... --law LAW KEY=VALUE...\n"
           "   or: alembra-batch [OPTION]... --csv|--tsv [--column NAME] < TABLE\n"
           "Answers each LINE as the Alembra console does, or, without any, each line of\n"
           "standard input, with no welcome line and no prompts: an element (\"Kr\",\n"
           "\"krypton\", \"36\"), a formula (\"C6 H12 O6\") or an amount (\"12 mg H2\").\n"
           "\n"
           "  --json         one JSON object per line (JSON Lines), with the fields of the\n"
           "                 answer as well as its text\n"
           "  -q, --quiet    no diagnostics on standard error\n"
           "  --notation N   how formulas are written: console (the default: elements\n"
           "                 apart, \"Ca (O H)2\") or usual (as chemists write them,\n"
           "                 \"Ca(OH)2\", \"CuSO4\u00B75H2O\", \"SO4^2-\"; letter case counts)\n"
           "  --law LAW      solve a gas law for the one quantity left out; the quantities\n"
           "                 follow as KEY=VALUE:\n"
           "                   boyle        p1 v1 p2 v2\n"
           "                   charles      t1 v1 t2 v2\n"
           "                   idealgas     p v n temp (kPa, L, mol, K)\n"
           "                   combinedgas  t1 v1 p1 n1 t2 v2 p2 n2\n"
           "  --csv, --tsv   standard input is a table (CSV with its quoting, or TSV); each\n"
           "                 row is written again with four columns appended: weight,\n"
           "                 console_formula, compound_name and error (empty when the\n"
           "                 row's formula read whole)\n"
           "  --column NAME  the column of the formulas, by its header or its number from 1\n"
           "                 (default: the column headed \"formula\", or the first)\n"
           "  --no-header    the table's first row is a row like the others\n"
           "  -j N           answer on N threads (default: one per processor); the output\n"
           "                 is the same for every N\n"
           "  --             every argument after it is a LINE, even one that starts with -\n"
           "  -h, --help     show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Plain output is each answer followed by a blank line. \"help\" and \"?\" are\n"
           "answered with the help text; the console's other command words (quit, bye,\n"
           "law, boyle, charles, idealgas, combinedgas) and an empty line are no query.\n"
           "\n"
           "Exit status: 0 when every line was answered (every row's formula read whole),\n"
           "1 when some line was not (the others are still answered), 2 for a usage error\n"
           "(a column that the table does not have among them).\n"
           "\n"
           "Examples: alembra-batch --law boyle p1=100 v1=2 v2=4\n"
           "          zcat formulas.tsv.gz | alembra-batch --tsv --notation usual\n";
}

}  // namespace alembra::batch::options
