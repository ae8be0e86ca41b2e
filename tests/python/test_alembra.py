"""The Python package as a notebook uses it: each function's results and
errors, the arguments of the wrong type, and many formulas at once, from a
list and from a pandas column, held against the one-at-a-time reading."""

import math
import os
import sys
import threading
import time

import pytest

try:  # composition() gives a DataFrame when pandas is there
    import pandas  # noqa: F401
except ImportError:
    pass

import alembra

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import formula_lines  # noqa: E402


@pytest.mark.parametrize("text, spaced, weight, name, read_whole, suggestion", [
    ("C6 H12 O6", "C6 H12 O6", 180.15768, "glucose", True, None),
    ("H2 O", "H2 O", 18.01528, "water", True, None),
    ("H2O", "H2", 2.0158801, "diatomic hydrogen", False, "H2 O"),
    ("Ca (O H)2", "Ca (O H)2", 74.092682, None, True, None),
])
def test_formula(text, spaced, weight, name, read_whole, suggestion):
    f = alembra.formula(text)
    assert (f.spaced, f.weight, f.name, f.read_whole, f.suggestion) == (
        spaced, weight, name, read_whole, suggestion)
    # The double is the one the answer prints.
    assert f.weight == float(f.weight_text)
    assert f.charge == 0


@pytest.mark.parametrize("text, code", [("Xx", "invalid_input"), ("", "not_found"),
                                        ("%", "not_found")])
def test_formula_errors(text, code):
    with pytest.raises(alembra.FormulaError) as raised:
        alembra.formula(text)
    assert isinstance(raised.value, ValueError)
    assert raised.value.code == code and raised.value.text == text
    assert str(raised.value)


@pytest.mark.parametrize("call", [
    lambda: alembra.formula(b"H2 O"),
    lambda: alembra.formula(None),
    lambda: alembra.element(3.5),
    lambda: alembra.amount(12),
    lambda: alembra.answer(["Kr"]),
    lambda: alembra.weights(["H2 O", b"H2 O"]),
    lambda: alembra.weights([None]),
    lambda: alembra.weights(5),
    lambda: alembra.solve("boyle", p1=[1], v1=2, v2=4),
    lambda: alembra.solve("boyle", p1=100, v1=2, v9=4),
])
def test_arguments_of_the_wrong_type(call):
    with pytest.raises(TypeError):
        call()


def test_notation_must_be_named():
    with pytest.raises(ValueError):
        alembra.formula("H2 O", notation="console")


def test_element():
    kr = alembra.element("Kr")
    assert (kr.name, kr.symbol, kr.atomic_number) == ("Krypton", "Kr", 36)
    assert kr.atomic_weight == 83.800003 and kr.atomic_weight_text == "83.800003"
    assert alembra.element(36).symbol == alembra.element("krypton").symbol == "Kr"
    assert alembra.element(107).electronegativity is None
    with pytest.raises(LookupError):
        alembra.element("Xx")
    with pytest.raises(LookupError):
        alembra.element(0)


def test_amount():
    a = alembra.amount("12 mg H2")
    assert (a.moles, a.grams, a.liters, a.formula) == (0.005952735, 0.012, 0.1334575, "H2")
    assert a.grams_text == "3/250"
    nil = alembra.amount("2 kK H2")
    assert nil.moles is None and nil.moles_text is None
    with pytest.raises(alembra.FormulaError):
        alembra.amount("H2")


def test_solve():
    s = alembra.solve("boyle", p1=100, v1=2, v2=4)
    assert (s.key, s.label, s.value, s.text) == ("p2", "Pressure 2", 50.0, "Pressure 2: 50.0")
    assert alembra.solve("idealgas", p="101.3", v=22.4, n=1).key == "temp"
    with pytest.raises(ValueError):
        alembra.solve("boyle", p1=100, v1=2)  # two left out
    with pytest.raises(ValueError):
        alembra.solve("boil", p1=100, v1=2, v2=4)


def test_answer_and_session():
    assert alembra.answer("H2 O") == "Compound: H2 O (water)\nFormula weight: 18.01528"
    s = alembra.Session()
    assert s.start().startswith("Welcome to Alembra")
    assert "Krypton (Kr)" in s.feed("Kr")
    s.feed("boyle")
    assert s.state == alembra.Awaiting.entry
    s.interrupt()
    assert s.state == alembra.Awaiting.query
    s.finish()
    assert s.finished
    # A line cut in the middle of a character is answered, not an error.
    assert s.feed("H2\u00b7") is not None


def test_weights_agree_with_formula_one_at_a_time():
    lines = formula_lines.spaced(2000)
    assert list(alembra.weights(lines)) == [alembra.formula(f).weight for f in lines]
    assert list(alembra.weights(iter(lines[:10]))) == list(alembra.weights(lines[:10]))
    assert len(alembra.weights([])) == 0


def test_weights_strict_and_not():
    lines = ["H2 O", "H2O", "Xx", "C6 H12 O6"]
    with pytest.raises(alembra.FormulaError) as raised:
        alembra.weights(lines)
    assert (raised.value.index, raised.value.text, raised.value.offset) == (1, "H2O", 2)
    loose = alembra.weights(lines, strict=False)
    assert loose[0] == 18.01528 and loose[3] == 180.15768
    assert math.isnan(loose[1]) and math.isnan(loose[2])


def test_weights_of_a_long_list_on_several_threads():
    # Long enough to be weighed in parts at once: the first error is still the
    # first in the list, and every weight is in its place.
    lines = formula_lines.spaced(100_000, seed=3)
    lines[70_000] = "H2O"
    lines[40_000] = "Xx"
    with pytest.raises(alembra.FormulaError) as raised:
        alembra.weights(lines)
    assert raised.value.index == 40_000
    loose = alembra.weights(lines, strict=False)
    assert math.isnan(loose[40_000]) and math.isnan(loose[70_000])
    for i in range(0, len(lines), 997):
        if i not in (40_000, 70_000):
            assert loose[i] == alembra.formula(lines[i]).weight


def test_weights_of_a_pandas_column():
    pandas = pytest.importorskip("pandas")
    frame = pandas.DataFrame({"formula": formula_lines.spaced(1000, seed=7)})
    frame["weight"] = alembra.weights(frame["formula"])
    assert frame["weight"].dtype == "float64"
    for formula, weight in zip(frame["formula"], frame["weight"]):
        assert weight == alembra.formula(formula).weight
    # A column read in part: the error names the row.
    frame.loc[3, "formula"] = "H2O"
    with pytest.raises(alembra.FormulaError) as raised:
        alembra.weights(frame["formula"])
    assert raised.value.index == 3 and raised.value.text == "H2O"


def test_weights_release_the_lock():
    # Another thread counts while the engine weighs. The interpreter is told
    # not to take the lock from a thread that holds it (a switch interval of
    # a minute), and the counter gives it up at every step: so it can count
    # between the two readings only if the engine let the lock go. The
    # module's own function is called, without the package's Python code
    # around it, in which the interpreter may switch threads by itself.
    lines = formula_lines.spaced(200_000)
    count = [0]
    done = threading.Event()

    def counter():
        while not done.is_set():
            count[0] += 1
            time.sleep(0)

    interval = sys.getswitchinterval()
    thread = threading.Thread(target=counter)
    thread.start()
    sys.setswitchinterval(60)
    try:
        # The engine weighs these lines in a few milliseconds, in which a
        # busy machine may not schedule the counter: it is given up to 50
        # calls. Without the lock let go it cannot count in any of them.
        before = count[0]
        for _ in range(50):
            alembra._alembra.weights(lines, False, True)
            after = count[0]
            if after - before > 10:
                break
    finally:
        sys.setswitchinterval(interval)
        done.set()
        thread.join()
    assert after - before > 10


@pytest.mark.parametrize("text, spaced, charge, hill", [
    ("C6H12O6", "C6 H12 O6", 0, "C6H12O6"),
    ("CuSO4\u00b75H2O", "Cu S O4 (H2 O)5", 0, "CuH10O9S"),
    ("SO4^2-", "S O4", -2, "O4S"),
    ("C22H22N5O2-", "C22 H22 N5 O2", -1, "C22H22N5O2"),
])
def test_usual_notation(text, spaced, charge, hill):
    f = alembra.formula(text, notation="usual")
    assert (f.spaced, f.charge, f.hill) == (spaced, charge, hill)
    # Weighed as the console weighs its spelling.
    assert f.weight_text == alembra.formula(spaced).weight_text
    assert list(alembra.weights([text], notation="usual")) == [f.weight]


def test_usual_notation_errors_point_at_the_part():
    with pytest.raises(alembra.FormulaError) as raised:
        alembra.formula("H2Xx", notation="usual")
    assert (raised.value.offset, raised.value.length) == (2, 2)
    assert "'Xx'" in str(raised.value)
    with pytest.raises(alembra.FormulaError) as raised:
        alembra.weights(["NaCl", "H2O)"], notation="usual")
    assert (raised.value.index, raised.value.offset) == (1, 3)


def test_hints_of_the_console_reading():
    f = alembra.formula("CO2")
    assert (f.spaced, f.suggestion) == ("Co2", "C O2")
    assert "C O2" in f.hint
    assert alembra.amount("18 g H2O").suggestion == "18 g H2 O"


def test_composition():
    rows = alembra.formula("C2H5OH", notation="usual").composition()
    pandas = sys.modules.get("pandas")
    if pandas is not None:
        assert list(rows.columns) == ["element", "count", "mass", "percent"]
        rows = [alembra.Component(*r) for r in rows.itertuples(index=False)]
    assert [(r.element, r.count) for r in rows] == [("C", 2), ("H", 6), ("O", 1)]
    assert abs(sum(r.percent for r in rows) - 100) < 1e-4
