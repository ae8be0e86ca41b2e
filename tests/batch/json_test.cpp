// Tests of the JSON strings and numbers of alembra-batch: every byte string
// gives valid JSON, valid UTF-8 is kept, and numbers read back as written.
#include "batch/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace alembra::batch {

namespace {

std::string as_json(std::string_view bytes) {
    std::string out;
    json::append_string(out, bytes);
    return out;
}

TEST(JsonString, Escapes) {
    struct row {
        std::string_view input;
        std::string_view json;
    };
    const row rows[] = {
        {"", R"("")"},
        {"Kr", R"("Kr")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"two\nlines\r\n", R"("two\nlines\r\n")"},
        {"\t\b\f", R"("\t\b\f")"},
        {std::string_view("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        // DEL, and what readers of lines may take as a line break: NEL, the
        // line and the paragraph separator.
        {"\x7f", R"("\u007f")"},
        {"a\xc2\x85z", R"("a\u0085z")"},
        {"\xe2\x80\xa8 \xe2\x80\xa9", R"("\u2028 \u2029")"},
        {"\xc2\x84\xc2\xa0\xe2\x80\xaa", "\"\xc2\x84\xc2\xa0\xe2\x80\xaa\""},  // their neighbours
        // Well-formed UTF-8 of every length is kept as it is.
        {"Cu S O4 \xc2\xb7 5 H2 O", "\"Cu S O4 \xc2\xb7 5 H2 O\""},
        {"\xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",
         "\"\xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\""},
        {"\xed\x9f\xbf", "\"\xed\x9f\xbf\""},  // U+D7FF, just below the surrogates
        // Each byte of no well-formed sequence becomes the replacement character.
        {"\xff", R"("\ufffd")"},
        {"a\x80z", R"("a\ufffdz")"},                            // a stray continuation byte
        {"\xc0\xaf", R"("\ufffd\ufffd")"},                      // an overlong '/'
        {"\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},            // an overlong '/' in three bytes
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},            // a surrogate
        {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // past U+10FFFF
        {"\xe2\x82", R"("\ufffd\ufffd")"},                      // cut short at the end
        {"\xe2\x82z", R"("\ufffd\ufffdz")"},                    // cut short before ASCII
        {"\xf5\x80\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.json);
        EXPECT_EQ(as_json(r.input), r.json);
    }
}

// The word-at-a-time scan and the byte-at-a-time one agree wherever in a
// word the special byte falls, in the last short word of a text too, and
// across the writer's growing steps.
TEST(JsonString, SpecialBytesAtEveryPlaceOfAText) {
    for (char special : {'"', '\\', '\n', '\x01', '\x7f', '\x80'}) {
        for (std::size_t at = 0; at < 20; ++at) {
            std::string text(3000, 'x');
            text[at] = special;
            text[2000 + at] = special;
            SCOPED_TRACE(at);
            const std::string out = as_json(text);
            std::string expected = "\"";
            for (char c : text) {
                if (c == special) {
                    expected += as_json(std::string_view(&special, 1)).substr(1);
                    expected.pop_back();
                } else {
                    expected += c;
                }
            }
            expected += '"';
            EXPECT_EQ(out, expected);
        }
    }
}

TEST(JsonString, ShortTextsOfEveryLength) {
    for (char special : {'"', '\n', '\x7f', '\x80', 'y'}) {
        for (std::size_t size = 1; size <= 17; ++size) {
            for (std::size_t at = 0; at < size; ++at) {
                std::string text(size, 'x');
                text[at] = special;
                SCOPED_TRACE(std::to_string(size) + " " + std::to_string(at));
                std::string escaped = as_json(std::string_view(&special, 1));
                escaped = escaped.substr(1, escaped.size() - 2);
                EXPECT_EQ(as_json(text), "\"" + std::string(at, 'x') + escaped +
                                             std::string(size - at - 1, 'x') + "\"");
            }
        }
    }
}

// A long text is escaped a piece at a time: a character where one piece
// would end is written whole, with no replacement for either half, and so is
// a run of stray continuation bytes there.
TEST(JsonString, CharactersWherePiecesEnd) {
    struct row {
        std::string_view bytes;
        std::string_view json;
    };
    const row rows[] = {
        {"\xc2\xb7", "\xc2\xb7"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\xe2\x80\xa8", R"(\u2028)"},
        {"\x80\x80\x80\x80\x80", R"(\ufffd\ufffd\ufffd\ufffd\ufffd)"},
    };
    for (const row& r : rows) {
        for (std::size_t at = 4088; at <= 4096; ++at) {
            SCOPED_TRACE(std::string(r.json) + " at " + std::to_string(at));
            const std::string text = std::string(at, 'x') + std::string(r.bytes) + "z";
            EXPECT_EQ(as_json(text), "\"" + std::string(at, 'x') + std::string(r.json) + "z\"");
        }
    }
}

TEST(JsonNumber, SyntaxAccepted) {
    for (std::string_view text :
         {"0", "36", "-5", "83.800003", "0.0", "1e3", "1.5E-7", "-0.5e+2",
          "1000000000000000000000000", "10.05", "1234567890123456", "12345678901234567.5"}) {
        EXPECT_TRUE(json::is_number(text)) << text;
    }
}

TEST(JsonNumber, SyntaxRejected) {
    // The printed forms of the engine that JSON does not share.
    for (std::string_view text : {"",
                                  "3/250",
                                  "0.5d0",
                                  "1.0000001d7",
                                  "5.",
                                  ".5",
                                  "-",
                                  "01",
                                  "1e",
                                  "1.e3",
                                  "+1",
                                  "NIL",
                                  "1 ",
                                  "0x10",
                                  "00",
                                  "0.",
                                  "00.5",
                                  "05.5",
                                  "1..2",
                                  "1.2.3",
                                  "12a",
                                  "1\x80",
                                  "1234567890123456."}) {
        EXPECT_FALSE(json::is_number(text)) << text;
    }
}

TEST(JsonNumber, ShortestFormThatReadsBack) {
    struct row {
        double value;
        std::string_view json;
    };
    const row rows[] = {
        {0.012, "0.012"},       {83.80000305175781, "83.80000305175781"},
        {50.0, "50"},           {-0.5, "-0.5"},
        {1e300, "1e+300"},      {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.json);
        std::string out;
        json::append_number(out, r.value);
        EXPECT_EQ(out, r.json);
    }
}

// Text already in the string stays; the writer leaves it exactly as long as
// what was written, however it grew.
TEST(JsonWriter, AppendsAndEndsExactly) {
    std::string out = "kept ";
    {
        json::writer w(out);
        w.literal(R"({"n":)");
        w.count(18446744073709551615u);
        w.character(',');
        w.string(std::string(5000, 'a'));
        w.raw("}");
    }
    EXPECT_EQ(out, "kept {\"n\":18446744073709551615,\"" + std::string(5000, 'a') + "\"}");
}

// A writer that spills writes the same text as one that holds it whole, in
// pieces no longer than its room, which it takes once and never grows.
TEST(JsonWriter, SpillsInPiecesOfItsRoom) {
    std::string text;
    for (int i = 0; i < 60000; ++i) text += i % 7 == 0 ? "\"\n\xc2\xb7" : "H2 O ";
    const auto write = [&](json::writer& w) {
        w.literal(R"({"input":)");
        w.string(text);
        for (int i = 0; i < 20000; ++i) {
            w.character(',');
            w.raw("18.01528");
            w.count(static_cast<std::uint64_t>(i));
        }
        w.character('}');
    };
    std::string whole = "kept ";
    {
        json::writer w(whole);
        write(w);
    }
    std::string out = "kept ", spilled;
    std::size_t pieces = 0, room = 0;
    {
        json::writer w(out, [&] {
            spilled += out;
            out.clear();
            ++pieces;
        });
        room = out.capacity();
        write(w);
    }
    spilled += out;
    EXPECT_EQ(spilled, whole);
    EXPECT_GE(pieces, 2u);
    EXPECT_LE(room, std::size_t{5} + json::writer::spill_room + 64);
    EXPECT_EQ(out.capacity(), room);
}

}  // namespace
}  // namespace alembra::batch
