#!/usr/bin/env python3
"""Tests of alembra-batch's tables and threads as a script runs them: the
appended columns against the plain answers of the same formulas (the output
read back by Python's csv module), -j 1 against -j 8 byte for byte in plain,
JSON and table modes, and hostile tables (quotes left open, missing columns,
CR LF, a byte order mark, NUL bytes, a 100 MB field, a reader that goes away,
memory that runs out on one row).

    table_test.py ALEMBRA_BATCH TRANSCRIPTS_DIR [--threads-only] [--sanitized]

--threads-only runs the comparison of thread counts alone (for a build under
ThreadSanitizer, which reports a race as a failed run). --sanitized leaves
out the test under a limit of address space, which the sanitizers' own
reservations exceed.
"""
import csv
import io
import json
import os
import resource
import subprocess
import sys
import tempfile
import unittest

BATCH = TRANSCRIPTS = None
SANITIZED = False
APPENDED = ["weight", "console_formula", "compound_name", "error"]


def run(args=(), stdin=b"", preexec_fn=None):
    """Runs the program; returns (status, stdout bytes, stderr text)."""
    p = subprocess.run([BATCH, *args], input=stdin, capture_output=True, timeout=300,
                       preexec_fn=preexec_fn)
    return p.returncode, p.stdout, p.stderr.decode("utf-8", "replace")


def transcript_lines():
    """The query lines of the transcripts, without line ends."""
    lines = []
    for name in sorted(os.listdir(TRANSCRIPTS)):
        if name.endswith(".in"):
            with open(os.path.join(TRANSCRIPTS, name), "rb") as f:
                lines += [l.removesuffix(b"\r") for l in f.read().split(b"\n")]
    return lines


def table_rows(out, delimiter=","):
    return list(csv.reader(io.StringIO(out.decode("utf-8"), newline=""), delimiter=delimiter))


class ColumnsAgainstPlainAnswers(unittest.TestCase):
    FORMULAS = ["H2 O", "C6 H12 O6", "Na Cl", "Ca (O H)2", "h2 o", "co2", "carbon2", "(O H)",
                "Cu S O4 (H2 O)5", "C H4", "H2O", "NaCl", "Xx", "H2.5", "", "C  H4 ", " H2",
                "Ca3(P O4)2", "((C H3)2 O)2", "H99999999999999999999"]

    def plain(self, formulas):
        """The formula parts of alembra-batch's JSON records for the same texts."""
        _, out, _ = run(["--json", "-q", "--", *formulas])
        return [json.loads(l) for l in out.splitlines()]

    def check(self, rows, formulas):
        for row, formula, record in zip(rows, formulas, self.plain(formulas)):
            with self.subTest(formula=formula):
                weight, spelling, name, error = row[-4:]
                c = record.get("compound")
                if c and c["read_whole"] and record["kind"] == "compound":
                    self.assertEqual((weight, spelling, name, error),
                                     (c["weight"]["text"], c["formula"], c["name"] or "", ""))
                else:
                    self.assertEqual((weight, spelling, name), ("", "", ""))
                    self.assertNotEqual(error, "")

    def test_csv(self):
        table = "id,formula,note\r\n" + "".join(
            '%d,"%s",x\r\n' % (i, f.replace('"', '""')) for i, f in enumerate(self.FORMULAS))
        status, out, err = run(["--csv", "-q"], table.encode())
        self.assertEqual(status, 1)  # some rows do not read
        rows = table_rows(out)
        self.assertEqual(rows[0], ["id", "formula", "note", *APPENDED])
        self.assertEqual([r[:3] for r in rows[1:]],
                         [[str(i), f, "x"] for i, f in enumerate(self.FORMULAS)])
        self.check(rows[1:], self.FORMULAS)

    def test_tsv_by_column_number_without_a_header(self):
        table = "".join("%d\t%s\n" % (i, f) for i, f in enumerate(self.FORMULAS))
        status, out, err = run(["--tsv", "--no-header", "--column", "2"], table.encode())
        self.assertEqual(status, 1)
        rows = [l.split("\t") for l in out.decode().splitlines()]
        self.assertEqual(len(rows), len(self.FORMULAS))
        self.check(rows, self.FORMULAS)
        unread = sum(1 for r in rows if r[-1])
        self.assertEqual(err, "%d of %d rows did not read as a formula; the error column says why\n"
                         % (unread, len(rows)))

    def test_every_row_read_whole_is_status_0(self):
        status, out, err = run(["--tsv"], b"formula\nH2 O\nC H4\n")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out, b"formula\tweight\tconsole_formula\tcompound_name\terror\n"
                              b"H2 O\t18.01528\tH2 O\twater\t\n"
                              b"C H4\t16.042759\tC H4\tmethane\t\n")

    def test_usual_notation_weighs_as_the_consoles_spelling(self):
        dump = ["C22H22N5O2-", "C6H5O7-3", "C4H10N+", "CuSO4·5H2O", "Ca(OH)2", "H2O", "NaCl",
                "CO2", "Fe3+", "[Fe(CN)6]3-", "C34 H32 Fe N4 O4", "Xx2O", "c6h6", "Ca(OH", ""]
        table = "id\tformula\n" + "".join("%d\t%s\n" % (i, f) for i, f in enumerate(dump))
        status, out, _ = run(["--tsv", "-q", "--notation", "usual"], table.encode())
        self.assertEqual(status, 1)
        rows = [l.split("\t") for l in out.decode().splitlines()[1:]]
        self.assertEqual([r[1] for r in rows], dump)
        whole = [r for r in rows if not r[-1]]
        self.assertEqual(len(whole), 11)
        # With a space after it, a formula of one symbol is no element word.
        plain = ColumnsAgainstPlainAnswers.plain(self, [r[3] + " " for r in whole])
        for row, record in zip(whole, plain):
            with self.subTest(formula=row[1]):
                self.assertEqual(record["compound"]["weight"]["text"], row[2])
                self.assertEqual(record["compound"]["formula"], row[3])
        for row in rows:
            if row[-1]:
                self.assertEqual(row[2:5], ["", "", ""])

    def test_empty_table_and_header_alone(self):
        self.assertEqual(run(["--csv"], b""), (0, b"", ""))
        self.assertEqual(run(["--csv"], b"formula\n"),
                         (0, b"formula,weight,console_formula,compound_name,error\n", ""))


def mixed_input():
    """Lines of every kind, more than a batch holds, with an empty line, a
    line over 1 MiB (answered apart from the batches) and NUL bytes."""
    lines = [l for l in transcript_lines() if l not in (b"quit", b"bye")]
    lines = lines * (6000 // len(lines) + 1)
    lines[2500:2500] = [b"", b"C " * (600 * 1024), b"H\0 O", b"Kr"]
    return b"\n".join(lines) + b"\n"


class ThreadsAgree(unittest.TestCase):
    """-j 8 writes what -j 1 writes, byte for byte, with the same status."""

    def agree(self, args, stdin):
        one = run(["-j", "1", *args], stdin)
        eight = run(["-j", "8", *args], stdin)
        self.assertEqual(one[0], eight[0])
        self.assertEqual(one[1], eight[1])
        self.assertEqual(one[2], eight[2])
        self.assertGreater(len(one[1]), 0)

    def test_plain_and_json(self):
        lines = mixed_input()
        self.agree([], lines)
        self.agree(["--json"], lines)

    def test_tables(self):
        rows = [l.replace(b"\0", b"") for l in mixed_input().split(b"\n")[:-1]]
        tsv = b"id\tformula\n" + b"".join(b"%d\t%s\n" % (i, r) for i, r in enumerate(rows))
        self.agree(["--tsv"], tsv)
        csv_text = b"formula,id\n" + b"".join(
            b'"%s",%d\n' % (r.replace(b'"', b'""'), i) for i, r in enumerate(rows))
        self.agree(["--csv"], csv_text)
        self.agree(["--tsv", "--notation", "usual"], tsv)

    def test_quotes_and_line_ends_among_plain_rows(self):
        # Most rows are lines with no quote, read as runs of lines; now and
        # then a quoted field, over a line break too, and at the end a quote
        # that no line closes, which the rows after it are read again from.
        formulas = [r.replace(b"\0", b"") for r in transcript_lines() if r not in (b"quit", b"bye")]
        rows = [b"%d,%s" % (i, formulas[i % len(formulas)].replace(b",", b" ").replace(b'"', b""))
                for i in range(9000)]
        for i in range(0, len(rows), 700):
            rows[i] = b'%d,"C H4, ""the"" gas\nover lines"' % i
        rows[8990] = b'8990,"H2 O'
        crlf = b"id,formula\r\n" + b"\r\n".join(rows)  # no line break after the last
        cases = [
            (["--csv", "--column", "2"], b"id,formula\n" + b"\n".join(rows) + b"\n"),
            (["--csv", "--column", "2"], crlf),
            (["--csv", "--no-header", "--column", "2"], b"\xef\xbb\xbf" + b"\n".join(rows)),
            (["--tsv", "--no-header", "--column", "2"],
             b"\r\n".join(r.replace(b",", b"\t", 1) for r in rows)),
            ([], b"\r\n".join(formulas * 20)),
            (["--json"], b"\r\n".join(formulas * 20) + b"\r"),
        ]
        for args, stdin in cases:
            with self.subTest(args=args, start=stdin[:20]):
                self.agree(args, stdin)


class HostileTables(unittest.TestCase):
    def test_quote_left_open(self):
        # The first row is read on its own, the rows after it as a run of
        # lines up to the line of a quote.
        rows = ["1,H2 O", '2,"H2 O', "3,C H4", "4,Na Cl"]
        for first in (1, 0):
            with self.subTest(first_row=rows[first]):
                table = "id,formula\n" + "".join(r + "\n" for r in rows[first:])
                status, out, _ = run(["--csv"], table.encode())
                self.assertEqual(status, 1)
                self.assertEqual(out.decode().splitlines()[1:], [
                    "1,H2 O,18.01528,H2 O,water,",
                    '2,"H2 O,,,,a quoted field is not closed',
                    "3,C H4,16.042759,C H4,methane,",
                    "4,Na Cl,58.442474,Na Cl,table salt,",
                ][first:])

    def test_quoted_field_over_lines(self):
        water = ["H2 O", "18.01528", "H2 O", "water", ""]
        methane = ["C H4", "16.042759", "C H4", "methane", ""]
        for table, rows in [
                (b'note,formula\n"two\r\nlines",H2 O\n', [["two\nlines", *water]]),
                (b'note,formula\nx,C H4\ny,C H4\n"two\nlines",H2 O\nz,C H4\n"a ""b""",H2 O',
                 [["x", *methane], ["y", *methane], ["two\nlines", *water], ["z", *methane],
                  ['a "b"', *water]])]:
            with self.subTest(table=table):
                status, out, _ = run(["--csv"], table)
                self.assertEqual(status, 0)
                self.assertEqual(table_rows(out)[1:], rows)

    def test_columns_that_are_not_there(self):
        for args, stdin, message in [
                (["--csv", "--column", "smiles"], b"id,formula\n1,H2 O\n",
                 'no column is headed "smiles"'),
                (["--csv"], b"id,smiles\n1,O\n",
                 'no column is headed "formula"; name one with --column'),
                (["--tsv", "--column", "3"], b"id\tformula\n1\tH2 O\n",
                 "--column 3: the header has 2 columns"),
                (["--csv", "--no-header", "--column", "formula"], b"1,H2 O\n",
                 "--column formula: with --no-header a column is named by its number")]:
            with self.subTest(args=args):
                self.assertEqual(run(args, stdin), (2, b"", "alembra-batch: " + message + "\n"))

    def test_rows_with_fewer_fields_keep_their_columns_in_place(self):
        status, out, _ = run(["--csv", "--column", "2"], b"id,formula,note\n1\n2,H2 O\n3,C H4,x\n")
        self.assertEqual(status, 1)
        self.assertEqual(out.decode().splitlines()[1:], [
            "1,,,,,,the row has no column 2",
            "2,H2 O,,18.01528,H2 O,water,",
            "3,C H4,x,16.042759,C H4,methane,",
        ])

    def test_crlf_bom_and_nul(self):
        status, out, _ = run(["--csv"], b"\xef\xbb\xbfformula,id\r\nH2 O,1\r\nH\0 O,2\r\nC H4,3")
        self.assertEqual(status, 1)
        lines = out.split(b"\n")
        self.assertEqual(lines[0], b"\xef\xbb\xbfformula,id,weight,console_formula,compound_name,error")
        self.assertEqual(lines[1], b"H2 O,1,18.01528,H2 O,water,")
        self.assertTrue(lines[2].startswith(b"H\0 O,2,,,,") and len(lines[2]) > 11, lines[2])
        self.assertEqual(lines[3], b"C H4,3,16.042759,C H4,methane,")
        self.assertEqual(lines[4], b"")

    def test_field_of_100_mb(self):
        big = b"x" * (100 * 1000 * 1000)
        for threads in ("1", "8"):
            with self.subTest(threads=threads):
                status, out, err = run(["--tsv", "-j", threads],
                                       b"formula\tnote\nH2 O\t" + big + b"\nC H4\tshort\n")
                self.assertEqual((status, err), (0, ""))
                lines = out.split(b"\n")
                self.assertEqual(lines[1], b"H2 O\t" + big + b"\t18.01528\tH2 O\twater\t")
                self.assertEqual(lines[2], b"C H4\tshort\t16.042759\tC H4\tmethane\t")

    def test_reader_that_goes_away(self):
        with tempfile.TemporaryFile() as table:
            table.write(b"formula\n" + b"H2 O\nC6 H12 O6\n" * 200000)
            table.seek(0)
            p = subprocess.Popen([BATCH, "--csv"], stdin=table, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
            p.stdout.read(100)
            p.stdout.close()
            err = p.stderr.read()
            p.stderr.close()
            self.assertEqual((p.wait(timeout=60), err), (0, b""))

    def test_memory_that_runs_out_on_one_row(self):
        if SANITIZED:
            self.skipTest("the sanitizers reserve more address space than the limit")
        # A formula of 24 MiB cannot be held or read in the address space
        # left; the rows around it are answered all the same, at every thread
        # count.
        limit = 200 << 20
        huge = b"C " * (12 << 20)
        table = b"formula\n" + b"H2 O\n" * 3000 + huge + b"\n" + b"C H4\n" * 3000
        for threads in ("1", "8"):
            with self.subTest(threads=threads):
                status, out, err = run(
                    ["--csv", "-j", threads], table,
                    preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
                lines = out.split(b"\n")
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1 + 3000 + 1 + 3000 + 1)
                self.assertEqual(set(lines[1:3001]), {b"H2 O,18.01528,H2 O,water,"})
                self.assertIn(lines[3001], (huge + b",,,,memory ran out",
                                            huge + b",,,,Memory ran out.",  # the library's error
                                            # the row's place alone, when even its
                                            # bytes cannot be copied again
                                            b",,,,memory ran out",
                                            b",,,,the row is too long for the memory there is"))
                self.assertEqual(set(lines[3002:-1]), {b"C H4,16.042759,C H4,methane,"})


if __name__ == "__main__":
    BATCH, TRANSCRIPTS = sys.argv[1:3]
    SANITIZED = "--sanitized" in sys.argv[3:]
    tests = ["ThreadsAgree"] if "--threads-only" in sys.argv[3:] else None
    unittest.main(argv=sys.argv[:1] + (tests or []), verbosity=1)
