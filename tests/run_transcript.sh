#!/usr/bin/env bash
# Runs the program on one transcript: NAME.in on standard input, and checks
# that standard output equals NAME.out exactly, standard error is empty and
# the exit status is 0. Arguments in NAME.args (one line) are passed along.
set -u
program=$1
input=$2
expected=${input%.in}.out
args=()
if [ -f "${input%.in}.args" ]; then
  read -r -a args < "${input%.in}.args"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" "${args[@]}" < "$input" > "$work/stdout" 2> "$work/stderr"
status=$?
failed=0
if [ "$status" -ne 0 ]; then
  echo "exit status $status, expected 0"
  failed=1
fi
if [ -s "$work/stderr" ]; then
  echo "standard error is not empty:"
  head -c 2000 "$work/stderr"
  failed=1
fi
# The transcripts write the help text's address as https://example.org/alembra;
# a build that shows another (ALEMBRA_HOME_PAGE) is held to that one instead.
placeholder=https://example.org/alembra
if [ -n "${ALEMBRA_HOME_PAGE:-}" ] && [ "$ALEMBRA_HOME_PAGE" != "$placeholder" ] &&
  grep -qF "$placeholder" "$expected"; then
  address=$(printf '%s' "$ALEMBRA_HOME_PAGE" | sed 's/[\\&|]/\\&/g')
  sed "s|$placeholder|$address|g" "$expected" > "$work/expected"
  expected=$work/expected
fi
if ! cmp -s "$work/stdout" "$expected"; then
  echo "standard output differs from $expected:"
  diff <(cat -A "$expected") <(cat -A "$work/stdout") | head -40
  failed=1
fi
exit $failed
