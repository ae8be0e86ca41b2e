#!/usr/bin/env python3
"""Drives the program in a real terminal, tmux, and reads its screen as a
person sees it: the read-back below the line being typed, gone once the line
is sent (the screen is then exactly what it is with the read-back turned
off), at the bottom of the screen and on a line that wraps; none at a
dialogue's prompt, none with ALEMBRA_NO_READBACK=1, none through a pipe; and
Ctrl-R's search of the lines typed earlier.

    terminal_screen.py ALEMBRA

Runs its own tmux server on a socket of its own, and ends it.
"""
import os
import subprocess
import sys
import time

PROGRAM = None
SOCKET = "alembra-screen-test-%d" % os.getpid()
WIDTH, HEIGHT = 60, 12


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, *args], check=True, capture_output=True,
                          text=True).stdout


class Screen:
    count = 0

    def __init__(self, env=""):
        Screen.count += 1
        self.name = "s%d" % Screen.count
        tmux("new-session", "-d", "-s", self.name, "-x", str(WIDTH), "-y", str(HEIGHT),
             "env TERM=xterm %s %s" % (env, PROGRAM))
        self.wait_for(lambda rows: rows[0].startswith("Welcome to Alembra"))

    def rows(self):
        return tmux("capture-pane", "-p", "-t", self.name).split("\n")[:HEIGHT]

    # Generous: a sanitizer build on a loaded machine can take seconds to
    # draw, and a wait ends as soon as the screen is right.
    def wait_for(self, done, what="the screen", timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            rows = self.rows()
            if done(rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; the screen:\n%s"
                                     % (what, "\n".join(rows)))
            time.sleep(0.02)

    def keys(self, *keys):
        """Sends keys as tmux names them ("Enter", "C-r") or literal text."""
        for k in keys:
            if k in ("Enter", "Up", "BSpace") or k.startswith("C-"):
                tmux("send-keys", "-t", self.name, k)
            else:
                tmux("send-keys", "-t", self.name, "-l", k)

    def settle(self):
        """The screen once it has stopped changing for half a second."""
        last, same_since = None, None
        while True:
            time.sleep(0.1)
            rows = self.rows()
            if rows != last:
                last, same_since = rows, time.monotonic()
            elif time.monotonic() - same_since >= 0.5:
                return rows

    def close(self):
        tmux("kill-session", "-t", self.name)


def cursor_row(screen):
    return int(tmux("display-message", "-p", "-t", screen.name, "#{cursor_y}").strip())


def row_below_input(screen, line_text):
    """Waits until the input row ends with `line_text` and the screen has
    settled; returns the row below."""
    screen.wait_for(lambda r: r[cursor_row(screen)].endswith(line_text),
                    "the line %r" % line_text)
    rows = screen.settle()
    row = cursor_row(screen)
    return rows[row + 1] if row + 1 < HEIGHT else None


def expect_below_input(screen, line_text, want, what):
    """Waits until the input row ends with `line_text` and the row below it
    reads `want`: the read-back is drawn after the typed text, in a write of
    its own, so the two may reach the screen apart."""
    def done(rows):
        row = cursor_row(screen)
        return (rows[row].endswith(line_text) and row + 1 < HEIGHT
                and rows[row + 1] == want)
    screen.wait_for(done, "%s (%r below %r)" % (what, want, line_text))


def expect_equal(got, want, what):
    if got != want:
        raise AssertionError("%s:\n  got  %r\n  want %r" % (what, got, want))


def same_session(keys_per_line, last_answer):
    """Types the lines in two sessions, with and without the read-back: the
    screens must be the same once each line is sent and the last answer is
    in, followed by the prompt."""
    with_read_back, without = Screen(), Screen("ALEMBRA_NO_READBACK=1")
    try:
        for keys in keys_per_line:
            for s in (with_read_back, without):
                s.keys(*keys)
        for s in (with_read_back, without):
            s.wait_for(lambda r: r[-1] == ">" and last_answer in r, "the last answer")
        a, b = with_read_back.settle(), without.settle()
        expect_equal(a, b, "the screen after the lines were sent, with the read-back and without")
        return a
    finally:
        with_read_back.close()
        without.close()


def read_back_while_typing():
    s = Screen()
    try:
        s.keys("H2O")
        expect_below_input(s, "> H2O", "formula H2 (the rest is not read; try H2 O)",
                           "the read-back of H2O")
        s.keys("C-u", "Kr")
        expect_below_input(s, "> Kr", "element Krypton", "the read-back of Kr")
        s.keys("Enter")
        rows = s.wait_for(lambda r: "Boiling point: 120.85 K" in r, "Krypton's report")
        if any("element Krypton" in r for r in rows):
            raise AssertionError("the read-back stayed after Enter:\n" + "\n".join(rows))
        # None at a dialogue's prompt: its entries are numbers, not queries.
        s.keys("boyle", "Enter")
        s.wait_for(lambda r: any(x.startswith("Pressure 1:") for x in r), "the dialogue")
        s.keys("100")
        below = row_below_input(s, "Pressure 1: 100")
        expect_equal(below or "", "", "the row below a dialogue's entry")
        s.keys("C-c")
        s.wait_for(lambda r: r[cursor_row(s)] == ">", "the prompt after Ctrl-C")
    finally:
        s.close()
    off = Screen("ALEMBRA_NO_READBACK=1")
    try:
        off.keys("H2O")
        expect_equal(row_below_input(off, "> H2O") or "", "", "the row below H2O, turned off")
    finally:
        off.close()


def gone_once_sent():
    """Lines sent, abandoned with Ctrl-C, wrapped past the terminal's width and
    typed on its last row: the screen is as it is without the read-back."""
    long_line = " ".join(["C6 H12 O6"] * 8)  # wraps
    same_session([
        ["Kr", "Enter"], ["H2O", "Enter"], ["12 mg H2", "Enter"], ["xyz", "C-c"],
        [long_line, "Enter"],
        ["help", "Enter"],  # the help text fills the screen: the prompt is on its last row
        ["Na Cl", "Enter"], [long_line, "Enter"],
    ], "Formula weight: 1441.2615")
    # On the last row, the read-back scrolls the screen up by a row.
    s = Screen()
    try:
        s.keys("help", "Enter")
        s.wait_for(lambda r: cursor_row(s) == HEIGHT - 1, "the prompt on the last row")
        s.keys("Kr")
        rows = s.wait_for(lambda r: r[-1] == "element Krypton", "the read-back on the last row")
        expect_equal(rows[-2], "> Kr", "the line above its read-back")
    finally:
        s.close()


def history_search():
    s = Screen()
    try:
        s.keys("Fe2 O3", "Enter", "Kr", "Enter")
        s.wait_for(lambda r: r[cursor_row(s)] == ">" and "Boiling point: 120.85 K" in r)
        # The newest line that holds the text typed, shown in the line.
        s.keys("C-r", "Fe")
        row_below_input(s, "(history 'Fe') Fe2 O3")
        # Enter sends it, and the line on the screen is the line sent. The
        # first answer to Fe2 O3 may still be on the screen: what is waited
        # for is the prompt after an answer below the line sent.
        s.keys("Enter")

        def sent_and_answered(rows):
            row = cursor_row(s)
            if rows[row] != ">" or "> Fe2 O3" not in rows[:row]:
                return False
            sent = max(i for i in range(row) if rows[i] == "> Fe2 O3")
            return "Formula weight: 159.6922" in rows[sent:row]
        s.wait_for(sent_and_answered, "the line sent, Fe2 O3, answered below it")
        # Text that no line holds says so; Ctrl-G gives the line back.
        s.keys("Na", "C-r", "zz")
        row_below_input(s, "(history 'zz', not found) Na")
        s.keys("C-g")
        row_below_input(s, "> Na")
        # Walking on with Up leaves the search: Enter then sends the line shown,
        # not an empty one.
        s.keys("C-u", "C-r", "Kr", "Up")
        s.wait_for(lambda r: r[cursor_row(s)].startswith("> ") and len(r[cursor_row(s)]) > 2,
                   "a line from the history after Up")
        s.keys("Enter")
        rows = s.settle()
        if "Error: bad query. Have you read the manual?" in rows:
            raise AssertionError("Up after Ctrl-R sent a line without an answer:\n"
                                 + "\n".join(rows))
    finally:
        s.close()


def none_in_a_pipe():
    p = subprocess.run([PROGRAM], input=b"H2O\nKr\n", capture_output=True, timeout=10)
    for text in (b"the rest is not read", b"element Krypton", b"\x1b["):
        if text in p.stdout:
            raise AssertionError("a read-back through a pipe: %r" % p.stdout)


def main():
    global PROGRAM
    PROGRAM = os.path.abspath(sys.argv[1])
    # A session that outlives the others, so that the server never ends
    # between two screens: a new session asked of a server that is ending
    # because its last session closed fails.
    tmux("new-session", "-d", "-s", "keeper", "sleep 600")
    try:
        read_back_while_typing()
        gone_once_sent()
        history_search()
        none_in_a_pipe()
    finally:
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], capture_output=True)
    print("read-back and history search on the screen of a real terminal")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print(e)
        sys.exit(1)
