// The console: a thin driver of one session over standard input and output.
// It reads a line, feeds it to the session and writes what comes back; at a
// terminal the line editor reads the lines, showing the session's prompt.
#pragma once

namespace alembra::console {

// Runs one session until "quit", "bye" or the end of the input, reading
// input_fd and writing output_fd. The line editor is used when input_fd is
// standard input and both ends are a terminal. Writes nothing else anywhere.
void run(int input_fd, int output_fd);

}  // namespace alembra::console
