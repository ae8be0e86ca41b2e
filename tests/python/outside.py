"""A program of someone else's that uses the package installed with pip:
it must import it from where pip put it, and answer as the console."""

import alembra

print(alembra.formula("C6 H12 O6").weight)
print(list(alembra.weights(["H2 O", "Na Cl"])))
print(alembra.Session().feed("Kr").splitlines()[2])
