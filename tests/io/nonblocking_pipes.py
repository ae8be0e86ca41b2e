#!/usr/bin/env python3
"""Standard input and output left in non-blocking mode by whoever started the
program: a pause in the input is not its end, and a full pipe on the output
is waited for, not a reason to stop. Both programs, console and batch tool,
must give the same bytes as they give through ordinary pipes."""
import os
import subprocess
import sys
import threading
import time

LINES = [b"Kr\n", b"C H4\n", b"12 mg H2\n", b"xyzzy\n"]


def expected_output(command, lines):
    """The output of the program through ordinary, blocking pipes."""
    return subprocess.run(command, input=b"".join(lines), stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout


def paused_input(command):
    """The lines come one at a time with a pause between, through a pipe whose
    reading end is non-blocking."""
    r, w = os.pipe()
    os.set_blocking(r, False)
    p = subprocess.Popen(command, stdin=r, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    os.close(r)

    def feed():
        try:
            for line in LINES:
                time.sleep(0.2)
                os.write(w, line)
        except BrokenPipeError:  # the program stopped reading: the check below tells
            pass
        os.close(w)

    t = threading.Thread(target=feed)
    t.start()
    out = p.communicate(timeout=30)[0]
    t.join()
    return out, p.returncode


def slow_reader(command, lines):
    """Much more output than a pipe holds, into a pipe whose writing end is
    non-blocking and whose reader starts late."""
    r, w = os.pipe()
    os.set_blocking(w, False)
    p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=w, stderr=subprocess.DEVNULL)
    os.close(w)
    writer = threading.Thread(target=lambda: (p.stdin.write(b"".join(lines)), p.stdin.close()))
    writer.start()
    time.sleep(0.5)  # the pipe fills meanwhile
    chunks = []
    while True:
        chunk = os.read(r, 65536)
        if not chunk:
            break
        chunks.append(chunk)
        time.sleep(0.001)
    os.close(r)
    writer.join()
    return b"".join(chunks), p.wait(timeout=30)


def main(console, batch):
    failures = []
    many = LINES * 2000  # about 700 KB of answers
    for name, command, status in (("console", [console], 0), ("batch", [batch], 1)):
        want = expected_output(command, LINES)
        got, code = paused_input(command)
        if got != want or code != status:
            failures.append("%s, paused non-blocking input: status %d, %d bytes of %d: %r" %
                            (name, code, len(got), len(want), got[-200:]))
        want = expected_output(command, many)
        got, code = slow_reader(command, many)
        if got != want or code != status:
            failures.append("%s, non-blocking output: status %d, %d bytes of %d" %
                            (name, code, len(got), len(want)))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
