// JSON strings and numbers.
#include "batch/json.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace alembra::batch::json {

namespace {

// The scan below reads eight bytes as a word whose lowest byte comes first.
static_assert(std::endian::native == std::endian::little, "the word scan needs little-endian");

// The top bit of each of the eight bytes of the word that does not go in as
// it is: one below 0x20, a quote, a backslash, DEL, or one from 0x80 up. A byte's
// top bit in each term is set by such a byte, or by a borrow out of a lower
// byte that is one, so the lowest bit set always marks such a byte (and none
// is set when there is none).
constexpr std::uint64_t special_bytes(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t tops = 0x8080808080808080;
    const std::uint64_t quote = w ^ (ones * '"');
    const std::uint64_t backslash = w ^ (ones * '\\');
    const std::uint64_t del = w ^ (ones * 0x7f);
    return ((w - ones * 0x20) | (quote - ones) | (backslash - ones) | (del - ones) | w) & tops;
}

// The first bytes of the text, at most eight, as a word whose lowest byte
// comes first; the bytes past the text are 0. Loads of fixed sizes only, so
// that none is a call.
std::uint64_t short_word(const char* text, std::size_t n) {
    if (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, text, 8);
        return w;
    }
    if (n >= 4) {  // two loads of four bytes, which overlap when n < 8
        std::uint32_t low, high;
        std::memcpy(&low, text, 4);
        std::memcpy(&high, text + n - 4, 4);
        return low | std::uint64_t{high} << (8 * (n - 4));
    }
    if (n == 0) return 0;
    const auto byte = [&](std::size_t i) {
        return std::uint64_t{static_cast<unsigned char>(text[i])};
    };
    return byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
}

// Copies the run of bytes from `i` on that go in as they are to p, sixteen
// or eight at a time, and returns where the run ends. p has room for the run
// and for eight bytes more, or sixteen where sixteen are left, which a last
// copy may write over before it is taken back.
std::size_t copy_plain_run(std::string_view bytes, std::size_t i, char*& p) {
    // Invariant: bytes [start, i) are plain and copied to [p, p + i - start).
#if defined(__SSE2__)
    // Sixteen at a time while that many are left: a byte below 0x20 or from
    // 0x80 up is below 0x20 as a signed byte.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i del = _mm_set1_epi8(0x7f);
    while (bytes.size() - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, quote)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, del)));
        if (const int mask = _mm_movemask_epi8(special); mask != 0) {
            const auto plain =
                static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
            p += plain;
            return i + plain;
        }
        p += 16;
        i += 16;
    }
#endif
    while (i < bytes.size()) {
        const std::size_t left = bytes.size() - i;
        const std::uint64_t w = short_word(bytes.data() + i, left);
        std::memcpy(p, &w, 8);
        std::uint64_t special = special_bytes(w);
        if (left < 8) special &= (std::uint64_t{1} << (8 * left)) - 1;  // the text's bytes only
        if (special != 0) {
            const std::size_t plain = static_cast<std::size_t>(std::countr_zero(special)) / 8;
            p += plain;
            return i + plain;
        }
        const std::size_t taken = left < 8 ? left : 8;
        p += taken;
        i += taken;
    }
    return i;
}

char* write_escaped_control(char* p, unsigned char c) {
    char short_form = 0;
    switch (c) {
        case '\b':
            short_form = 'b';
            break;
        case '\f':
            short_form = 'f';
            break;
        case '\n':
            short_form = 'n';
            break;
        case '\r':
            short_form = 'r';
            break;
        case '\t':
            short_form = 't';
            break;
        default:
            break;
    }
    *p++ = '\\';
    if (short_form != 0) {
        *p++ = short_form;
        return p;
    }
    constexpr std::string_view hex = "0123456789abcdef";
    std::memcpy(p, "u00", 3);
    p[3] = hex[c >> 4];
    p[4] = hex[c & 0xf];
    return p + 5;
}

}  // namespace

// The ranges are those of well-formed
// sequences: the second byte of E0, ED, F0 and F4 is narrower than 80..BF,
// which rules out overlong forms, surrogates and values past U+10FFFF.
//   { 00..7F
//   | C2..DF 80..BF
//   | E0 A0..BF 80..BF | E1..EC 80..BF 80..BF | ED 80..9F 80..BF | EE..EF 80..BF 80..BF
//   | F0 90..BF 80..BF 80..BF | F1..F3 80..BF 80..BF 80..BF | F4 80..8F 80..BF 80..BF }
std::size_t utf8_length(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const auto within = [&](std::size_t i, std::uint8_t low, std::uint8_t high) {
        return i < text.size() && byte(i) >= low && byte(i) <= high;
    };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead < 0xc2) return 0;  // a continuation byte, or an overlong C0/C1
    if (lead < 0xe0) return within(1, 0x80, 0xbf) ? 2 : 0;
    if (lead < 0xf0) {
        const std::uint8_t low = lead == 0xe0 ? 0xa0 : 0x80;
        const std::uint8_t high = lead == 0xed ? 0x9f : 0xbf;
        return within(1, low, high) && within(2, 0x80, 0xbf) ? 3 : 0;
    }
    if (lead < 0xf5) {
        const std::uint8_t low = lead == 0xf0 ? 0x90 : 0x80;
        const std::uint8_t high = lead == 0xf4 ? 0x8f : 0xbf;
        return within(1, low, high) && within(2, 0x80, 0xbf) && within(3, 0x80, 0xbf) ? 4 : 0;
    }
    return 0;
}

namespace {

// The room write_escaped needs: the longest form, and a word to write over.
constexpr std::size_t escaped_room(std::size_t size) { return 6 * size + 8; }

// A string is escaped a piece of this many bytes at a time, so that the room
// taken ahead for its longest form stays small beside the string itself.
constexpr std::size_t piece_size = 4096;

// The escape of a character that some readers of lines take as a line break
// (U+0085, U+2028, U+2029), so that a record is never cut at one; nothing for
// any other. The character is one well-formed UTF-8 sequence.
const char* line_break_escape(std::string_view character) {
    if (character == "\xc2\x85") return "\\u0085";
    if (character == "\xe2\x80\xa8") return "\\u2028";
    if (character == "\xe2\x80\xa9") return "\\u2029";
    return nullptr;
}

// Where a piece of the bytes from `start` on ends: after piece_size bytes,
// moved back to the start of a UTF-8 sequence so that none is cut (a byte
// with three continuation bytes before it starts no sequence that reaches
// past it), or at the end.
std::size_t piece_end(std::string_view bytes, std::size_t start) {
    if (bytes.size() - start <= piece_size) return bytes.size();
    std::size_t end = start + piece_size;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(bytes[end]) & 0xc0) == 0x80;
         ++back) {
        --end;
    }
    return end;
}

// Writes the bytes escaped for a JSON string at p, which has
// escaped_room(size) bytes; returns the end of what was written.
char* write_escaped(char* p, std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        i = copy_plain_run(bytes, i, p);
        if (i == bytes.size()) break;
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            *p++ = '\\';
            *p++ = static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            p = write_escaped_control(p, c);
            ++i;
        } else if (std::size_t length = utf8_length(bytes.substr(i)); length > 0) {
            if (const char* escape = line_break_escape(bytes.substr(i, length))) {
                std::memcpy(p, escape, 6);
                p += 6;
            } else {
                std::memcpy(p, bytes.data() + i, length);  // a character past ASCII
                p += length;
            }
            i += length;
        } else {
            std::memcpy(p, "\\ufffd", 6);
            p += 6;
            ++i;
        }
    }
    return p;
}

}  // namespace

void append_string(std::string& out, std::string_view bytes) {
    writer w(out);
    w.string(bytes);
}

void writer::string(std::string_view bytes) {
    // A text of a word, all of it plain (a symbol, a number's text): as it is.
    if (bytes.size() <= 8) {
        const std::uint64_t w = short_word(bytes.data(), bytes.size());
        std::uint64_t special = special_bytes(w);
        if (bytes.size() < 8) special &= (std::uint64_t{1} << (8 * bytes.size())) - 1;
        if (special == 0) {
            char* const p = room(10);
            p[0] = '"';
            std::memcpy(p + 1, &w, 8);
            p[1 + bytes.size()] = '"';
            p_ = p + bytes.size() + 2;
            return;
        }
    }
    // A text of one piece (the common case) is escaped in place; a longer
    // one a piece at a time, each escaped aside and added as long as it came
    // out, so that the string grows by no more than what it holds.
    if (bytes.size() <= piece_size) {
        char* p = room(escaped_room(bytes.size()) + 2);
        *p++ = '"';
        p = write_escaped(p, bytes);
        *p++ = '"';
        p_ = p;
        return;
    }
    character('"');
    char piece[escaped_room(piece_size)];
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t end = piece_end(bytes, i);
        char* const written = write_escaped(piece, bytes.substr(i, end - i));
        raw({piece, static_cast<std::size_t>(written - piece)});
        i = end;
    }
    character('"');
}

void writer::number(double value) {
    constexpr std::size_t longest = 32;  // the shortest form of a double takes at most 24
    char* p = room(longest);
    if (!std::isfinite(value)) {
        std::memcpy(p, "null", 4);
        p_ += 4;
        return;
    }
    p_ = std::to_chars(p, p + longest, value).ptr;
}

void writer::count(std::uint64_t value) {
    constexpr std::size_t longest = 20;
    char* p = room(longest);
    p_ = std::to_chars(p, p + longest, value).ptr;
}

writer::writer(std::string& out, std::function<void()> spill) : writer(out) {
    out_.reserve(out_.size() + spill_room);
    p_ = end_ = out_.data() + out_.size();
    spill_ = std::move(spill);
}

void writer::grow(std::size_t n) {
    constexpr std::size_t step = 1024;
    std::size_t used = static_cast<std::size_t>(p_ - out_.data());
    if (spill_ && used + n > out_.capacity()) {  // what is written goes out, and its room is free
        out_.resize(used);
        spill_();
        used = out_.size();
    }
    // A step at a time, but not past the room the string has when n fits it,
    // which would double that room.
    const std::size_t least = used + n;
    out_.resize(std::max(least, std::min(used + step, out_.capacity())));
    p_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

bool is_number(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto digit = [&] { return p != end && *p >= '0' && *p <= '9'; };
    const auto digits = [&] {  // one or more
        if (!digit()) return false;
        do ++p;
        while (digit());
        return true;
    };
    if (p != end && *p == '-') ++p;
    if (p != end && *p == '0') {
        ++p;
    } else if (!digits()) {
        return false;
    }
    if (p != end && *p == '.') {
        ++p;
        if (!digits()) return false;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        if (!digits()) return false;
    }
    return p == end;
}

void append_number(std::string& out, double value) {
    writer w(out);
    w.number(value);
}

}  // namespace alembra::batch::json
