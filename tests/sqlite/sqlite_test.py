"""The SQLite extension through Python's sqlite3 module and through the
sqlite3 program, on a table of 100,000 formulas whose weights and spellings
must be those alembra-batch gives for the same lines; the NULL, BLOB, number
and notation arguments; use in an index.

    sqlite_test.py EXTENSION ALEMBRA_BATCH"""

import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import formula_lines  # noqa: E402

EXTENSION = os.path.abspath(sys.argv[1])
BATCH = sys.argv[2]
ROWS = 100_000


def connect():
    db = sqlite3.connect(":memory:")
    db.enable_load_extension(True)
    db.load_extension(os.path.splitext(EXTENSION)[0])
    db.enable_load_extension(False)
    return db


def batch_answers(lines, *options):
    """alembra-batch's JSON record of each line."""
    out = subprocess.run([BATCH, "--json", "--quiet", *options], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, check=False).stdout
    return [json.loads(record) for record in out.splitlines()]


class Functions(unittest.TestCase):
    def setUp(self):
        self.db = connect()

    def one(self, sql, *args):
        return self.db.execute(sql, args).fetchone()[0]

    def test_each_function(self):
        cases = [
            # formula, weight, spaced, error is None
            ("C6 H12 O6", 180.15768, "C6 H12 O6", True),
            ("H2 O  ", 18.01528, "H2 O", True),
            ("Ca (O H)2", 74.092682, "Ca (O H)2", True),
            ("H2O", None, None, False),  # read in part: no weight at all
            ("Xx", None, None, False),
            ("", None, None, False),
            ("H2\0O", None, None, False),
        ]
        for formula, weight, spelled, reads in cases:
            with self.subTest(formula=formula):
                self.assertEqual(self.one("SELECT alembra_weight(?)", formula), weight)
                self.assertEqual(self.one("SELECT alembra_weight(?, 'spaced')", formula), weight)
                self.assertEqual(self.one("SELECT alembra_spaced(?)", formula), spelled)
                error = self.one("SELECT alembra_error(?)", formula)
                self.assertEqual(error is None, reads, error)
                hill = self.one("SELECT alembra_hill(?)", formula)
                self.assertEqual(hill is None, not reads)
        self.assertEqual(self.one("SELECT alembra_hill('C2 H5 O H')"), "C2H6O")

    def test_usual_notation(self):
        cases = [
            # formula, weight, spaced, hill
            ("C6H12O6", 180.15768, "C6 H12 O6", "C6H12O6"),
            ("CuSO4\u00b75H2O", None, "Cu S O4 (H2 O)5", "CuH10O9S"),
            ("C6H5O7-3", None, "C6 H5 O7", "C6H5O7"),
            ("H2Xx", None, None, None),
        ]
        for formula, weight, spelled, hill in cases:
            with self.subTest(formula=formula):
                got = self.one("SELECT alembra_weight(?, 'usual')", formula)
                if spelled is not None:
                    self.assertEqual(got, self.one("SELECT alembra_weight(?)", spelled))
                if weight is not None:
                    self.assertEqual(got, weight)
                self.assertEqual(self.one("SELECT alembra_spaced(?, 'usual')", formula), spelled)
                self.assertEqual(self.one("SELECT alembra_hill(?, 'usual')", formula), hill)
        self.assertEqual(self.one("SELECT alembra_error('H2Xx', 'usual')"), "no element 'Xx'")

    def test_null_gives_null(self):
        for function in ("alembra_weight", "alembra_spaced", "alembra_hill", "alembra_error"):
            with self.subTest(function=function):
                self.assertIsNone(self.one(f"SELECT {function}(NULL)"))

    def test_arguments_that_are_errors(self):
        for sql, args in [
            ("SELECT alembra_weight(?)", (b"H2 O",)),
            ("SELECT alembra_error(?)", (b"\x00\xff",)),
            ("SELECT alembra_weight(?)", (36,)),
            ("SELECT alembra_spaced(?)", (1.5,)),
            ("SELECT alembra_weight('H2 O', ?)", ("console",)),
            ("SELECT alembra_weight('H2 O', ?)", (None,)),
            ("SELECT alembra_hill('H2 O', ?)", (b"usual",)),
        ]:
            with self.subTest(sql=sql, args=args):
                with self.assertRaises(sqlite3.OperationalError) as raised:
                    self.db.execute(sql, args).fetchone()
                self.assertIn("alembra_", str(raised.exception))

    def test_deterministic_in_an_index_and_a_generated_column(self):
        self.db.execute("CREATE TABLE t (f TEXT, w REAL GENERATED ALWAYS AS (alembra_weight(f)))")
        self.db.executemany("INSERT INTO t (f) VALUES (?)", [("H2 O",), ("C6 H12 O6",), ("Xx",)])
        self.db.execute("CREATE INDEX by_weight ON t (alembra_weight(f))")
        plan = self.db.execute(
            "EXPLAIN QUERY PLAN SELECT f FROM t WHERE alembra_weight(f) > 100").fetchall()
        self.assertIn("by_weight", " ".join(str(row) for row in plan))
        self.assertEqual(self.db.execute("SELECT f FROM t WHERE alembra_weight(f) > 100").fetchall(),
                         [("C6 H12 O6",)])
        self.assertEqual(self.one("SELECT w FROM t WHERE f = 'H2 O'"), 18.01528)


class ManyFormulas(unittest.TestCase):
    """A table of 100,000 formulas, weighed in SQL and by alembra-batch."""

    @classmethod
    def setUpClass(cls):
        cls.lines = formula_lines.spaced(ROWS)
        cls.answers = batch_answers(cls.lines)

    def test_weights_and_spellings_agree_with_batch(self):
        db = connect()
        db.execute("CREATE TABLE compounds (id INTEGER PRIMARY KEY, formula TEXT)")
        db.executemany("INSERT INTO compounds (formula) VALUES (?)", ((f,) for f in self.lines))
        rows = db.execute("SELECT alembra_weight(formula), alembra_spaced(formula) "
                          "FROM compounds ORDER BY id").fetchall()
        self.assertEqual(len(rows), ROWS)
        for line, (weight, spelled), answer in zip(self.lines, rows, self.answers):
            compound = answer["compound"]
            if compound["weight"]["value"] != weight or compound["formula"] != spelled:
                self.fail(f"{line}: SQL gives {weight} {spelled!r}, batch {compound}")

    def test_data_dump_formulas_in_the_usual_notation(self):
        lines = formula_lines.unspaced(ROWS, seed=2)
        answers = batch_answers(lines, "--notation", "usual")
        db = connect()
        db.execute("CREATE TABLE compounds (id INTEGER PRIMARY KEY, formula TEXT)")
        db.executemany("INSERT INTO compounds (formula) VALUES (?)", ((f,) for f in lines))
        rows = db.execute("SELECT alembra_weight(formula, 'usual'), alembra_hill(formula, 'usual')"
                          " FROM compounds ORDER BY id").fetchall()
        for line, (weight, hill), answer in zip(lines, rows, answers):
            # A lone ion is answered as its element ("S2-": sulfur).
            if answer["kind"] == "element":
                expected = (answer["element"]["atomic_weight"]["value"],
                            answer["element"]["symbol"])
            else:
                expected = (answer["compound"]["weight"]["value"], answer["compound"]["hill"])
            if (weight, hill) != expected:
                self.fail(f"{line}: SQL gives {weight} {hill!r}, batch {answer}")

    def test_the_sqlite3_program_gives_the_same_sum(self):
        with tempfile.TemporaryDirectory() as work:
            lines = os.path.join(work, "formulas.txt")
            with open(lines, "w", encoding="ascii") as f:
                f.write("\n".join(self.lines) + "\n")
            script = (f".load {os.path.splitext(EXTENSION)[0]}\n"
                      "CREATE TABLE compounds (formula TEXT);\n"
                      f".import {lines} compounds\n"
                      "SELECT count(*), count(alembra_weight(formula)),"
                      " printf('%.6f', sum(alembra_weight(formula))),"
                      " count(alembra_error(formula)) FROM compounds;\n")
            out = subprocess.run(["sqlite3", "-batch", "-bail"], input=script,
                                 capture_output=True, text=True, check=False)
            self.assertEqual(out.stderr, "")
            expected = sum(a["compound"]["weight"]["value"] for a in self.answers)
            self.assertEqual(out.stdout, f"{ROWS}|{ROWS}|{expected:.6f}|0\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
