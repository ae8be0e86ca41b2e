"""Alembra from Python: element data, formula weights, amounts and gas laws,
with the same answers as the Alembra console, from the same engine.

    >>> import alembra
    >>> alembra.formula("C6 H12 O6").weight
    180.15768
"""

from array import array
from dataclasses import dataclass
from typing import Literal

from . import _alembra
from ._alembra import Amount, Awaiting, Element, Formula, Session, Solution

__version__ = _alembra.version
__all__ = ["Amount", "Awaiting", "Component", "Element", "Formula", "FormulaError", "Notation",
           "Session", "Solution", "amount", "answer", "element", "formula", "solve", "weights"]

# How a formula is written: "spaced" as the console reads it ("C6 H12 O6"),
# "usual" as chemists write it ("C6H12O6").
Notation = Literal["spaced", "usual"]


class FormulaError(ValueError):
    """A text that is no formula (or amount) Alembra can read. `text` is the
    text, `offset` and `length` the part of it to blame, `code` the kind of
    error ("not_found" or "invalid_input"), and `index`, for weights(), the
    position of the formula in the input."""

    def __init__(self, message, text, offset=0, length=0, code="invalid_input", index=None):
        super().__init__(message)
        self.text = text
        self.offset = offset
        self.length = length
        self.code = code
        self.index = index


@dataclass(frozen=True)
class Component:
    """One row of a formula's composition: the element's symbol, how many
    atoms of it, their mass in the formula weight (g/mol) and their share of
    it (percent)."""

    element: str
    count: int
    mass: float
    percent: float


def _text(value, what):
    if not isinstance(value, str):
        raise TypeError(f"{what} must be a str, not {type(value).__name__}")
    return value


def _usual(notation):
    if notation not in ("spaced", "usual"):
        raise ValueError(f"notation must be 'spaced' or 'usual', not {notation!r}")
    return notation == "usual"


def _value(result, text, index=None):
    """The value of a result, or its error raised."""
    if not isinstance(result, tuple):
        return result
    code, message, offset, length = result
    if code == "out_of_memory":
        raise MemoryError(message)
    raise FormulaError(message, text, offset, length, code, index)


def formula(text, notation="spaced"):
    """The formula of the text: in the console's spaced notation ("C6 H12 O6",
    read from the start as far as it goes) or in the usual one ("C6H12O6",
    read whole). Raises FormulaError when no formula can be read."""
    return _value(_alembra.read_formula(_text(text, "text"), _usual(notation)), text)


def element(designator):
    """The element of a symbol or name in any letter case ("Kr", "krypton") or
    of an atomic number (36 or "36"). Raises LookupError when none has it."""
    if isinstance(designator, int) and not isinstance(designator, bool):
        designator = str(designator)
    result = _alembra.find_element(_text(designator, "designator"))
    if isinstance(result, tuple):
        raise LookupError(result[1])
    return result


def amount(line, notation="spaced"):
    """An amount of a substance, "12 mg H2", in moles, grams and litres at
    STP. Raises FormulaError when the line is no amount."""
    return _value(_alembra.convert_amount(_text(line, "line"), _usual(notation)), line)


def solve(law, **quantities):
    """A gas law ("boyle", "charles", "idealgas", "combinedgas") solved for the
    one quantity not given: solve("boyle", p1=100, v1=2, v2=4). Quantities are
    numbers or number texts. Raises TypeError for a key that the law has not,
    and ValueError when not exactly one is left out or there is no answer."""
    keys = _alembra.law_keys(_text(law, "law"))
    if keys is None:
        raise ValueError(f"there is no gas law {law!r}")
    unknown = set(quantities) - set(keys)
    if unknown:
        raise TypeError(f"{law} has no quantity {', '.join(sorted(unknown))}; "
                        f"it has {', '.join(keys)}")
    entries = []
    for key in keys:
        value = quantities.get(key)
        if value is not None and not isinstance(value, (int, float, str)) or isinstance(value, bool):
            raise TypeError(f"{key} must be a number or a str, not {type(value).__name__}")
        entries.append(None if value is None else repr(value) if isinstance(value, float)
                       else str(value))
    result = _alembra.solve(law, entries)
    if isinstance(result, tuple):
        raise MemoryError(result[1]) if result[0] == "out_of_memory" else ValueError(result[1])
    return result


def answer(line):
    """The answer to a line as the console prints it at its prompt."""
    return _alembra.answer(_text(line, "line"))


def weights(formulas, notation="spaced", strict=True):
    """The weight of each formula of an iterable of str (a list, a pandas
    Series), each read whole: a numpy array of float64 when numpy is
    installed, else a list of floats. With strict, the first formula that
    cannot be read raises FormulaError (its `index` says which); without it,
    its weight is NaN. The engine runs without the interpreter's lock, on a
    thread per processor for a long list."""
    data, error = _alembra.weights(formulas, _usual(notation), bool(strict))
    if strict and error is not None:
        index, failure = error
        try:
            text = formulas.iloc[index] if hasattr(formulas, "iloc") else formulas[index]
        except (TypeError, IndexError, KeyError):
            text = None  # an iterator, gone by now
        code, message, offset, length = failure
        if code == "out_of_memory":
            raise MemoryError(message)
        raise FormulaError(f"formula {index}: {message}", text, offset, length, code, index)
    try:
        import numpy
    except ImportError:
        return array("d", data).tolist()
    return numpy.frombuffer(data, dtype=numpy.float64).copy()


def _composition(self):
    """The formula's composition, one row per element in Hill order: a pandas
    DataFrame with the columns element, count, mass and percent when pandas is
    installed, else a list of Component."""
    rows = [Component(symbol, int(count), mass, percent)
            for symbol, count, mass, percent in self.composition_rows()]
    try:
        import pandas
    except ImportError:
        return rows
    return pandas.DataFrame([vars(row) for row in rows],
                            columns=["element", "count", "mass", "percent"])


Formula.composition = _composition
