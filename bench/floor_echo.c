/* The throughput floor: reads standard input line by line, as the calculator
 * does, and writes every line back padded so that in the end it has written
 * exactly as many bytes as the calculator writes for the same input.
 *
 *   floor_echo [TOTAL_BYTES LINES]
 *
 * After line i of LINES, at least TOTAL_BYTES * i / LINES bytes are out, so
 * the output grows with the input as the calculator's does. Without
 * arguments it is a plain echo. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char padding[4096];

static void pad(unsigned long long count) {
    while (count > 0) {
        size_t n = count < sizeof padding ? (size_t)count : sizeof padding;
        fwrite(padding, 1, n, stdout);
        count -= n;
    }
}

int main(int argc, char** argv) {
    unsigned long long total = argc == 3 ? strtoull(argv[1], NULL, 10) : 0;
    unsigned long long lines = argc == 3 ? strtoull(argv[2], NULL, 10) : 0;
    unsigned long long written = 0, read = 0;
    char* line = NULL;
    size_t capacity = 0;
    ssize_t length;
    memset(padding, '.', sizeof padding);
    while ((length = getline(&line, &capacity, stdin)) >= 0) {
        fwrite(line, 1, (size_t)length, stdout);
        written += (unsigned long long)length;
        ++read;
        if (lines > 0) {
            unsigned long long due =
                (unsigned long long)((double)total * (double)read / (double)lines);
            if (due > total) due = total;
            if (written < due) {
                pad(due - written);
                written = due;
            }
        }
    }
    if (written < total) pad(total - written);
    free(line);
    return 0;
}
