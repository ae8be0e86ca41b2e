#!/usr/bin/env bash
# Runs the program under valgrind's memcheck over a session that uses every
# command word, every dialogue and menu choice, and every kind of query
# (amounts, elements, formulas and lines that get no answer), and fails on any
# invalid access or memory not freed, and on the usual transcript rules: an
# exit status other than 0 or anything on standard error.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

options=(--tool=memcheck --error-exitcode=99 --leak-check=full
  --errors-for-leak-kinds=definite,indirect,possible --log-file="$work/valgrind.log")
# Memcheck replaces the allocator only in a dynamically linked program.
if ! readelf -l "$program" | grep -q INTERP; then
  echo "$program is statically linked: memcheck cannot check it"
  exit 1
fi

cat > "$work/input" <<'SESSION'
help
?
Kr
krypton
36
CO
Bh
4/2
3.5
C H4
h2 o
Ca (O H)2
((C H3)2 O)2
co2
H2.5
Xx Yy
NaCl
12 mg H2
12 mmol H2
1 L O2
5 kg Na Cl
5 ml H2 O
5 xg H2
1/0 g H2
12 g 5
99999999999999999999999999999999999999999 Yg H2

Quit
boyle
100
2

4
charles
300
2

4
idealgas

22.4
1
273.15
combinedgas
300

100
1
600
4
100
1
boyle
0
2

4
boyle
1
2
3
4
law
1
100
2

4
law
2
300
2

4
law
3
300

100
1
600
4
100
1
law
4

22.4
1
273.15
law
1.0
law
abc
bye
SESSION
# Two short sessions besides: one that ends with "quit", one whose input ends
# in the middle of a dialogue.
printf 'Kr\nquit\n' > "$work/quit"
printf 'law\n3\n1\n' > "$work/unfinished"

failed=0
for input in "$work/input" "$work/quit" "$work/unfinished"; do
  valgrind "${options[@]}" "$program" < "$input" > "$work/stdout" 2> "$work/stderr"
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "exit status $status under valgrind for $(basename "$input"):"
    grep -v '^==[0-9]*== *$' "$work/valgrind.log" | head -60
    failed=1
  fi
  if [ -s "$work/stderr" ]; then
    echo "standard error is not empty:"
    head -c 2000 "$work/stderr"
    failed=1
  fi
  if ! grep -q 'All heap blocks were freed\|definitely lost: 0 bytes' "$work/valgrind.log"; then
    echo "no leak summary from valgrind for $(basename "$input"):"
    head -40 "$work/valgrind.log"
    failed=1
  fi
done
exit $failed
