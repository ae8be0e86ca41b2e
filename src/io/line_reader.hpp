// Reading lines from a file descriptor through one reused buffer whose size
// follows the longest line held so far. Running out of memory never ends the
// reading: a line too long to hold is read through and reported as such.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace alembra::io {

// One line read.
struct input_line {
    std::string_view text;  // the line without its line break; valid until the next read
    bool too_long = false;  // the line could not be held; text is then empty, and the line was
                            // read through to its line break
};

class line_reader {
   public:
    // before_wait runs before every read that would wait for input (the
    // console and the batch tool flush their output there).
    line_reader(int fd, std::function<void()> before_wait);
    ~line_reader();
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    // The next line, or nothing at the end of input. A CR just before a line
    // break is dropped; a last line without a line break is returned
    // unchanged (a trailing CR is kept). Never throws.
    std::optional<input_line> read_line();

    // Every whole line held after the last one returned, as one text: lines
    // each ended by its line feed, carriage returns left in them, for a
    // caller that cuts them itself; valid until the next read. Reads (as
    // read_line does) while no whole line is held. Nothing when the next line
    // is one for read_line: one that runs to the end of input without a line
    // feed, one that the end of input or a failed read cuts short, or one of
    // which more than longest bytes are held with no line feed yet (it is
    // then still unread). Never throws.
    std::optional<std::string_view> read_lines(std::size_t longest);

    // The errno of the read that failed and so ended the input; 0 when the
    // input came to its end (or has not).
    int error() const { return error_; }

   private:
    // The text the buffer holds, from its start: lines returned already, then
    // the unread.
    std::string_view held() const { return {buffer_, filled_}; }
    // Moves the unread text to the front and appends what the file has; false
    // at its end. False too, with the end of input not reached, when the
    // buffer is full and cannot grow.
    bool fill();
    // After a long line, gives back the room that the unread text does not
    // need, so that the memory the long line took is there for answering the
    // lines after it.
    void give_back_room();
    // Makes room for at least one more chunk after the held text; false when
    // no memory could be had for it.
    bool make_room();
    // Reads once into [to, to + size); the bytes read, 0 at the end of input.
    std::size_t read_some(char* to, std::size_t size);
    // The rest of a line that could not be held: reads on to its line break,
    // keeping what follows it, and returns the line as too long. Nothing when
    // the input ends before any byte of a line that had not `started`.
    std::optional<input_line> skip_rest_of_line(bool started);

    int fd_;
    std::function<void()> before_wait_;
    char* buffer_ = nullptr;  // capacity_ bytes, of which filled_ hold text (from malloc)
    std::size_t capacity_ = 0;
    std::size_t filled_ = 0;
    std::size_t start_ = 0;     // where the line being read begins
    std::size_t consumed_ = 0;  // one past the last line returned
    bool eof_ = false;
    int error_ = 0;
};

}  // namespace alembra::io
