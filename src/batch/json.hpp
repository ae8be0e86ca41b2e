// JSON text for the batch tool's records: strings from any bytes, and
// numbers from doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace alembra::batch::json {

// Appends the bytes as a JSON string, quotes included. Valid UTF-8 is kept as
// it is, except that '"', '\', the control characters U+0000 to U+001F and
// DEL, and the characters that some readers of lines take as a line break
// (U+0085, U+2028, U+2029) are escaped ("\"", "\\", "\n", "\u0000",
// "\u2028"); each byte that is not part of a
// well-formed UTF-8 sequence (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate, a value past U+10FFFF) is written as
// "\ufffd", the replacement character, so that the result is always valid
// JSON.
void append_string(std::string& out, std::string_view bytes);

// How many bytes the well-formed UTF-8 sequence at the start of the text
// takes up (1 to 4); 0 when none starts it, or the text is empty.
std::size_t utf8_length(std::string_view text);

// Whether the text is a number as JSON writes one ("36", "-0.5", "1.0e-7"):
//   [ ?- { 0 | @digit1-9 $@digit } ?[ . @digit $@digit ]
//     ?[ { e | E } ?{ + | - } @digit $@digit ] ]
bool is_number(std::string_view text);

// Appends the double as a JSON number in its shortest form that reads back
// as the same double ("83.80000305175781", "0.012", "1e+300"); "null" for an
// infinity or a NaN, which JSON cannot write.
void append_number(std::string& out, double value);

// Writes JSON text onto the end of a string through a pointer, growing the
// string ahead by a step rather than at every piece, so that a record of many
// small pieces costs a bounds check per piece instead of a call. The string
// holds exactly the text written once the writer has ended (when it goes out
// of scope, or at end()); until then it holds room not yet written.
class writer {
   public:
    explicit writer(std::string& out)
        : out_(out), p_(out.data() + out.size()), end_(out.data() + out.size()) {}

    // A writer whose string is written out by `spill` (which empties it)
    // each time its room is used up, so that a long text takes no more room
    // than spill_room: that room is taken here, before anything is written
    // (throws bad_alloc when it cannot be had), and is all it takes.
    static constexpr std::size_t spill_room = std::size_t{1} << 18;
    writer(std::string& out, std::function<void()> spill);
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;
    ~writer() { end(); }

    // A piece of JSON given as a literal ("{\"line\":"), as it is.
    template <std::size_t n>
    void literal(const char (&text)[n]) {
        std::memcpy(room(n - 1), text, n - 1);  // n is known here: no call
        p_ += n - 1;
    }
    void character(char c) {
        *room(1) = c;
        ++p_;
    }
    // Text that is JSON already (a number's text), as it is.
    void raw(std::string_view text) {
        char* const p = room(text.size());
        if (text.size() <= 16) {
            copy_short(p, text.data(), text.size());
        } else {
            std::memcpy(p, text.data(), text.size());
        }
        p_ += text.size();
    }
    // As append_string.
    void string(std::string_view bytes);
    // As append_number.
    void number(double value);
    // A whole number, in digits.
    void count(std::uint64_t value);

    // For a piece composed in place: room for n bytes at the end, and then
    // where what was written there ends (at most n bytes on).
    char* room_for(std::size_t n) { return room(n); }
    void wrote(char* end) { p_ = end; }
    // Copies n bytes, at most 16, in copies of fixed sizes (which overlap),
    // none of them a call.
    static void copy_short(char* to, const char* from, std::size_t n) {
        if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }

    // Gives the string back its exact length. Nothing is written after it.
    void end() {
        out_.resize(static_cast<std::size_t>(p_ - out_.data()));
        end_ = p_;
    }

   private:
    // Room for n more bytes at p_.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
        return p_;
    }
    void grow(std::size_t n);

    std::string& out_;
    char* p_;    // where the next byte goes
    char* end_;  // the end of the room
    std::function<void()> spill_;
};

}  // namespace alembra::batch::json
