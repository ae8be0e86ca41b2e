#!/usr/bin/env python3
"""A program talking to Alembra through pipes sees each answer and the next
prompt before Alembra waits for the next line: output is flushed before every
read that would block, while lines already at hand are answered in a batch."""
import os
import select
import subprocess
import sys
import time


def read_until(stream, text, timeout=5.0):
    deadline = time.monotonic() + timeout
    seen = b""
    fd = stream.fileno()
    while text.encode() not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise AssertionError("no %r within %ss; got %r" % (text, timeout, seen))
        chunk = os.read(fd, 4096)
        if not chunk:
            raise AssertionError("output ended before %r; got %r" % (text, seen))
        seen += chunk
    return seen


def main(program):
    p = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        read_until(p.stdout, "help.\n> ")
        p.stdin.write(b"Kr\n")
        p.stdin.flush()
        read_until(p.stdout, "Boiling point: 120.85 K\n\n> ")
        # Two lines at once, then a dialogue prompt that waits for its entry.
        p.stdin.write(b"C H4\nboyle\n")
        p.stdin.flush()
        read_until(p.stdout, "Pressure 1: ")
        p.stdin.write(b"100\n2\n\n4\n")
        p.stdin.flush()
        read_until(p.stdout, "Pressure 2: 50.0\n\n\n> ")
        p.stdin.write(b"quit\n")
        p.stdin.flush()
        if p.wait(timeout=5) != 0:
            raise AssertionError("exit status %d" % p.returncode)
    finally:
        if p.poll() is None:
            p.kill()


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except AssertionError as e:
        print(e)
        sys.exit(1)
