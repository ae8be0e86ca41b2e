#!/usr/bin/env python3
"""Tests of alembra-batch as a script runs it: plain answers as the console
prints them, JSON Lines parsed by Python's json module, every exit status,
arguments against standard input, the gas-law options, the diagnostics, and
hostile input (empty lines, a 5 MB line, NUL bytes, CR LF, bytes that are not
UTF-8, a closed standard output).

    batch_test.py ALEMBRA_BATCH ALEMBRA TRANSCRIPTS_DIR
"""
import json
import os
import select
import subprocess
import sys
import tempfile
import time
import unittest

BATCH = CONSOLE = TRANSCRIPTS = None
BAD_QUERY = "Error: bad query. Have you read the manual?"
COMMAND_WORDS = {"quit", "bye", "help", "?", "idealgas", "combinedgas", "boyle", "charles", "law"}


def run(args=(), stdin=b"", program=None):
    """Runs the program; returns (status, stdout bytes, stderr text)."""
    p = subprocess.run([program or BATCH, *args], input=stdin, capture_output=True, timeout=60)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


def records(stdout):
    """The JSON objects of JSON Lines output, each line parsed on its own."""
    lines = stdout.split(b"\n")
    assert lines[-1] == b"", "the output does not end with a line break"
    return [json.loads(line) for line in lines[:-1]]


def console_answers(lines):
    """What the console prints for query lines, without its welcome line and
    prompts: the bytes plain batch output must equal."""
    status, out, _ = run(stdin=b"".join(l + b"\n" for l in lines), program=CONSOLE)
    assert status == 0
    welcome_end = out.index(b"\n") + 1
    prompt = b"\n\n> "
    assert out.endswith(b"> ")
    return out[welcome_end:].removeprefix(b"> ")[:-2].replace(prompt, b"\n\n")


class PlainOutput(unittest.TestCase):
    def test_answers_are_the_consoles_byte_for_byte(self):
        lines = []
        for name in ("queries", "elements", "hostile_amounts", "hostile_bytes", "crlf_line_endings"):
            with open(os.path.join(TRANSCRIPTS, name + ".in"), "rb") as f:
                for line in f.read().split(b"\n"):
                    line = line.removesuffix(b"\r")
                    if line not in (w.encode() for w in COMMAND_WORDS) and line:
                        lines.append(line)
        self.assertGreater(len(lines), 50)
        _, out, _ = run(stdin=b"\n".join(lines) + b"\n")
        self.assertEqual(out, console_answers(lines))
        # The same lines given as arguments give the same bytes, unless a NUL
        # byte, which no argument can hold, is in one.
        with_args = [l for l in lines if b"\0" not in l]
        _, out_args, _ = run(args=["--", *with_args])
        self.assertEqual(out_args, console_answers(with_args))

    def test_help_is_answered_and_other_command_words_are_no_query(self):
        status, out, err = run(["help", "?", "quit", "boyle", "law", "Kr"])
        self.assertEqual(status, 1)
        help_text = console_answers([b"help"]).decode()
        self.assertTrue(help_text.startswith("Welcome to Alembra, a program"))
        self.assertEqual(out.decode(), help_text * 2 + (BAD_QUERY + "\n\n") * 3
                         + console_answers([b"Kr"]).decode())
        self.assertEqual(err.splitlines(), [
            "quit: no answer; it only ends the console",
            "boyle: no answer; solve the law with --law boyle",
            "law: no answer; solve a gas law with --law NAME",
        ])

    def test_empty_lines_are_lines_without_an_answer(self):
        status, out, err = run(stdin=b"Kr\n\n\nAr\n")
        self.assertEqual(status, 1)
        answers = out.decode().split("\n\n")
        self.assertEqual(answers[1:3], [BAD_QUERY, BAD_QUERY])
        self.assertTrue(answers[3].startswith("Argon"))
        self.assertEqual(err, "(empty line): no answer\n" * 2)


class JsonOutput(unittest.TestCase):
    def test_fields_of_each_kind(self):
        lines = ["Kr", "Bh", "H2O", "C6 H12 O6", "12 mg H2", "5 ml H2 O", "NaCl", "xyz", "help", "quit"]
        status, out, _ = run(["--json", *lines])
        self.assertEqual(status, 1)
        r = records(out)
        self.assertEqual([x["line"] for x in r], list(range(1, len(lines) + 1)))
        self.assertEqual([x["input"] for x in r], lines)
        self.assertEqual([x["kind"] for x in r], ["element", "element", "compound", "compound", "amount",
                                                  "amount", "none", "none", "help", "command"])
        self.assertEqual([x["answered"] for x in r], [True] * 6 + [False, False, True, False])
        kr, bh, water, glucose, h2, nil, nacl, xyz, help_, quit = r

        self.assertEqual(kr["element"], {
            "name": "Krypton", "symbol": "Kr", "atomic_number": 36,
            "atomic_weight": {"text": "83.800003", "value": 83.800003},
            "electronegativity": {"text": "0.0", "value": 0.0},
            "oxidation_states": "",
            "boiling_point": {"text": "120.85", "value": 120.85}})
        self.assertIsNone(bh["element"]["electronegativity"])
        self.assertIsNone(bh["element"]["boiling_point"])

        self.assertEqual(water["compound"], {
            "formula": "H2", "name": "diatomic hydrogen", "description": None,
            "weight": {"text": "2.0158801", "value": 2.0158801}, "charge": 0,
            "composition": [{"symbol": "H", "count": {"text": "2", "value": 2},
                             "mass": {"text": "2.0158801", "value": 2.0158801},
                             "percent": {"text": "100.0", "value": 100.0}}],
            "hill": "H2", "hill_spaced": "H2",
            "read_length": 2, "read_whole": False, "folded": [], "suggestion": "H2 O"})
        self.assertEqual(glucose["compound"]["description"], "a simple sugar")
        self.assertTrue(glucose["compound"]["read_whole"])

        # A ratio is no JSON number: its value is the nearest double.
        self.assertEqual(h2["amount"], {
            "formula": "H2",
            "moles": {"text": "0.005952735", "value": 0.005952735},
            "grams": {"text": "3/250", "value": 0.012},
            "liters": {"text": "0.1334575", "value": 0.1334575},
            "charge": 0, "read_length": 8, "read_whole": True, "suggestion": None})
        self.assertEqual(nil["amount"], {"formula": "H2 O", "moles": None, "grams": None, "liters": None,
                                         "charge": 0, "read_length": 9, "read_whole": True,
                                         "suggestion": None})
        self.assertEqual(nacl["suggestion"], "Na Cl")
        self.assertEqual(nacl["error"]["code"], "not_found")
        self.assertIsNone(xyz["suggestion"])
        for x in (nacl, xyz, quit):
            self.assertEqual(x["text"], BAD_QUERY)
        # The text is what plain output prints for the line.
        _, plain, _ = run(lines)
        self.assertEqual("".join(x["text"] + "\n\n" for x in r), plain.decode())

    def test_numbers_that_are_no_json_numbers(self):
        _, out, _ = run(["--json", "1/3 mol H2", "12 Ymol H2", "5. g H2"])
        third, yotta, point = records(out)
        self.assertEqual(third["amount"]["moles"], {"text": "1/3", "value": 1 / 3})
        self.assertEqual(yotta["amount"]["moles"],
                         {"text": "12000000000000000000000000", "value": 12000000000000000000000000})
        self.assertEqual(point["amount"]["grams"], {"text": "5", "value": 5})

    def test_any_bytes_give_valid_json(self):
        lines = [b"K\0r", b"\xff\xfe", b"a\x01b\x7f", b'"quoted" \\ back', b"\xc3\xa9t\xe9", b"\xed\xa0\x80"]
        status, out, err = run(["--json"], stdin=b"\n".join(lines) + b"\n")
        self.assertEqual(status, 1)
        inputs = [x["input"] for x in records(out)]
        self.assertEqual(inputs, ["K\0r", "\ufffd\ufffd", "a\x01b\x7f", '"quoted" \\ back',
                                  "\u00e9t\ufffd", "\ufffd\ufffd\ufffd"])
        out.decode("utf-8")  # strict: the output is UTF-8 throughout
        self.assertIn("K\\x00r: no answer", err)
        self.assertIn("\\xff\\xfe: no answer", err)


class TerminalSafeDiagnostics(unittest.TestCase):
    """What standard error shows of the user's text cannot command a terminal:
    no escape sequence, no C1 control, in usage errors and line diagnostics."""

    def test_controls_are_shown_as_bytes(self):
        cases = [
            (["--law", "boyle", "p1=\x1b]0;pwned\x07", "v1=2", "v2=3"],
             "p1=\\x1b]0;pwned\\x07"),
            (["--\x1b[2J"], "--\\x1b[2J"),
            ([b"K\xc2\x9b31mr"], "K\\xc2\\x9b31mr: no answer"),  # CSI as a C1 control
            ([b"\xc2\x85Kr\x7f"], "\\xc2\\x85Kr\\x7f: no answer"),
        ]
        for args, shown in cases:
            with self.subTest(args=args):
                _, _, err = run(args)
                self.assertIn(shown, err)
                self.assertFalse(set(err) & {"\x1b", "\x07", "\x7f", "\x85", "\x9b"}, err)
        # Characters past ASCII that command nothing are shown as they are.
        _, _, err = run([b"\xc2\xa0Kr \xc3\xa9"])
        self.assertIn("\u00a0Kr \u00e9: no answer", err)


class ExitStatus(unittest.TestCase):
    def test_each_status(self):
        cases = [
            (["Kr", "C H4", "12 mg H2", "help"], 0),
            (["Kr", "Xx", "Ar"], 1),
            ([""], 1),
            (["H2O"], 0),  # read in part is still answered
            (["--bogus"], 2),
            (["Kr", "-5 g H2"], 2),
            (["--law", "hooke"], 2),
            (["--law", "boyle", "p1=1", "v1=2", "v2=0"], 1),  # no solution
            (["--help"], 0),
            (["--version"], 0),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual(status, expected, err)
        self.assertEqual(run([], b"")[0], 0)  # no line at all: nothing left unanswered

    def test_output_that_fails_is_no_success(self):
        for args in (["--help"], ["--version"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                p = subprocess.run([BATCH, *args], stdout=full, timeout=60)
                self.assertEqual(p.returncode, 1)

    def test_standard_input_that_cannot_be_read(self):
        with tempfile.TemporaryDirectory() as d:
            cases = [
                ("a directory", lambda: os.open(d, os.O_RDONLY), "Is a directory"),
                ("write-only", lambda: os.open(os.path.join(d, "f"), os.O_WRONLY | os.O_CREAT),
                 "Bad file descriptor"),
                ("closed", None, "Bad file descriptor"),
            ]
            for name, opener, reason in cases:
                with self.subTest(stdin=name):
                    fd = opener() if opener else None
                    # A closed standard input: the child closes it before it starts.
                    p = subprocess.run([BATCH, "-q"], stdin=fd, capture_output=True, timeout=60,
                                       preexec_fn=None if opener else lambda: os.close(0))
                    if fd is not None:
                        os.close(fd)
                    self.assertEqual(p.returncode, 1)
                    self.assertEqual(p.stderr.decode(),
                                     "alembra-batch: cannot read standard input: %s\n" % reason)

    def test_input_that_is_the_output_is_refused(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "lines")
            refusal = b"alembra-batch: standard input is the file that the output goes to\n"
            # Only the refusal itself is written, to standard error.
            for stream, written in (("stdout", b""), ("stderr", refusal)):
                with self.subTest(output=stream):
                    with open(path, "wb") as f:
                        f.write(b"Kr\nXx\n")
                    with open(path, "rb") as i, open(path, "ab") as o:
                        streams = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
                        streams[stream] = o
                        p = subprocess.run([BATCH], stdin=i, timeout=10, **streams)
                    self.assertEqual(p.returncode, 2)
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), b"Kr\nXx\n" + written)

    def test_a_usage_error_answers_nothing(self):
        status, out, err = run(["Kr", "--jsn"], b"Ar\n")
        self.assertEqual((status, out), (2, b""))
        self.assertEqual(err, 'alembra-batch: unknown option "--jsn" (a line that starts with "-" '
                              'goes after "--")\nTry "alembra-batch --help" for more.\n')

    def test_help_and_version(self):
        status, out, _ = run(["--help"])
        self.assertTrue(out.startswith(b"Usage: alembra-batch [OPTION]... [LINE]..."))
        self.assertEqual(run(["--version"])[1], b"alembra-batch 0.3\n")


class ArgumentsAndInput(unittest.TestCase):
    def test_arguments_leave_standard_input_unread(self):
        _, out, _ = run(["Kr"], stdin=b"Ar\n")
        self.assertTrue(out.startswith(b"Krypton") and b"Argon" not in out)
        _, out, _ = run(["--json"], stdin=b"Ar\n")
        self.assertEqual(records(out)[0]["input"], "Ar")

    def test_option_looking_lines_after_double_dash(self):
        status, out, err = run(["--json", "--", "--json", "-q", "Kr"])
        self.assertEqual(status, 1)
        self.assertEqual([x["input"] for x in records(out)], ["--json", "-q", "Kr"])
        self.assertIn("--json: no answer", err)

    def test_line_endings(self):
        # CR LF, a lone CR inside a line, and a last line without a line break.
        _, out, _ = run(["--json"], stdin=b"Kr\r\nA\rr\nC H4")
        self.assertEqual([x["input"] for x in records(out)], ["Kr", "A\rr", "C H4"])
        self.assertEqual([x["kind"] for x in records(out)], ["element", "none", "compound"])

    def test_many_lines_keep_their_order(self):
        lines = [b"Kr", b"C H4", b"", b"12 mg H2", b"NaCl", b"36"] * 20000
        status, out, _ = run(["--json", "-q"], stdin=b"\n".join(lines) + b"\n")
        r = records(out)
        self.assertEqual(status, 1)
        self.assertEqual(len(r), len(lines))
        self.assertEqual([x["input"].encode() for x in r], lines)
        self.assertEqual([x["line"] for x in r], list(range(1, len(lines) + 1)))

    def test_five_megabyte_lines(self):
        formula = b"C H4 O2 " * (5 * 1024 * 1024 // 8) + b"H"
        word = b"x" * (5 * 1024 * 1024)
        status, out, err = run(["--json"], stdin=b"Kr\n" + formula + b"\n" + word + b"\nAr\n")
        kr, f, w, ar = records(out)
        self.assertEqual((kr["kind"], f["kind"], w["kind"], ar["kind"]),
                         ("element", "compound", "none", "element"))
        self.assertEqual(f["input"].encode(), formula)
        self.assertEqual(f["compound"]["read_length"], len(formula))
        self.assertEqual(len(w["input"]), len(word))
        self.assertEqual(status, 1)
        # The diagnostic stays short.
        self.assertEqual(err, "x" * 60 + "...: no answer\n")

    def test_answers_arrive_before_the_next_line_is_sent(self):
        p = subprocess.Popen([BATCH], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            for line, answer_end in ((b"Kr\n", b"120.85 K\n\n"), (b"C H4\n", b"16.042759\n\n")):
                p.stdin.write(line)
                p.stdin.flush()
                seen = b""
                deadline = time.monotonic() + 10
                while not seen.endswith(answer_end):
                    left = deadline - time.monotonic()
                    self.assertTrue(left > 0 and select.select([p.stdout], [], [], left)[0],
                                    "no answer to %r; got %r" % (line, seen))
                    chunk = os.read(p.stdout.fileno(), 4096)
                    self.assertTrue(chunk, "output ended")
                    seen += chunk
            p.stdin.close()
            self.assertEqual(p.wait(timeout=10), 0)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()


class ClosedOutput(unittest.TestCase):
    def reader_that_stops_early(self, first_lines):
        with tempfile.TemporaryFile() as lines:
            lines.write(first_lines + b"Kr\nC6 H12 O6\n12 mg H2\n" * 20000)
            lines.seek(0)
            p = subprocess.Popen([BATCH], stdin=lines, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
            p.stdout.read(100)
            p.stdout.close()  # the reader goes away, as "| head -c 100" does
            err = p.stderr.read()
            return p.wait(timeout=60), err

    def test_quiet_exit_with_the_status_so_far(self):
        self.assertEqual(self.reader_that_stops_early(b""), (0, b""))
        status, err = self.reader_that_stops_early(b"Xx\n")
        self.assertEqual(status, 1)
        self.assertEqual(err, b"Xx: no answer\n")

    def test_output_that_cannot_be_written_at_all(self):
        p = subprocess.run([BATCH, "Kr"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           timeout=60, preexec_fn=lambda: os.close(1))
        self.assertEqual((p.returncode, p.stderr), (1, b""))


class GasLaws(unittest.TestCase):
    def test_each_law(self):
        cases = [
            (["boyle", "p1=100", "v1=2", "v2=4"], "Pressure 2: 50.0"),
            (["charles", "t1=300", "v1=2", "v2=4"], "Temperature 2: 600.0"),
            (["idealgas", "v=22.4", "n=1", "temp=273.15"], "Pressure: 101.38831"),
            (["combinedgas", "t1=300", "p1=100", "n1=1", "t2=600", "v2=4", "p2=100", "n2=1"],
             "Volume 1: 2.0"),
            (["boyle", "p1=0", "v1=2", "p2=", "v2=4"], "Pressure 2: 0.0"),  # zero is a value
        ]
        for args, line in cases:
            with self.subTest(args=args):
                status, out, err = run(["--law", *args])
                self.assertEqual((status, out.decode(), err), (0, line + "\n\n", ""))

    def test_json(self):
        status, out, _ = run(["--json", "--law=boyle", "v2=4", "p1=100", "v1=2"])
        self.assertEqual(status, 0)
        self.assertEqual(records(out), [{
            "law": "boyle", "given": {"v2": "4", "p1": "100", "v1": "2"}, "kind": "gas_law",
            "answered": True,
            "solved": {"key": "p2", "label": "Pressure 2", "value": {"text": "50.0", "value": 50.0}},
            "text": "Pressure 2: 50.0"}])

    def test_no_solution(self):
        status, out, err = run(["--law", "boyle", "p1=100", "v1=2", "v2=0"])
        self.assertEqual(status, 1)
        self.assertEqual(out, b"There is no answer for Pressure 2 with those values.\n\n")
        self.assertEqual(err, "--law boyle: no answer\n")
        status, out, err = run(["--json", "-q", "--law", "boyle", "p1=100", "v1=2", "v2=0"])
        (r,) = records(out)
        self.assertEqual((status, r["kind"], r["answered"], r["solved"], err), (1, "none", False, None, ""))

    def test_lines_and_standard_input_are_not_read(self):
        status, out, _ = run(["--law", "boyle", "p1=100", "v1=2", "v2=4"], stdin=b"Kr\n")
        self.assertEqual(out, b"Pressure 2: 50.0\n\n")

    def test_usage_errors(self):
        for args in (["--law", "boyle", "p1=100", "v1=2"], ["--law", "boyle", "p1=x", "v1=2", "v2=4"],
                     ["--law", "boyle", "q=1", "v1=2", "v2=4"], ["--law", "boyle", "Kr"]):
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual((status, out), (2, b""))
                self.assertTrue(err.startswith("alembra-batch: --law boyle: "), err)


class Diagnostics(unittest.TestCase):
    def test_one_line_per_line_without_an_answer_or_read_in_part(self):
        status, out, err = run(["H2O", "Kr", "NaCl", "C H4", "Xx", "H2.5", "Ca(OH)2", "h2 o",
                                "C6H12O6", "co2x"])
        self.assertEqual(err.splitlines(), [
            "H2O: only H2 was read; try H2 O",
            "NaCl: no answer; try Na Cl",
            "Xx: no answer",
            "H2.5: no answer",
            "Ca(OH)2: no answer; try Ca (O H)2",
            "C6H12O6: only C6 was read; try C6 H12 O6",
            "co2x: only Co2 was read",
        ])

    def test_capitals_read_as_another_element_and_amounts_read_in_part(self):
        status, out, err = run(["CO2", "K NO3", "44 g CO2", "18 g H2O", "Co2", "C O2", "18 g H2 O",
                                "NO", "HF", "Co", "kr"])
        self.assertEqual(status, 0)
        self.assertEqual(err.splitlines(), [
            "CO2: read as Co2, cobalt; CO2 in the usual notation is C O2",
            "K NO3: read as K No3, nobelium; K NO3 in the usual notation is K N O3",
            "44 g CO2: read as Co2, cobalt; CO2 in the usual notation is C O2",
            "18 g H2O: only H2 was read; try 18 g H2 O",
            "NO: read as No, nobelium; NO in the usual notation is N O",
            "HF: read as Hf, hafnium; HF in the usual notation is H F",
        ])
        _, out, _ = run(["--json", "18 g H2O", "CO2"])
        water, carbon_dioxide = records(out)
        self.assertEqual((water["amount"]["read_length"], water["amount"]["read_whole"],
                          water["amount"]["suggestion"]), (7, False, "18 g H2 O"))
        self.assertEqual((carbon_dioxide["compound"]["folded"],
                          carbon_dioxide["compound"]["suggestion"]), (["Cobalt"], "C O2"))


class UsualNotation(unittest.TestCase):
    def test_formulas_and_amounts_are_answered_as_their_spelling(self):
        usual = ["H2O", "CuSO4\u00b75H2O", "Ca(OH)2", "[Cu(NH3)4]SO4", "18 g H2O", "CO2", "Kr",
                 "krypton", "36", "SO4^2-", "help"]
        spelled = ["H2 O", "Cu S O4 (H2 O)5", "Ca (O H)2", "(Cu (N H3)4) S O4", "18 g H2 O",
                   "C O2", "Kr", "krypton", "36", "S O4", "help"]
        status, out, err = run(["--notation", "usual", *usual])
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, run(spelled)[1])
        self.assertEqual(run(["--notation=usual", "H2O"])[1], run(["H2 O"])[1])

    def test_json_gives_charge_composition_hill_and_the_errors_offset(self):
        status, out, err = run(["--json", "--notation", "usual", "SO4^2-", "C2H5OH", "H2Xx", "co2",
                                "5 g Xx"])
        self.assertEqual(status, 1)
        sulfate, ethanol, bad, lower, amount = records(out)
        self.assertEqual(sulfate["compound"]["charge"], -2)
        self.assertEqual(sulfate["compound"]["formula"], "S O4")
        self.assertEqual(ethanol["compound"]["hill"], "C2H6O")
        self.assertEqual(ethanol["compound"]["hill_spaced"], "C2 H6 O")
        self.assertEqual([(s["symbol"], s["count"]["text"]) for s in ethanol["compound"]["composition"]],
                         [("C", "2"), ("H", "6"), ("O", "1")])
        self.assertEqual(bad["kind"], "none")
        self.assertEqual(bad["error"], {"code": "invalid_input", "message": "no element 'Xx'",
                                        "offset": 2, "length": 2})
        self.assertEqual(lower["error"]["offset"], 0)
        self.assertEqual(amount["error"], {"code": "invalid_input", "message": "no element 'Xx'",
                                           "offset": 4, "length": 2})
        self.assertEqual(err.splitlines(), [
            "H2Xx: no answer; no element 'Xx'",
            "co2: no answer; no element symbol starts with a small letter: 'co'",
            "5 g Xx: no answer; no element 'Xx'",
        ])

    def test_a_bad_notation_is_a_usage_error(self):
        for args in (["--notation"], ["--notation", "chemist"], ["--notation="]):
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual((status, out), (2, b""))
                self.assertIn("notation", err)

    def test_quiet(self):
        status, out, err = run(["-q", "H2O", "NaCl", "quit", ""])
        self.assertEqual((status, err), (1, ""))
        self.assertEqual(out, run(["H2O", "NaCl", "quit", ""])[1])


if __name__ == "__main__":
    BATCH, CONSOLE, TRANSCRIPTS = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=1)
