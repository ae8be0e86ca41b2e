#!/usr/bin/env python3
"""alembra-batch under address-space limits. A long line costs a few bytes of
memory a byte, so that with that much its record is whole: the line itself
in JSON, and the spelling suggested for it. And just above the least memory
each program starts in, everything it says is true: alembra-batch answers each line or says that memory ran out for it, in
plain text and JSON, with the status that says so, and reads the end of the
input as no line at all; the console answers each line once, with status 0
and nothing on standard error. The least memory is found here, by halving,
as the lowest address-space limit at which the program ends well on empty
input, or tells its version (it moves as the programs grow).

    memory_limits.py ALEMBRA_BATCH ALEMBRA
"""
import json
import resource
import subprocess
import sys

KIB = 1024
WELCOME = b'Welcome to Alembra 0.3. Type "help" for help.\n'
BAD = b"Error: bad query. Have you read the manual?"
KRYPTON = (b"Krypton (Kr)\nAtomic weight: 83.800003 g/mol\nAtomic number: 36\n"
           b"Electronegativity: 0.0\nOxidation states: \nBoiling point: 120.85 K")


def run(command, stdin, limit):
    def cap():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    p = subprocess.run(command, input=stdin, capture_output=True, preexec_fn=cap, timeout=30)
    return p.returncode, p.stdout, p.stderr


def lowest_start(command, starts):
    """The lowest limit, to 16 KiB, at which the program run as the command
    says ends well on empty input."""
    low, high = 256 * KIB, 64 * 1024 * KIB
    assert starts(run(command, b"", high)), "the program does not start at all"
    while high - low > 16 * KIB:
        middle = (low + high) // 2
        if starts(run(command, b"", middle)):
            high = middle
        else:
            low = middle
    return high


def said_memory_ran_out(status, out, err, lines):
    """Whether alembra-batch, given that many lines, wrote no record at all
    and said why: memory ran out before the first line, or for every
    record, even its place."""
    missing = b"alembra-batch: memory ran out; %d records are missing\n" % lines
    return status == 1 and out == b"" and (
        err == b"alembra-batch: memory ran out\n" or err.endswith(missing))


def batch_problems(batch, limit):
    problems = []
    status, out, err = run([batch], b"", limit)
    if (status, out, err) != (0, b"", b""):
        problems.append("empty input: status %d, %r, %r" % (status, out[:80], err[:80]))
    # Each line is answered, or said to have run out of memory, and no line is
    # told of twice or left out.
    status, out, err = run([batch], b"Kr\nXx\n", limit)
    if not said_memory_ran_out(status, out, err, 2):
        records = out.split(b"\n\n")
        diagnostics = err.splitlines()
        if (status != 1 or records[-1] != b"" or len(records) != 3 or
                records[0] not in (KRYPTON, BAD) or records[1] != BAD or
                not set(diagnostics) <= {b"Xx: no answer", b"line 1: no answer; memory ran out",
                                         b"line 2: no answer; memory ran out",
                                         b"Kr: no answer; memory ran out",
                                         b"Xx: no answer; memory ran out"} or
                len(diagnostics) != (records[0] == BAD) + 1):
            problems.append("plain: status %d, %r, %r" % (status, out[:200], err[:200]))
    status, out, err = run([batch, "--json"], b"Kr\nXx\n", limit)
    try:
        lines = out.split(b"\n")
        parsed = [json.loads(line) for line in lines[:-1]]
        good = said_memory_ran_out(status, out, err, 2) or (
            status == 1 and lines[-1] == b"" and [r["line"] for r in parsed] == [1, 2]
            and not parsed[1]["answered"])
    except ValueError:
        good = False
    if not good:
        problems.append("JSON: status %d, %r, %r" % (status, out[:200], err[:200]))
    return problems


def console_problems(console, limit):
    status, out, err = run([console], b"Kr\nXx\n", limit)
    if status != 0 or err or out not in (
            WELCOME + b"> " + first + b"\n\n> " + BAD + b"\n\n> " for first in (KRYPTON, BAD)):
        return ["status %d, %r, %r" % (status, out[:200], err[:200])]
    return []


def long_line_problems(batch):
    """A long line in a few bytes of address space a byte, whole in each
    record: the line, its spelling suggested (twice the line), its formula
    and answer. Each limit is about 1.25 times what the line takes, and about
    half of what it took while records were held whole and a suggestion was
    printed again to be checked."""
    problems = []
    mib = 1024 * KIB
    spaces = b" " * (10 * mib) + b"\n"
    capitals = b"H" * (10 * mib) + b"\n"
    small = b"h" * (10 * mib) + b"\n"
    formula = b"C6 H12 O6 " * mib + b"\n"
    spelled = " ".join("H" * (10 * mib))

    def record_of(out):
        return json.loads(out or b"{}")

    cases = [
        ("10 MiB of spaces", spaces, ["--json"], 20,
         lambda s, out, err: s == 1 and record_of(out).get("input") == spaces[:-1].decode()),
        ("10 MiB of H", capitals, ["--json"], 80,
         lambda s, out, err: s == 1 and record_of(out).get("suggestion") == spelled),
        ("10 MiB of h", small, ["--json"], 64,
         lambda s, out, err: s == 1 and record_of(out).get("suggestion") == spelled),
        ("10 MiB of H, plain", capitals, [], 80,
         lambda s, out, err: s == 1 and out == BAD + b"\n\n" and
         err.endswith(b"...: no answer; try " + b"H " * 30 + b"...\n")),
        ("a 10 MiB formula", formula, ["--json"], 52,
         lambda s, out, err: s == 0 and record_of(out).get("compound", {}).get("hill") ==
         "C%dH%dO%d" % (6 * mib, 12 * mib, 6 * mib)),
        ("a 10 MiB formula, plain", formula, [], 52,
         lambda s, out, err: s == 0 and out.startswith(b"Compound: C6 H12 O6 C6") and
         out.endswith(b"\n\n")),
    ]
    for name, text, args, limit_mib, good in cases:
        for threads in ("-j1", "-j2"):
            status, out, err = run([batch, threads] + args, text, limit_mib * mib)
            try:
                ok = good(status, out, err)
            except ValueError:
                ok = False
            if not ok:
                problems.append("%s %s %s in %d MiB: status %d, %r, %r" % (
                    name, threads, " ".join(args), limit_mib, status, out[:200], err[-200:]))
    return problems


def main(batch, console):
    failures = ["alembra-batch: " + p for p in long_line_problems(batch)]
    for name, command, starts, problems in (
            ("alembra-batch", [batch, "--version"], lambda r: r[:2] == (0, b"alembra-batch 0.3\n"),
             lambda l: batch_problems(batch, l)),
            ("alembra", [console], lambda r: r[0] == 0 and r[1] == WELCOME + b"> ",
             lambda l: console_problems(console, l))):
        floor = lowest_start(command, starts)
        print("%s starts at %d KiB" % (name, floor // KIB))
        # A margin above the floor, where the start itself may still vary
        # with where the kernel places things; then 1 MiB in steps.
        for limit in range(floor + 64 * KIB, floor + 1088 * KIB, 32 * KIB):
            for p in problems(limit):
                failures.append("%s at %d KiB: %s" % (name, limit // KIB, p))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
