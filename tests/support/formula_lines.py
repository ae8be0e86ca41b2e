"""Formulas of the shape that bulk compound data has, generated for tests and
benchmarks: elements in Hill order with their counts, in the console's
spelling ("C22 H22 N5 O2") or unspaced as data dumps write them, with a
trailing charge now and then ("C22H22N5O2-", "C6H5O7-3")."""

import random

# Elements of organic and inorganic compounds, heaviest in use first after
# carbon and hydrogen.
_OTHERS = ["Br", "Ca", "Cl", "Cu", "F", "Fe", "I", "K", "Mg", "N", "Na", "O", "P", "S", "Si", "Zn"]


def _atoms(rng):
    """The elements and counts of one formula, in Hill order."""
    atoms = []
    if rng.random() < 0.9:
        atoms.append(("C", rng.randint(1, 40)))
        atoms.append(("H", rng.randint(1, 80)))
    others = sorted(rng.sample(_OTHERS, rng.randint(1, 4)))
    atoms.extend((symbol, rng.choice([1, 1, 2, 3, rng.randint(1, 12)])) for symbol in others)
    if len(atoms) == 1 and atoms[0][1] == 1:  # a lone symbol reads as the element
        atoms[0] = (atoms[0][0], 2)
    return atoms


def spaced(count, seed=1):
    """count formulas in the console's spelling."""
    rng = random.Random(seed)
    return [" ".join(s if n == 1 else f"{s}{n}" for s, n in _atoms(rng)) for _ in range(count)]


def unspaced(count, seed=1):
    """count formulas written as data dumps write them, some with a charge."""
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        text = "".join(s if n == 1 else f"{s}{n}" for s, n in _atoms(rng))
        r = rng.random()
        if r < 0.1:
            text += "-"
        elif r < 0.15:
            text += "+"
        elif r < 0.2:
            text += f"-{rng.randint(2, 4)}"
        out.append(text)
    return out
