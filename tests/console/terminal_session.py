#!/usr/bin/env python3
"""Drives the program on a pseudo-terminal, as a person would: edits a line
with the cursor keys, recalls one with Up, completes words with Tab, abandons
a line and a dialogue with Ctrl-C, and ends with Ctrl-D. Checks what appears
on the screen and that the program ends with status 0."""
import os
import pty
import select
import sys
import time

UP, LEFT, RIGHT = "\x1b[A", "\x1b[D", "\x1b[C"
CTRL_A, CTRL_C, CTRL_D, CTRL_E, CTRL_U = "\x01", "\x03", "\x04", "\x05", "\x15"
TAB = "\t"


class Session:
    def __init__(self, program, term="xterm"):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            if term is None:
                os.environ.pop("TERM", None)
            else:
                os.environ["TERM"] = term
            os.execv(program, [program])
        self.screen = b""
        self.mark = 0

    def read_until(self, text, timeout=5.0):
        """Reads output until `text` appears after the current mark; returns
        the screen from the mark to the end of `text`."""
        deadline = time.monotonic() + timeout
        want = text.encode()
        while want not in self.screen[self.mark:]:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(
                    "timed out waiting for %r; screen after mark:\n%s"
                    % (text, self.screen[self.mark:].decode(errors="replace")))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    raise AssertionError("program ended while waiting for %r" % text)
                self.screen += chunk
        start = self.mark
        self.mark = self.screen.index(want, self.mark) + len(want)
        return self.screen[start:self.mark]

    def type(self, keys):
        for key in keys:
            os.write(self.fd, key.encode())
            time.sleep(0.02)

    def exit_status(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:  # drain, so the program never blocks on a full terminal
                if select.select([self.fd], [], [], 0.05)[0]:
                    self.screen += os.read(self.fd, 4096)
            except OSError:
                pass
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return status
        raise AssertionError("program did not end")


def expect_exit_zero(s):
    status = s.exit_status()
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise AssertionError("exit status %r, expected 0" % status)


def expect_ends_on_new_line(s):
    """After Ctrl-D the program has left the prompt's line: what it wrote after
    the mark ends with a line break, and no "^D" is shown."""
    rest = s.screen[s.mark:]
    if not rest.endswith(b"\n") or b"^D" in rest:
        raise AssertionError("the screen does not end on a new line after Ctrl-D: %r" % rest)


def plain_terminal(program, term):
    """A terminal that is not a real one gets the plain line reader."""
    s = Session(program, term)
    s.read_until("> ")
    s.type(["Kr\r"])
    s.read_until("Krypton (Kr)")
    s.read_until("> ")
    s.type([CTRL_D])
    expect_exit_zero(s)


def end_of_input_in_dialogue(program):
    """Ctrl-D at a dialogue prompt ends the input for good: the remaining
    entries are blank, and the program then ends with status 0."""
    s = Session(program)
    s.read_until("> ")
    s.type(["boyle\r", "100\r"])
    s.read_until("Volume 1: ")
    s.type([CTRL_D])
    s.read_until("You're supposed to leave one thing blank!")
    s.read_until("> ")
    expect_exit_zero(s)
    expect_ends_on_new_line(s)


def tab_completion(program):
    """Tab completes command words (with their letter case, only as the first
    word) and element symbols and names (in any letter case, in any word);
    where the candidates part, it lists them."""
    s = Session(program)
    s.read_until("> ")
    # A command word.
    s.type(["boy", TAB, "\r"])
    s.read_until("Pressure 1: ")
    s.type([CTRL_C])
    s.read_until("> ")
    # An element name, typed in lower case, completed in the table's letters
    # (the editor redraws the line, so only the answer is checked).
    s.type(["kryp", TAB, "\r"])
    s.read_until("Krypton (Kr)")
    s.read_until("> ")
    # A name in the formula of an amount; a command word is not offered there.
    s.type(["2 mol Na chlor", TAB, "\r"])
    s.read_until("2 mol of Na Cl, 116.88495 g, 44.839054 L at STP")
    s.read_until("> ")
    s.type(["2 mol bo", TAB])
    listed = s.read_until("Boron")
    if b"Bohrium" not in listed or b"boyle" in listed:
        raise AssertionError("listed for \"bo\" after the first word: %r" % listed)
    s.read_until("> 2 mol bo")
    s.type([CTRL_U])
    # Symbols and names that begin alike are listed, and the line stays.
    s.type(["Na C", TAB])
    listed = s.read_until("Curium")  # the last of them
    s.read_until("> Na C")
    if b"Cl " not in listed or b"Chlorine" not in listed:
        raise AssertionError("listed for \"C\": %r" % listed)
    s.type(["l\r"])
    s.read_until("Compound: Na Cl (table salt, ionic, dissolves easily in water)")
    s.read_until("> ")
    # On an empty line, Tab lists the command words.
    s.type([TAB])
    s.read_until("combinedgas")
    s.read_until("> ")
    s.type(["quit\r"])
    expect_exit_zero(s)


def main(program):
    end_of_input_in_dialogue(program)
    tab_completion(program)
    plain_terminal(program, "dumb")
    plain_terminal(program, None)
    s = Session(program)
    s.read_until("> ")
    # Typed out of order and mended with the cursor keys: "r", Left, "K".
    s.type(["r", LEFT, "K", "\r"])
    s.read_until("Krypton (Kr)")
    s.read_until("> ")
    # Ctrl-D inside a line deletes the character under the cursor.
    s.type(["Kxr", LEFT, LEFT, CTRL_D, "\r"])
    s.read_until("Krypton (Kr)")
    s.read_until("> ")
    # Emacs keys: go to the start, type, go to the end.
    s.type(["H4", CTRL_A, "C ", CTRL_E, "\r"])
    s.read_until("Compound: C H4 (methane, or natural gas)")
    s.read_until("> ")
    # Up recalls the previous line.
    s.type([UP, "\r"])
    s.read_until("Formula weight: 16.042759")
    s.read_until("> ")
    # Ctrl-C abandons the line being typed; the next line is still answered.
    s.type(["xyz", CTRL_C])
    s.read_until("> ")
    s.type(["36\r"])
    s.read_until("Krypton (Kr)")
    s.read_until("> ")
    # Ctrl-C at a dialogue prompt abandons the dialogue.
    s.type(["boyle\r"])
    s.read_until("Pressure 1: ")
    s.type(["100\r"])
    s.read_until("Volume 1: ")
    s.type([CTRL_C])
    s.read_until("> ")
    s.type(["12 mg H2\r"])
    s.read_until("0.005952735 mol of H2, 3/250 g, 0.1334575 L at STP")
    s.read_until("> ")
    # A pasted block of lines is answered line by line.
    os.write(s.fd, b"Kr\rNa Cl\r")
    s.read_until("Krypton (Kr)")
    s.read_until("Compound: Na Cl (table salt, ionic, dissolves easily in water)")
    s.read_until("> ")
    # Bytes that are not UTF-8 reach the program as typed: the amount grammar
    # stops at the byte above 126, so " O" after it is not part of the formula.
    os.write(s.fd, b"2 mol H2\xff O\r")
    s.read_until("2 mol of H2, 4.0317602 g, 44.839054 L at STP")
    s.read_until("> ")
    # A dialogue still works at the terminal.
    s.type(["boyle\r", "100\r", "2\r", "\r", "4\r"])
    s.read_until("Pressure 2: 50.0")
    s.read_until("> ")
    # Ctrl-D on an empty line ends the program with status 0, on a new line.
    s.type([CTRL_D])
    expect_exit_zero(s)
    expect_ends_on_new_line(s)


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except AssertionError as e:
        print(e)
        sys.exit(1)
