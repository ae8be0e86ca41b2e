// Formatted output: the one operation through which every text of the system
// is written, a control string with directives expanded over arguments, to
// standard output or to a text buffer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "values/number.hpp"

namespace values {

// A destination: a text buffer that remembers whether its last character was
// a line break, and for standard output also writes its buffer to the file
// descriptor when flushed or when the buffer grows large.
//
// Standard output holds at most flush_threshold bytes, in room taken once: a
// text that would not fit is written out with what is buffered, so that
// writing to it needs no memory beyond that room, and without the room (no
// memory could be had for it) every text is written out at once.
class stream {
   public:
    constexpr stream() = default;
    constexpr explicit stream(int fd) : fd_(fd) {}
    stream(const stream&) = delete;
    stream& operator=(const stream&) = delete;

    // Inline: they run several times for every answer.
    void write(std::string_view text) {
        if (text.empty()) return;
        if (fd_ >= 0 && !fits(text.size())) {
            write_through(text);
        } else {
            buffer_.append(text.data(), text.size());
        }
        at_line_start_ = text.back() == '\n';
    }
    void put(char c) {
        if (fd_ >= 0 && !fits(1)) {
            write_through(std::string_view(&c, 1));
        } else {
            buffer_.push_back(c);
        }
        at_line_start_ = c == '\n';
    }
    // Lets the writer append to the buffer directly (no copy in between),
    // then keeps the line-start flag and the flushing right.
    template <class Writer>
    void write_with(Writer&& writer) {
        std::size_t before = buffer_.size();
        writer(buffer_);
        if (buffer_.size() > before) wrote();
    }
    // What the "~&" directive writes: a line break unless at the start of a
    // line.
    void fresh_line() {
        if (!at_line_start_) put('\n');
    }
    // What "~A" (and "~S") writes for a number, or for nothing ("NIL").
    void write_number(const Number& n) {
        write_with([&](std::string& out) { print_number(out, n); });
    }
    void write_number(const std::optional<Number>& n) {
        if (n) {
            write_number(*n);
        } else {
            write("NIL");
        }
    }
    // True when nothing has been written yet or the last character written was
    // a line break. Text echoed by a terminal does not count.
    bool at_line_start() const { return at_line_start_; }
    // The text written and not yet flushed (for a text buffer: all of it).
    std::string& buffer() { return buffer_; }
    // Empties a text buffer, as if nothing had been written to it. Room grown
    // for a long text is given back; the usual room is kept for the next.
    void clear();
    // Standard output: writes the buffer out. When the output is gone (a closed
    // pipe), the process ends quietly with status 0.
    void flush();

   private:
    // Standard output is written out once this much is buffered.
    static constexpr std::size_t flush_threshold = 1 << 16;

    // Does standard output's room take this many bytes more?
    bool fits(std::size_t size) const {
        return buffer_.size() + size <= flush_threshold && buffer_.capacity() >= flush_threshold;
    }
    // Standard output, for a text that does not fit: takes the room when it
    // has none yet, and writes out what is buffered and the text itself
    // unless the text then fits. Never throws.
    void write_through(std::string_view text);
    // Writes the text to the file descriptor (ending the process quietly when
    // the output is gone).
    void write_out(std::string_view text);

    void wrote() {
        at_line_start_ = buffer_.back() == '\n';
        if (fd_ >= 0 && buffer_.size() >= flush_threshold) flush();
    }

    std::string buffer_;
    int fd_ = -1;
    bool at_line_start_ = true;
};

// Standard output.
stream& standard_output();

// One argument of a control string: nothing (written "NIL"), true ("T"), a
// text, a number, an optional number (nothing when absent) or a list.
class arg {
   public:
    enum class tag { nil, t, text, number, list };

    arg() = default;
    arg(std::nullopt_t) {}
    arg(bool value) : tag_(value ? tag::t : tag::nil) {}
    arg(const char* text) : tag_(tag::text), text_(text) {}
    arg(std::string_view text) : tag_(tag::text), text_(text) {}
    arg(const std::string& text) : tag_(tag::text), text_(text) {}
    arg(const Number& n) : tag_(tag::number), number_(&n) {}
    arg(const std::optional<Number>& n)
        : tag_(n ? tag::number : tag::nil), number_(n ? &*n : nullptr) {}
    arg(const Number* n) : tag_(n ? tag::number : tag::nil), number_(n) {}
    arg(std::span<const arg> list) : tag_(tag::list), list_(list) {}
    arg(const std::vector<arg>& list) : tag_(tag::list), list_(list) {}

    tag kind() const { return tag_; }
    std::string_view text() const { return text_; }
    const Number& number() const { return *number_; }
    std::span<const arg> list() const { return list_; }
    bool is_nil() const { return tag_ == tag::nil || (tag_ == tag::list && list_.empty()); }

   private:
    tag tag_ = tag::nil;
    std::string_view text_;
    const Number* number_ = nullptr;
    std::span<const arg> list_;
};

// Appends the aesthetic ("~A") or standard ("~S") form of a value.
void write_aesthetic(std::string& out, const arg& value);
void write_standard(std::string& out, const arg& value);

// Expands the control string over the arguments into the destination.
// Directives: ~A ~S ~% ~& ~:[ ~; ~] ~{ ~} ~^ (directive letters in either
// case). Throws simple_error when the arguments run out; a malformed control
// string is a fault of the program, never of its user, since user text is only
// ever an argument.
void format_args(stream& dest, std::string_view control, std::span<const arg> args);

template <class... Args>
void format(stream& dest, std::string_view control, const Args&... args) {
    const arg list[] = {arg(args)..., arg()};
    format_args(dest, control, std::span<const arg>(list, sizeof...(Args)));
}

// The destination that makes format return its text.
struct to_text_t {};
inline constexpr to_text_t to_text{};

template <class... Args>
std::string format(to_text_t, std::string_view control, const Args&... args) {
    stream buffer;
    format(buffer, control, args...);
    return std::move(buffer.buffer());
}

}  // namespace values
