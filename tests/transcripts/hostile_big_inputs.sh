#!/usr/bin/env bash
# The hostile lines too large to keep as files: a 5 MB line, 100,000 nested
# parentheses, counts, amounts and dialogue entries of 100,000 digits, each
# followed by a normal query. Writes them to a temporary folder as a
# transcript and checks it against hostile_big_inputs.out beside this script,
# as run_transcript.sh checks every transcript.
#
#   hostile_big_inputs.sh PROGRAM       runs the check
#   hostile_big_inputs.sh --input FILE  only writes the input to FILE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# COUNT copies of the character CHAR.
repeat() { head -c "$2" < /dev/zero | tr '\0' "$1"; }

five_mb=$((5 * 1024 * 1024))
{
  repeat x "$five_mb"; echo                          # a word no element has
  echo Kr
  printf '12 mg H2'; repeat ' ' "$five_mb"; echo     # trailing spaces end the formula
  repeat '(' 100000; printf H; repeat ')' 100000; echo
  echo 'C H4'
  printf H; repeat 9 100000; echo                    # a weight no float holds
  echo 'C H4'
  printf H; repeat 0 99999; echo 2                   # the count 2
  printf 1; repeat 0 99999; echo ' g H2'             # 10^99999 grams
  echo '12 mg H2'
  repeat 0 99999; echo '12 mg H2'
  printf 'boyle\n'; printf 1; repeat 0 99999; printf '\n2\n\n4\n'
  echo '12 mg H2'
  printf 'boyle\n100\n2\n\n'; repeat 0 99999; echo 4
  printf 'law\n'; printf 1; repeat 0 99999; echo
  printf 'law\n'; repeat 0 99999; printf '1\n100\n2\n\n4\n'
  echo '12 mg H2'
} > "$work/hostile_big_inputs.in"
if [ "$1" = --input ]; then
  mv "$work/hostile_big_inputs.in" "$2"
  exit 0
fi
cp "$here/hostile_big_inputs.out" "$work/"
exec "$here/../run_transcript.sh" "$1" "$work/hostile_big_inputs.in"
