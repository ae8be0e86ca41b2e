#!/usr/bin/env bash
# The benchmark suite: builds Alembra (release) and the floor programs, writes
# the workloads, and prints throughput (of the console, and of alembra-batch
# beside it), start-up time, peak memory and the times of pathological lines,
# each beside its goal. It never fails on a
# figure; it is not part of the tests.
#
#   bash bench/run.sh [--no-micro] [--against PROGRAM] [--against-portable PROGRAM]
#
# BENCH_BUILD_DIR chooses the build directory (default build/bench); the
# inputs and floor programs go inside it. --no-micro skips the
# micro-benchmarks of the hot functions. --against measures another build of
# Alembra (an earlier one, say) in the same run, its runs taking turns with
# this one's, and prints its throughput and memory beside; the data
# benchmark measures the alembra-batch beside that program too.
# --against-portable times the numbers at the digit bound with another
# console on the portable big-number backend too, beside this one's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/packages.sh

run_micro=1
against=
against_portable=
usage="usage: bash bench/run.sh [--no-micro] [--against PROGRAM] [--against-portable PROGRAM]"
while [ $# -gt 0 ]; do
  case $1 in
    --no-micro) run_micro=0 ;;
    --against)
      [ $# -ge 2 ] || { echo "$usage"; exit 2; }
      against=$(realpath "$2")
      shift
      ;;
    --against-portable)
      [ $# -ge 2 ] || { echo "$usage"; exit 2; }
      against_portable=$(realpath "$2")
      shift
      ;;
    *) echo "$usage"; exit 2 ;;
  esac
  shift
done

# What the suite needs besides the build: Google Benchmark always, hyperfine
# when it can be had (without it, whole-process timings use bench/runner.c),
# and the data benchmark's peers when they can be had.
bench_packages=(libbenchmark-dev)
optional_bench_packages=(hyperfine "${bench_peer_packages[@]}")
ensure_packages "${build_packages[@]}" "${bench_packages[@]}"
if [ "$(id -u)" -eq 0 ]; then
  (ensure_packages "${optional_bench_packages[@]}") || true
fi
have_hyperfine=0
command -v hyperfine >/dev/null && have_hyperfine=1

build=${BENCH_BUILD_DIR:-build/bench}
case $build in /*) ;; *) build=$root/$build ;; esac
tools=$build/bench-tools
data=$build/bench-data
mkdir -p "$tools" "$data"
: >"$data/hyperfine.log"

echo "== building (Release) in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DALEMBRA_TESTS=OFF -DALEMBRA_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target alembra alembra-batch alembra_bench >/dev/null
# The console on the portable big-number backend too (the page's), for the
# numbers at the digit bound.
cmake -S . -B "$build/boost" -DCMAKE_BUILD_TYPE=Release -DALEMBRA_TESTS=OFF -DALEMBRA_BATCH=OFF \
  -DALEMBRA_BIGNUM=boost >/dev/null
cmake --build "$build/boost" -j"$(nproc)" --target alembra >/dev/null
alembra_boost=$build/boost/alembra
alembra=$build/alembra
batch=$build/alembra-batch
cc=${CC:-cc}
for tool in workload runner floor_start floor_echo; do
  "$cc" -O2 -std=c11 -o "$tools/$tool" "bench/$tool.c"
done

echo "== writing the workloads"
mixed_lines=1000000
for n in 1000 100000 $mixed_lines; do
  "$tools/workload" mixed $n >"$data/mixed_$n.txt"
done
"$tools/workload" formulas $mixed_lines >"$data/formulas.txt"
# The mixed workload without its gas-law dialogues, which alembra-batch does
# not take as lines: the query lines alone, for the console and the batch
# tool alike.
"$tools/workload" queries $mixed_lines >"$data/queries.txt"
: >"$data/empty.txt"
"$tools/workload" long-formula $((5 * 1024 * 1024)) >"$data/long_formula.txt"
"$tools/workload" long-word $((5 * 1024 * 1024)) >"$data/long_word.txt"
"$tools/workload" nested 100000 >"$data/nested.txt"
"$tools/workload" long-amount 100000 >"$data/long_amount.txt"
# The lines whose memory is measured per input byte.
for mib in 1 5 20; do
  "$tools/workload" long-formula $((mib * 1024 * 1024)) >"$data/formula_${mib}mib.txt"
done
"$tools/workload" long-word $((20 * 1024 * 1024)) >"$data/word_20mib.txt"
# An unspaced run of symbols that gets no answer: alembra-batch looks for a
# spelling to suggest.
head -c $((20 * 1024 * 1024)) /dev/zero | tr '\0' H >"$data/letters_20mib.txt"
echo >>"$data/letters_20mib.txt"
# Numbers at the digit bound (1,000,000 digits): read, reduced and printed.
repeat_digit() { head -c "$2" /dev/zero | tr '\0' "$1"; }
{ repeat_digit 9 1000000; echo; } >"$data/digits_1m.txt"
{ printf '1/'; repeat_digit 7 999999; echo ' g H2'; } >"$data/ratio_1m.txt"
{ printf '1/'; repeat_digit 7 199999; echo ' g H2'; } >"$data/ratio_200k.txt"
{ repeat_digit 1 1000000; echo ' mg H2'; } >"$data/ones_mg_1m.txt"
{ repeat_digit 7 100000; printf /; repeat_digit 9 99999; echo '8 g H2'; } >"$data/two_big_terms.txt"
{ repeat_digit 7 500000; printf /; repeat_digit 9 499999; echo '8 g H2'; } >"$data/two_500k_terms.txt"
# Two terms of 500,000 pseudo-random digits: the longest run of Euclid's
# steps for their size (the ones above collapse after a few).
awk 'BEGIN { srand(1); for (t = 0; t < 2; t++) { printf "%s", t ? "/" : "7"
  for (i = 1; i < 500000; i++) printf "%d", int(rand() * 10) } print " g H2" }' >"$data/random_500k_terms.txt"
sed 's/ g H2$/ mg H2/' "$data/random_500k_terms.txt" >"$data/random_500k_mg.txt"
# A gcd of two limbs (10^20 - 1) to divide two long terms by, and one of half
# their length ((10^250000 - 1), leaving (10^250000 + 1)/10^250000).
{ repeat_digit 9 500000; printf /; repeat_digit 9 499980; echo ' g H2'; } >"$data/small_gcd.txt"
{ repeat_digit 9 500000; printf /; repeat_digit 9 250000; repeat_digit 0 250000; echo ' g H2'; } \
  >"$data/half_gcd.txt"
mixed=$data/mixed_$mixed_lines.txt
formulas=$data/formulas.txt
queries=$data/queries.txt

# field NAME LINE: the value of NAME=... in a line of runner's report.
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
# calc EXPR: floating-point arithmetic, printed with three significant digits
# (whole numbers from 100 up).
calc() { awk "BEGIN { v = $1; if (v >= 100) printf \"%.0f\", v; else printf \"%.3g\", v }"; }

# seconds_into OUTPUT INPUT PROGRAM [ARGS...]: mean wall time of three runs
# of the program, its standard output going into a pipe (OUTPUT pipe) or to
# /dev/null (OUTPUT null), its standard error thrown away (the caller's
# redirection does that for the runner). With hyperfine the input comes
# through a pipe as well (its shell start-up is subtracted); without, straight
# from the file, and the output always into a pipe.
seconds_into() {
  local output=$1 input=$2
  shift 2
  if [ $have_hyperfine -eq 1 ]; then
    local csv=$data/hyperfine.csv
    # -i: alembra-batch ends with status 1 when some line had no answer.
    hyperfine --style none -i --warmup 1 --runs 3 --output "$output" --export-csv "$csv" \
      "cat '$input' | $* 2>/dev/null" >>"$data/hyperfine.log" 2>&1
    awk -F, 'NR == 2 { print $2 }' "$csv"
  else
    field mean_s "$("$tools/runner" -n 3 -i "$input" -- "$@")"
  fi
}
mean_seconds() { seconds_into pipe "$@"; }

echo "== measuring (hyperfine: $([ $have_hyperfine -eq 1 ] && hyperfine --version || echo absent, monotonic-clock loop))"
# The bytes Alembra writes for each workload, so that the echo writes as many.
mixed_report=$("$tools/runner" -i "$mixed" -- "$alembra")
mixed_bytes=$(field out_bytes "$mixed_report")
formula_report=$("$tools/runner" -i "$formulas" -- "$alembra")
formula_bytes=$(field out_bytes "$formula_report")

if [ -z "$against" ]; then
  mixed_s=$(mean_seconds "$mixed" "$alembra")
  formula_s=$(mean_seconds "$formulas" "$alembra")
else
  # Three rounds, the two builds taking turns, so that a slow spell of the
  # machine falls on both; each figure is the mean of its rounds.
  sum() { awk "BEGIN { print $1 + $2 }"; }
  mixed_s=0 formula_s=0 against_mixed_s=0 against_formula_s=0
  for round in 1 2 3; do
    mixed_s=$(sum "$mixed_s" "$(mean_seconds "$mixed" "$alembra")")
    against_mixed_s=$(sum "$against_mixed_s" "$(mean_seconds "$mixed" "$against")")
    formula_s=$(sum "$formula_s" "$(mean_seconds "$formulas" "$alembra")")
    against_formula_s=$(sum "$against_formula_s" "$(mean_seconds "$formulas" "$against")")
  done
  mixed_s=$(awk "BEGIN { print $mixed_s / 3 }")
  formula_s=$(awk "BEGIN { print $formula_s / 3 }")
  against_mixed_s=$(awk "BEGIN { print $against_mixed_s / 3 }")
  against_formula_s=$(awk "BEGIN { print $against_formula_s / 3 }")
fi
mixed_echo_s=$(mean_seconds "$mixed" "$tools/floor_echo" "$mixed_bytes" "$mixed_lines")
formula_echo_s=$(mean_seconds "$formulas" "$tools/floor_echo" "$formula_bytes" "$mixed_lines")

# The batch tool beside the console on the same query lines (diagnostics go
# to /dev/null with the runner's standard error).
batch_bytes() { field out_bytes "$("$tools/runner" -i "$1" -- "${@:2}" 2>/dev/null)"; }
queries_bytes=$(batch_bytes "$queries" "$alembra")
queries_batch_bytes=$(batch_bytes "$queries" "$batch")
queries_json_bytes=$(batch_bytes "$queries" "$batch" --json)
formula_batch_bytes=$(batch_bytes "$formulas" "$batch")
formula_json_bytes=$(batch_bytes "$formulas" "$batch" --json)
queries_s=$(mean_seconds "$queries" "$alembra" 2>/dev/null)
queries_batch_s=$(mean_seconds "$queries" "$batch" 2>/dev/null)
queries_json_s=$(mean_seconds "$queries" "$batch" --json 2>/dev/null)
formula_batch_s=$(mean_seconds "$formulas" "$batch" 2>/dev/null)
formula_json_s=$(mean_seconds "$formulas" "$batch" --json 2>/dev/null)

if [ $have_hyperfine -eq 1 ]; then
  csv=$data/startup.csv
  hyperfine --style none -N --warmup 50 --runs 1000 --export-csv "$csv" \
    "$alembra" "$tools/floor_start" >>"$data/hyperfine.log" 2>&1
  start_s=$(awk -F, 'NR == 2 { print $2 }' "$csv")
  floor_start_s=$(awk -F, 'NR == 3 { print $2 }' "$csv")
else
  start_s=$(field mean_s "$("$tools/runner" -n 1000 -- "$alembra")")
  floor_start_s=$(field mean_s "$("$tools/runner" -n 1000 -- "$tools/floor_start")")
fi

declare -A rss
for n in 1000 100000 $mixed_lines; do
  rss[$n]=$(field max_rss_kib "$("$tools/runner" -i "$data/mixed_$n.txt" -- "$alembra")")
done
rss_empty=$(field max_rss_kib "$("$tools/runner" -i "$data/empty.txt" -- "$alembra")")
rss_floor=$(field max_rss_kib "$("$tools/runner" -- "$tools/floor_start")")

echo
echo "== machine"
echo "date (UTC):   $(date -u '+%Y-%m-%d %H:%M')"
echo "cpu:          $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) logical CPUs"
echo "compiler:     $(${CXX:-c++} --version | head -1)"
if libs=$(ldd "$alembra" 2>/dev/null); then
  echo "shared libs:  $(awk '!/linux-vdso/ { printf "%s ", $1 }' <<<"$libs")"
else
  echo "shared libs:  none (statically linked)"
fi

echo
if [ $have_hyperfine -eq 1 ]; then
  echo "== throughput ($mixed_lines lines each, input and output through pipes)"
else
  echo "== throughput ($mixed_lines lines each, input from the file, output through a pipe)"
fi
line() { printf '%-34s %10s lines/s  %8s s  %10s bytes out\n' "$1" "$(calc "$mixed_lines / $2")" "$(calc "$2")" "$3"; }
line "mixed workload" "$mixed_s" "$mixed_bytes"
[ -z "$against" ] || line "  the other build" "$against_mixed_s" "$mixed_bytes"
line "  floor: C line echo" "$mixed_echo_s" "$mixed_bytes"
line "formula-weight workload" "$formula_s" "$formula_bytes"
[ -z "$against" ] || line "  the other build" "$against_formula_s" "$formula_bytes"
line "  floor: C line echo" "$formula_echo_s" "$formula_bytes"
[ -z "$against" ] || echo "(the other build: $against)"

echo
echo "== alembra-batch beside the console ($mixed_lines lines each; the query lines of the mixed workload, without its dialogues)"
line "query lines: console" "$queries_s" "$queries_bytes"
line "  alembra-batch" "$queries_batch_s" "$queries_batch_bytes"
line "  alembra-batch --json" "$queries_json_s" "$queries_json_bytes"
line "formula-weight: console" "$formula_s" "$formula_bytes"
line "  alembra-batch" "$formula_batch_s" "$formula_batch_bytes"
line "  alembra-batch --json" "$formula_json_s" "$formula_json_bytes"

echo
echo "== start-up to exit on empty input"
printf '%-34s %10s ms\n' "alembra" "$(calc "$start_s * 1000")"
printf '%-34s %10s ms\n' "floor: minimal C program" "$(calc "$floor_start_s * 1000")"

echo
echo "== peak resident memory"
printf '%-34s %8s KiB\n' "alembra, empty input" "$rss_empty"
for n in 1000 100000 $mixed_lines; do
  printf '%-34s %8s KiB\n' "alembra, mixed $n lines" "${rss[$n]}"
done
printf '%-34s %8s KiB\n' "floor: minimal C program" "$rss_floor"

echo
echo "== memory of one long line, alone (peak resident memory; bytes per input byte above the empty-input peak)"
# line_memory NAME PROGRAM [ARGS...]: the peak in KiB, and the bytes per
# input byte.
line_memory() {
  local file=$data/$1.txt empty peak
  shift
  empty=$(field max_rss_kib "$("$tools/runner" -i "$data/empty.txt" -- "$@" 2>/dev/null)")
  peak=$(field max_rss_kib "$("$tools/runner" -t 120 -i "$file" -- "$@" 2>/dev/null)")
  echo "$peak $(calc "($peak - $empty) * 1024 / $(stat -c %s "$file")")"
}
for case in formula_1mib:"1 MiB formula line" formula_5mib:"5 MiB formula line" \
  formula_20mib:"20 MiB formula line" word_20mib:"20 MiB word"; do
  name=${case%%:*}
  read -r peak per_byte <<<"$(line_memory "$name" "$alembra")"
  printf '%-34s %8s KiB  %6s bytes per input byte\n' "${case#*:}" "$peak" "$per_byte"
  eval "per_byte_$name=$per_byte"
  if [ -n "$against" ]; then
    read -r peak per_byte <<<"$(line_memory "$name" "$against")"
    printf '%-34s %8s KiB  %6s bytes per input byte\n' "  the other build" "$peak" "$per_byte"
  fi
done
# alembra-batch, plain and JSON, on the same lines and on a run of symbols
# that gets no answer (for which it looks for a spelling to suggest).
batch_most_per_byte=0
for case in formula_20mib:"20 MiB formula line" word_20mib:"20 MiB word" \
  letters_20mib:"20 MiB run of symbols"; do
  name=${case%%:*}
  for args in "" "--json"; do
    read -r peak per_byte <<<"$(line_memory "$name" "$batch" $args)"
    printf '%-34s %8s KiB  %6s bytes per input byte\n' "batch ${args:-plain}: ${case#*:}" \
      "$peak" "$per_byte"
    batch_most_per_byte=$(awk "BEGIN { print ($per_byte > $batch_most_per_byte) ? $per_byte : $batch_most_per_byte }")
  done
done

echo
echo "== numbers at the digit bound (one line each, alone; GMP and the portable backend)"
for case in digits_1m:"1,000,000 digits" ratio_1m:"1/7...7 g H2, 1,000,000 digits" \
  ratio_200k:"1/7...7 g H2, 200,000 digits" ones_mg_1m:"1...1 mg H2, 1,000,000 digits" \
  two_big_terms:"7...7/9...98 g H2, 100,000 each" two_500k_terms:"7...7/9...98 g H2, 500,000 each" \
  random_500k_terms:"random/random g H2, 500,000 each" \
  random_500k_mg:"random/random mg H2, 500,000 each" small_gcd:"9...9/9...9 g H2, gcd 10^20 - 1" \
  half_gcd:"9...9/9...90...0 g H2, gcd 10^250000 - 1"; do
  name=${case%%:*}
  # The mean of three runs each (one of the other portable build, which may
  # take a minute).
  gmp_s=$(field mean_s "$("$tools/runner" -n 3 -t 120 -i "$data/$name.txt" -- "$alembra")")
  boost_s=$(field mean_s "$("$tools/runner" -n 3 -t 120 -i "$data/$name.txt" -- "$alembra_boost")")
  other=
  if [ -n "$against_portable" ]; then
    other_s=$(field mean_s "$("$tools/runner" -t 120 -i "$data/$name.txt" -- "$against_portable")")
    other=$(printf '  %8s s the other portable build' "$(calc "$other_s")")
  fi
  printf '%-44s %8s s GMP  %8s s portable%s\n' "${case#*:}" "$(calc "$gmp_s")" "$(calc "$boost_s")" \
    "$other"
  eval "bound_gmp_$name=$gmp_s bound_boost_$name=$boost_s"
done
[ -z "$against_portable" ] || echo "(the other portable build: $against_portable)"

echo
echo "== pathological lines (one line each, alone)"
for case in long_formula:"5 MiB formula line" long_word:"5 MiB word" \
  nested:"100000 nested parentheses" long_amount:"100000-digit amount"; do
  name=${case%%:*}
  report=$("$tools/runner" -t 60 -i "$data/$name.txt" -- "$alembra")
  printf '%-34s %10s s  %10s bytes out  %s\n' "${case#*:}" "$(calc "$(field mean_s "$report")")" \
    "$(field out_bytes "$report")" "$(field status "$report")"
  eval "path_$name=$(field mean_s "$report")"
done

# The data benchmark: a table like the large public dumps, weighed in column
# mode on one thread and on all of them, beside the best peers that Debian and
# npm have, in the same run. The peers take the first 100,000 rows: they are
# tens to hundreds of times slower.
echo
echo "== data benchmark (1000000 rows in the style of the public dumps, TSV with an id column)"
data_rows=1000000
"$tools/workload" dump $data_rows >"$data/dump.tsv"
"$tools/workload" dump-spaced $data_rows >"$data/dump_spaced.tsv"
head -n 100001 "$data/dump.tsv" >"$data/dump_100k.tsv"
head -n 100001 "$data/dump_spaced.tsv" >"$data/dump_spaced_100k.tsv"
if "$batch" --help | grep -- --notation >/dev/null; then
  table_args=(--tsv --column formula --notation usual)
  table_input=$data/dump.tsv
  table_100k=$data/dump_100k.tsv
  echo "formulas as the dumps write them (C22H22N5O2-), read with --notation usual"
else
  table_args=(--tsv --column formula)
  table_input=$data/dump_spaced.tsv
  table_100k=$data/dump_spaced_100k.tsv
  echo "this build has no --notation: the same formulas spaced (C22 H22 N5 O2 -)"
fi
threads=$(nproc)
rows_line() { printf '%-34s %10s rows/s  %8s s  %8s KiB peak\n' "$1" "$(calc "$2 / $3")" "$(calc "$3")" "$4"; }
# With --against, the batch tool beside that program (its alembra-batch)
# takes turns with this one's on the same input.
against_batch=
if [ -n "$against" ] && [ -x "$(dirname "$against")/alembra-batch" ]; then
  against_batch=$(dirname "$against")/alembra-batch
fi
declare -A table_s table_rss against_table_s
for j in 1 8 "$threads"; do
  table_s[$j]=$(mean_seconds "$table_input" "$batch" -j "$j" "${table_args[@]}" 2>/dev/null)
  table_rss[$j]=$(field max_rss_kib "$("$tools/runner" -i "$table_input" -- "$batch" -j "$j" "${table_args[@]}" 2>/dev/null)")
  rows_line "alembra-batch -j $j" $data_rows "${table_s[$j]}" "${table_rss[$j]}"
  if [ -n "$against_batch" ]; then
    against_table_s[$j]=$(mean_seconds "$table_input" "$against_batch" -j "$j" "${table_args[@]}" 2>/dev/null)
    rss=$(field max_rss_kib "$("$tools/runner" -i "$table_input" -- "$against_batch" -j "$j" "${table_args[@]}" 2>/dev/null)")
    rows_line "  the other build" $data_rows "${against_table_s[$j]}" "$rss"
  fi
done
[ -z "$against_batch" ] || echo "(the other build: $against_batch)"
# Lines on one thread and on eight, plain and JSON, on the query lines of the
# mixed workload, the output going to /dev/null: through a pipe, the reader's
# copy of JSON's half a gigabyte takes longer than eight threads answering it.
null_seconds() { seconds_into null "$@"; }
declare -A lines_s against_lines_s
for mode in plain json; do
  args=()
  [ $mode = plain ] || args=(--json)
  for j in 1 8; do
    lines_s[$mode$j]=$(null_seconds "$queries" "$batch" -j "$j" "${args[@]}")
    rows_line "query lines, $mode, -j $j" $mixed_lines "${lines_s[$mode$j]}" "-"
    if [ -n "$against_batch" ]; then
      against_lines_s[$mode$j]=$(null_seconds "$queries" "$against_batch" -j "$j" "${args[@]}")
      rows_line "  the other build" $mixed_lines "${against_lines_s[$mode$j]}" "-"
    fi
  done
done
table_rss_100k=$(field max_rss_kib "$("$tools/runner" -i "$table_100k" -- "$batch" -j "$threads" "${table_args[@]}" 2>/dev/null)")
printf '%-34s %8s KiB peak\n' "  the first 100000 rows, -j $threads" "$table_rss_100k"
# once_seconds INPUT PROGRAM [ARGS...]: the wall time of one run.
once_seconds() { field mean_s "$("$tools/runner" -n 1 -t 600 -i "$1" -- "${@:2}" 2>/dev/null)"; }
peer_rows=100000
if /usr/bin/python3 -c 'import periodictable' 2>/dev/null; then
  peer_s=$(once_seconds "$data/dump_100k.tsv" /usr/bin/python3 "$root/bench/peers/periodictable_peer.py")
  rows_line "python3-periodictable (Debian)" $peer_rows "$peer_s" "-"
  peer_periodictable_s=$peer_s
fi
if command -v npm >/dev/null && mkdir -p "$build/bench-peers" &&
  cp bench/peers/package.json "$build/bench-peers/" &&
  (cd "$build/bench-peers" && npm install --no-audit --no-fund --silent >/dev/null 2>&1); then
  peer_s=$(NODE_PATH=$build/bench-peers/node_modules once_seconds "$data/dump_100k.tsv" node \
    "$root/bench/peers/mf_parser_peer.js")
  rows_line "mf-parser (npm)" $peer_rows "$peer_s" "-"
  peer_mf_s=$peer_s
fi

# Instructions a line (callgrind counts them the same on a busy machine as
# on an idle one), on the first 100,000 lines of each workload.
instructions=()
if command -v valgrind >/dev/null; then
  head -n 100000 "$mixed" >"$data/mixed_100k.txt"
  head -n 100000 "$formulas" >"$data/formulas_100k.txt"
  # per_line PROGRAM ARGS... < INPUT: the instructions it runs, per line.
  per_line() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/.*Collected : //p' | awk '{ print int($1 / 100000) }'
  }
  echo
  echo "== instructions a line (callgrind, 100000 lines each)"
  for w in mixed formulas; do
    input=$data/${w}_100k.txt
    bytes=$("$alembra" <"$input" | wc -c)
    ir=$(per_line "$alembra" <"$input")
    floor=$(per_line "$tools/floor_echo" "$bytes" 100000 <"$input")
    printf '%-34s %10s   floor echo %s   ratio %s\n' "$w" "$ir" "$floor" "$(calc "$ir / $floor")"
    instructions+=("$w:$ir:$floor")
    if [ -n "$against" ]; then
      other=$(per_line "$against" <"$input")
      printf '%-34s %10s   ratio %s\n' "  the other build" "$other" "$(calc "$other / $floor")"
    fi
  done
fi

echo
echo "== targets (ratio measured, goal beside it; nothing is asserted)"
row() { printf '%-52s %10s   goal %s\n' "$1" "$2" "$3"; }
row "mixed lines/s / 1,000,000" "$(calc "$mixed_lines / $mixed_s / 1000000")" ">= 1"
row "formula-weight lines/s / 83,000" "$(calc "$mixed_lines / $formula_s / 83000")" ">= 10"
row "mixed time / floor echo time" "$(calc "$mixed_s / $mixed_echo_s")" "a small factor"
row "formula-weight time / floor echo time" "$(calc "$formula_s / $formula_echo_s")" "a small factor"
for entry in "${instructions[@]}"; do
  IFS=: read -r w ir floor <<<"$entry"
  row "$w instructions a line / floor echo's" "$(calc "$ir / $floor")" "<= 2.5"
done
row "query lines: batch lines/s / console lines/s" "$(calc "$queries_s / $queries_batch_s")" ">= 1"
row "query lines: batch --json lines/s / console lines/s" "$(calc "$queries_s / $queries_json_s")" ">= 0.5"
row "formula-weight: batch lines/s / console lines/s" "$(calc "$formula_s / $formula_batch_s")" ">= 1"
row "formula-weight: batch --json lines/s / console" "$(calc "$formula_s / $formula_json_s")" ">= 0.5"
row "start-up / minimal C program" "$(calc "$start_s / $floor_start_s")" "<= 1.3"
row "peak memory at $mixed_lines lines / 4 MiB" "$(calc "${rss[$mixed_lines]} / 4096")" "<= 1"
row "peak memory at $mixed_lines lines / at 1000 lines" "$(calc "${rss[$mixed_lines]} / ${rss[1000]}")" "1"
for name in formula_1mib formula_5mib formula_20mib word_20mib; do
  v=per_byte_$name
  row "$name bytes per input byte" "${!v}" "a few (<= 4)"
done
row "data: rows/s on one thread / 2,000,000" "$(calc "$data_rows / ${table_s[1]} / 2000000")" ">= 1"
row "data: 8 threads / one thread" "$(calc "${table_s[1]} / ${table_s[8]}")" ">= 6"
[ -z "$against_batch" ] ||
  row "  the other build's" "$(calc "${against_table_s[1]} / ${against_table_s[8]}")" ">= 6"
row "query lines: 8 threads / one thread, plain" "$(calc "${lines_s[plain1]} / ${lines_s[plain8]}")" ">= 6"
row "query lines: 8 threads / one thread, JSON" "$(calc "${lines_s[json1]} / ${lines_s[json8]}")" ">= 6"
if [ -n "$against_batch" ]; then
  row "  the other build's, plain" "$(calc "${against_lines_s[plain1]} / ${against_lines_s[plain8]}")" ">= 6"
  row "  the other build's, JSON" "$(calc "${against_lines_s[json1]} / ${against_lines_s[json8]}")" ">= 6"
  row "data: rows/s on one thread / the other build's" "$(calc "${against_table_s[1]} / ${table_s[1]}")" ">= 1"
fi
row "data: $threads threads / one thread" "$(calc "${table_s[1]} / ${table_s[$threads]}")" "as many as the cores free"
row "data: peak memory at 1000000 rows / at 100000" "$(calc "${table_rss[$threads]} / $table_rss_100k")" "1"
[ -z "${peer_periodictable_s:-}" ] ||
  row "data: rows/s / python3-periodictable's" "$(calc "$data_rows / ${table_s[1]} / ($peer_rows / $peer_periodictable_s)")" "> 1"
[ -z "${peer_mf_s:-}" ] ||
  row "data: rows/s / mf-parser's" "$(calc "$data_rows / ${table_s[1]} / ($peer_rows / $peer_mf_s)")" "> 1"
row "query lines: batch --json / batch plain" "$(calc "$queries_batch_s / $queries_json_s")" ">= 0.7"
if [ -n "$against" ]; then
  row "mixed time / the other build's" "$(calc "$mixed_s / $against_mixed_s")" "<= 1"
  row "formula-weight time / the other build's" "$(calc "$formula_s / $against_formula_s")" "<= 1"
fi
row "alembra-batch: most bytes per input byte" "$batch_most_per_byte" "a few (<= 4)"
for name in long_formula long_word nested long_amount; do
  v=path_$name
  row "$name seconds / 1 s" "$(calc "${!v} / 1")" "well under 1"
done
for name in digits_1m ratio_1m ratio_200k ones_mg_1m two_big_terms two_500k_terms \
  random_500k_terms random_500k_mg small_gcd half_gcd; do
  v=bound_gmp_$name
  w=bound_boost_$name
  row "$name seconds, GMP / portable" "$(calc "${!v}") / $(calc "${!w}")" "< 1 each"
done

if [ $run_micro -eq 1 ]; then
  echo
  echo "== hot functions (Google Benchmark)"
  "$build/bench/alembra_bench" --benchmark_min_time=0.2
fi
