# The public types of the package alembra.
from dataclasses import dataclass
from typing import Any, Iterable, Literal, Optional, Union

from ._alembra import Amount as Amount
from ._alembra import Awaiting as Awaiting
from ._alembra import Element as Element
from ._alembra import Session as Session
from ._alembra import Solution as Solution
from ._alembra import Formula as Formula

__version__: str

Notation = Literal["spaced", "usual"]

class FormulaError(ValueError):
    text: Optional[str]
    offset: int
    length: int
    code: str
    index: Optional[int]
    def __init__(self, message: str, text: Optional[str], offset: int = ..., length: int = ...,
                 code: str = ..., index: Optional[int] = ...) -> None: ...

@dataclass(frozen=True)
class Component:
    element: str
    count: int
    mass: float
    percent: float

def formula(text: str, notation: Notation = ...) -> Formula: ...
def element(designator: Union[str, int]) -> Element: ...
def amount(line: str, notation: Notation = ...) -> Amount: ...
def solve(law: str, **quantities: Union[int, float, str, None]) -> Solution: ...
def answer(line: str) -> str: ...
# A numpy array of float64 when numpy is installed, else a list of floats.
def weights(formulas: Iterable[str], notation: Notation = ..., strict: bool = ...) -> Any: ...
