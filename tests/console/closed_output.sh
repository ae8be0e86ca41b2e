#!/usr/bin/env bash
# When the reader of our output goes away early, the program must end quietly
# with status 0: no signal, no message on standard error.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in $(seq 1 20000); do printf 'Kr\nC6 H12 O6\n12 mg H2\n'; done > "$work/input"
"$program" < "$work/input" 2> "$work/stderr" | head -c 100 > /dev/null
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "exit status $status, expected 0"
  exit 1
fi
if [ -s "$work/stderr" ]; then
  echo "standard error is not empty:"
  head -c 2000 "$work/stderr"
  exit 1
fi
exit 0
