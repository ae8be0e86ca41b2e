#!/usr/bin/env bash
# Running out of memory is an answer: under an address-space limit of 8, 16,
# 32 and 64 MiB, a line of 4,000,000 digits, one of 8,000,000 digits, a 3 MB
# word and a 10 MB formula line, each followed by "Kr", must leave the status
# 0 and standard error empty, and Krypton must be answered after the long
# line. The long line gets the bad-query answer (the formula its answer, when
# the memory allows it).
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# COUNT copies of the text.
repeat() { head -c "$2" < /dev/zero | tr '\0' "$1"; }

{ repeat 1 4000000; printf '\nKr\n'; } > "$work/digits_4m.in"
{ repeat 1 8000000; printf '\nKr\n'; } > "$work/digits_8m.in"
{ repeat x 3000000; printf '\nKr\n'; } > "$work/word_3m.in"
{ repeat ' ' 5000000 | sed 's/ /H /g'; printf '\nKr\n'; } > "$work/formula_10m.in"

welcome='Welcome to Alembra 0.3. Type "help" for help.'
krypton='Krypton (Kr)
Atomic weight: 83.800003 g/mol
Atomic number: 36
Electronegativity: 0.0
Oxidation states: 
Boiling point: 120.85 K'
bad='Error: bad query. Have you read the manual?'
printf '%s\n> %s\n\n> %s\n\n> ' "$welcome" "$bad" "$krypton" > "$work/bad_then_krypton"
printf '\n\n> %s\n\n> ' "$krypton" > "$work/krypton_last"
printf '%s\n> Compound: H H H ' "$welcome" > "$work/compound_first"

failed=0
for input in "$work"/*.in; do
  name=$(basename "$input" .in)
  for mib in 8 16 32 64; do
    prlimit --as=$((mib * 1024 * 1024)) "$program" < "$input" > "$work/stdout" 2> "$work/stderr"
    status=$?
    problem=
    if [ "$status" -ne 0 ]; then
      problem="exit status $status, expected 0"
    elif [ -s "$work/stderr" ]; then
      problem="standard error is not empty: $(head -c 200 "$work/stderr")"
    elif ! cmp -s "$work/stdout" "$work/bad_then_krypton"; then
      # Only the formula may be answered, when the memory holds its answer.
      size=$(stat -c %s "$work/krypton_last")
      first=$(stat -c %s "$work/compound_first")
      if [ "$name" != formula_10m ] ||
        ! cmp -s <(head -c "$first" "$work/stdout") "$work/compound_first" ||
        ! cmp -s <(tail -c "$size" "$work/stdout") "$work/krypton_last"; then
        problem="unexpected output: $(head -c 300 "$work/stdout" | cat -A)"
      fi
    fi
    if [ -n "$problem" ]; then
      echo "$name at $mib MiB: $problem"
      failed=1
    fi
  done
done
exit $failed
