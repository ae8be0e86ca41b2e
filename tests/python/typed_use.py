"""A program that uses the package with its types, checked by mypy --strict
against the package's stubs: what a user's typed code may write."""

from typing import List, Optional

import alembra


def heaviest(formulas: List[str]) -> Optional[str]:
    best: Optional[str] = None
    best_weight = 0.0
    for text in formulas:
        try:
            f: alembra.Formula = alembra.formula(text, notation="spaced")
        except alembra.FormulaError as e:
            offset: int = e.offset
            print(f"{text}: {e} at {offset}")
            continue
        if f.weight > best_weight:
            best, best_weight = f.spaced, f.weight
    return best


def report() -> str:
    kr: alembra.Element = alembra.element("Kr")
    a: alembra.Amount = alembra.amount("12 mg H2")
    s: alembra.Solution = alembra.solve("boyle", p1=100, v1=2, v2=4)
    session = alembra.Session()
    reply: str = session.start() + session.feed("Kr")
    done: bool = session.finished
    moles: Optional[float] = a.moles
    rows = alembra.formula("C6 H12 O6").composition()
    charge: int = alembra.formula("H2 O").charge
    return f"{kr.symbol} {moles} {s.value} {reply} {done} {rows} {charge} {alembra.__version__}"


print(heaviest(["H2 O", "C6 H12 O6"]), report(), alembra.weights(["H2 O"]))
