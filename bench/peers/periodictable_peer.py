#!/usr/bin/python3
"""The peer of the data benchmark: the same table weighed with Debian's
python3-periodictable, row by row, written again with the weight appended
(empty, with the error, where a formula does not read), as alembra-batch
--tsv does. A trailing charge is taken off first, since its formula reader
has no such notation; its weights are today's, so they differ from
Alembra's in the last digits: compare speed, not digits.

    peer_periodictable.py < TABLE.tsv > OUT.tsv
"""
import re
import sys

import periodictable

CHARGE = re.compile(r"[+-][0-9]*$")


def main():
    out = sys.stdout
    lines = iter(sys.stdin)
    header = next(lines, None)
    if header is None:
        return
    out.write(header.rstrip("\n") + "\tweight\terror\n")
    for line in lines:
        row = line.rstrip("\n")
        formula = row.split("\t")[1] if "\t" in row else ""
        try:
            weight = "%.8g" % periodictable.formula(CHARGE.sub("", formula)).mass
            error = ""
        except Exception as e:  # pylint: disable=broad-except
            weight, error = "", str(e).replace("\t", " ").replace("\n", " ")
        out.write("%s\t%s\t%s\n" % (row, weight, error))


if __name__ == "__main__":
    main()
