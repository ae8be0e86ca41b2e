"""The speed of the library's doors for bulk work, each beside alembra-batch
on the same lines in the same run: alembra.weights on 1,000,000 formulas
(goal: at most 1.5 times batch's time; both use a thread per processor), the
SQLite function over a table of 1,000,000 rows (goal: at most 2 times batch on
one thread, as SQLite calls it on one), and python3-periodictable on the same
formulas (goal: alembra.weights at least 20 times faster). Each time is the
best of a few runs, the programs taking turns.

    doors.py BUILD_DIR [PERIODICTABLE_SAMPLE]

periodictable takes about a quarter of a millisecond a formula, so it weighs
the first PERIODICTABLE_SAMPLE formulas (default 50,000; 0 for all of them)
and its time is given per formula and scaled to the whole list."""

import os
import re
import sqlite3
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1])
sample = int(sys.argv[2]) if len(sys.argv) > 2 else 50_000
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(build, "python"))
sys.path.insert(0, os.path.join(here, "..", "tests", "support"))
import alembra  # noqa: E402
import formula_lines  # noqa: E402

LINES = 1_000_000
RUNS = 3
batch = os.path.join(build, "alembra-batch")
extension = os.path.join(build, "alembra_sqlite")


def best(*calls):
    """The best time of each call over RUNS rounds, the calls taking turns."""
    times = [float("inf")] * len(calls)
    for _ in range(RUNS):
        for i, call in enumerate(calls):
            start = time.perf_counter()
            call()
            times[i] = min(times[i], time.perf_counter() - start)
    return times


def batch_run(path, *options):
    def run():
        with open(path, "rb") as lines:
            subprocess.run([batch, "--quiet", *options], stdin=lines, stdout=subprocess.DEVNULL,
                           check=False)
    return run


def table(lines):
    db = sqlite3.connect(":memory:")
    db.enable_load_extension(True)
    db.load_extension(extension)
    db.execute("CREATE TABLE compounds (formula TEXT)")
    db.executemany("INSERT INTO compounds VALUES (?)", ((f,) for f in lines))
    return db


def report(name, seconds, against, goal, which=""):
    ratio = seconds / against
    print(f"  {name:<38} {seconds:7.3f} s  {LINES / seconds / 1e6:5.2f} M/s  "
          f"{ratio:5.2f} x batch{which}  (goal: at most {goal} x)")


with_dir = os.path.join(build, "bench-data")
os.makedirs(with_dir, exist_ok=True)
for notation, make in (("spaced", formula_lines.spaced), ("usual", formula_lines.unspaced)):
    lines = make(LINES, seed=11)
    path = os.path.join(with_dir, f"doors_{notation}.txt")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    db = table(lines)
    options = ("--notation", "usual") if notation == "usual" else ()
    query = f"SELECT count(alembra_weight(formula, '{notation}')) FROM compounds"
    batch_time, one_thread_time, weights_time, sql_time = best(
        batch_run(path, *options),
        batch_run(path, "-j", "1", *options),
        lambda: alembra.weights(lines, notation=notation),
        lambda: db.execute(query).fetchone())
    print(f"== {LINES:,} formulas in the {notation} notation")
    print(f"  {'alembra-batch (the whole process)':<38} {batch_time:7.3f} s  "
          f"{LINES / batch_time / 1e6:5.2f} M/s")
    print(f"  {'alembra-batch -j 1':<38} {one_thread_time:7.3f} s  "
          f"{LINES / one_thread_time / 1e6:5.2f} M/s")
    # alembra.weights runs on a thread per processor, as batch does; SQLite
    # calls a function on one thread, so it is held against batch on one.
    report("alembra.weights (numpy array)", weights_time, batch_time, 1.5)
    report("SQLite: alembra_weight on every row", sql_time, one_thread_time, 2, " -j 1")
    if notation == "usual":
        import periodictable
        # periodictable reads no trailing charge: the neutral formulas.
        neutral = [re.sub(r"[+-][0-9]*$", "", f) for f in lines]
        weighed = neutral if sample == 0 else neutral[:sample]
        start = time.perf_counter()
        for f in weighed:
            periodictable.formula(f).mass
        per_formula = (time.perf_counter() - start) / len(weighed)
        ours_time, = best(lambda: alembra.weights(weighed, notation="usual"))
        print(f"  {'python3-periodictable, per formula':<38} {per_formula * 1e6:7.1f} us "
              f"(on {len(weighed):,} of them; {per_formula * LINES:.0f} s for all)")
        print(f"  {'alembra.weights, the same formulas':<38} "
              f"{ours_time / len(weighed) * 1e6:7.3f} us  "
              f"{per_formula * len(weighed) / ours_time:5.0f} x faster  (goal: at least 20 x)")
