#!/usr/bin/env bash
# Running out of memory is an answer: under address-space limits, long lines
# and numbers up to the digit bound, each followed by "Kr", must leave the
# status 0 and standard error empty, and Krypton must be answered after them.
# Each case names its input, the limits in MiB, and what the lines before
# "Kr" get:
#   bad       the bad-query answer, one per line
#   formula   the bad-query answer, or the formula's own when the memory holds it
#   amount    the bad-query answer, or the amount's own when the memory holds it
#   answered  the amount's own answer: the memory that a long line took before
#             it has been given back
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# COUNT copies of the text.
repeat() { head -c "$2" < /dev/zero | tr '\0' "$1"; }

{ repeat 1 4000000; printf '\nKr\n'; } > "$work/digits_4m"
{ repeat 1 8000000; printf '\nKr\n'; } > "$work/digits_8m"
{ repeat x 3000000; printf '\nKr\n'; } > "$work/word_3m"
{ repeat ' ' 5000000 | sed 's/ /H /g'; printf '\nKr\n'; } > "$work/formula_10m"
# Numbers of 1,000,000 digits, the most a number may have: the reading of
# the digits, and the reduction and printing of a ratio.
{ repeat 9 1000000; printf '\nKr\n'; } > "$work/digits_1m"
{ printf '1/'; repeat 7 999999; printf ' g H2\nKr\n'; } > "$work/ratio_1m"
# The same after a line of 12 MB.
{ repeat ' ' 12000000; printf '\n'; cat "$work/digits_1m"; } > "$work/long_then_digits_1m"
{ repeat ' ' 12000000; printf '\n'; cat "$work/ratio_1m"; } > "$work/long_then_ratio_1m"

cases=(
  "digits_4m 8 16 32 64:bad"
  "digits_8m 8 16 32 64:bad"
  "word_3m 8 16 32 64:bad"
  "formula_10m 8 16 32 64:formula"
  "digits_1m 4 5 6 7 8 12 20:bad"
  "ratio_1m 4 5 6 7 8 12 20:amount"
  "long_then_digits_1m 8 12 16 20:bad"
  "long_then_ratio_1m 8 12 16 20:amount"
  "long_then_ratio_1m 24:answered"
)

welcome='Welcome to Alembra 0.3. Type "help" for help.'
krypton='Krypton (Kr)
Atomic weight: 83.800003 g/mol
Atomic number: 36
Electronegativity: 0.0
Oxidation states: 
Boiling point: 120.85 K'
bad='Error: bad query. Have you read the manual?'
printf '%s\n> %s\n\n> %s\n\n> ' "$welcome" "$bad" "$krypton" > "$work/bad_then_krypton"
printf '%s\n> %s\n\n> %s\n\n> %s\n\n> ' "$welcome" "$bad" "$bad" "$krypton" \
  > "$work/bad_bad_then_krypton"
printf '\n\n> %s\n\n> ' "$krypton" > "$work/krypton_last"
printf '%s\n> Compound: H H H ' "$welcome" > "$work/formula_first"

# Whether the file starts (head) or ends (tail) with the bytes of another.
starts_with() { cmp -s <(head -c "$(stat -c %s "$2")" "$1") "$2"; }
ends_with() { cmp -s <(tail -c "$(stat -c %s "$2")" "$1") "$2"; }
# Whether the output holds the amount's answer.
has_amount() { grep -q -F -e '> 0.0 mol of H2, 1/777' "$1"; }

failed=0
for c in "${cases[@]}"; do
  read -r -a limits <<< "${c%%:*}"
  name=${limits[0]}
  expect=${c#*:}
  bad_output=$work/bad_then_krypton
  case $name in long_then_*) bad_output=$work/bad_bad_then_krypton ;; esac
  for mib in "${limits[@]:1}"; do
    prlimit --as=$((mib * 1024 * 1024)) "$program" < "$work/$name" > "$work/stdout" 2> "$work/stderr"
    status=$?
    problem=
    if [ "$status" -ne 0 ]; then
      problem="exit status $status, expected 0"
    elif [ -s "$work/stderr" ]; then
      problem="standard error is not empty: $(head -c 200 "$work/stderr")"
    elif ! ends_with "$work/stdout" "$work/krypton_last"; then
      problem="Krypton is not answered last: $(tail -c 300 "$work/stdout" | cat -A)"
    else
      case $expect in
        bad) cmp -s "$work/stdout" "$bad_output" || problem="expected the bad-query answer" ;;
        formula)
          cmp -s "$work/stdout" "$bad_output" || starts_with "$work/stdout" "$work/formula_first" ||
            problem="expected the bad-query answer or the formula's" ;;
        amount)
          cmp -s "$work/stdout" "$bad_output" || has_amount "$work/stdout" ||
            problem="expected the bad-query answer or the amount's" ;;
        answered) has_amount "$work/stdout" || problem="the amount is not answered" ;;
      esac
      [ -z "$problem" ] || problem="$problem: $(head -c 300 "$work/stdout" | cat -A)"
    fi
    if [ -n "$problem" ]; then
      echo "$name at $mib MiB: $problem"
      failed=1
    fi
  done
done
exit $failed
