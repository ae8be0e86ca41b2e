// Formatted output: a control string with directives expanded over
// arguments, into a text buffer (a stream) that its owner passes on. The
// answers write their fixed pieces into the same buffer directly.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/number.hpp"

namespace alembra::values {

// A destination: a text buffer that remembers whether its last character was
// a line break. Whoever owns it decides where the text goes (the console
// writes it to standard output; a caller of the library takes it as text).
class stream {
   public:
    stream() = default;
    stream(const stream&) = delete;
    stream& operator=(const stream&) = delete;

    // Inline: they run several times for every answer.
    void write(std::string_view text) {
        if (text.empty()) return;
        buffer_.append(text.data(), text.size());
        at_line_start_ = text.back() == '\n';
    }
    void put(char c) {
        buffer_.push_back(c);
        at_line_start_ = c == '\n';
    }
    // Lets the writer append to the buffer directly (no copy in between),
    // then keeps the line-start flag right.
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
    // The text written since the owner last took or cleared it. Clearing it
    // keeps the line-start flag: the text went somewhere, and still ended as
    // it did.
    std::string& buffer() { return buffer_; }
    // Empties the buffer once its text has been taken: room grown for a long
    // text is given back, the usual room kept for the next. The line-start
    // flag stays as the text left it.
    void clear();

   private:
    void wrote() { at_line_start_ = buffer_.back() == '\n'; }

    std::string buffer_;
    bool at_line_start_ = true;
};

// The trace channel of the grammars: a buffer of this thread's that nothing
// reads except a test that turns tracing on.
stream& trace_output();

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
// case). Throws simple_error when the arguments run out. A malformed control
// string is a fault of the program, never of its user, since user text is only
// ever an argument: it fails an assertion.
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

}  // namespace alembra::values
