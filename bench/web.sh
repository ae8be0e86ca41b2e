#!/usr/bin/env bash
# The browser engine's benchmark: builds the npm package (web/build.sh) and
# the console (release), and measures the engine in Node on the mixed
# workload beside the native console, and the sizes of the page and the
# package. Unlike bench/run.sh it asserts its goals: it ends with status 1
# when one is missed.
#
#   bash bench/web.sh [--against SITE_OR_PACKAGE_DIR]
#
# --against measures an earlier build of the engine (a package folder, or
# the site folder of a page build whose engine was alembra.js) on the same
# lines in the same run, the two taking turns.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/packages.sh
ensure_packages "${build_packages[@]}"

against=
if [ "${1:-}" = --against ]; then
  [ $# -ge 2 ] || { echo "usage: bash bench/web.sh [--against DIR]"; exit 2; }
  against=$(realpath "$2")
elif [ $# -gt 0 ]; then
  echo "usage: bash bench/web.sh [--against DIR]"
  exit 2
fi

build=${BENCH_BUILD_DIR:-build/bench}
case $build in /*) ;; *) build=$root/$build ;; esac
tools=$build/bench-tools
data=$build/bench-data
mkdir -p "$tools" "$data"

echo "== building the package and the page (web/build.sh), and the console (Release) in $build"
bash web/build.sh >/dev/null
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DALEMBRA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target alembra >/dev/null
cc=${CC:-cc}
for tool in workload runner; do
  "$cc" -O2 -std=c11 -o "$tools/$tool" "bench/$tool.c"
done
lines=1000000
mixed=$data/mixed_$lines.txt
[ -s "$mixed" ] || "$tools/workload" mixed $lines >"$mixed"

field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"; }
calc() { awk "BEGIN { v = $1; if (v >= 100) printf \"%.0f\", v; else printf \"%.3g\", v }"; }

echo "== measuring ($lines mixed lines; the engine's best of three passes, the console's mean of three runs)"
native_s=$(field mean_s "$("$tools/runner" -n 3 -i "$mixed" -- "$build/alembra")")
wasm_report=$(node bench/web_lines.mjs build/web/npm "$mixed")
if [ -n "$against" ]; then
  against_report=$(node bench/web_lines.mjs "$against" "$mixed")
  wasm_again=$(node bench/web_lines.mjs build/web/npm "$mixed")
  # The better of this build's two turns, around the other build's.
  a=$(field lines_per_s "$wasm_report") b=$(field lines_per_s "$wasm_again")
  [ "$b" -gt "$a" ] && wasm_report=$wasm_again
fi
wasm_rate=$(field lines_per_s "$wasm_report")
native_rate=$(calc "$lines / $native_s")
page_kb=$(find build/web/site -type f -exec gzip -9c {} \; | wc -c | awk '{ printf "%.0f", $1 / 1024 }')
tarball=$(ls build/web/alembra-*.tgz)
tarball_kb=$(stat -c %s "$tarball" | awk '{ printf "%.0f", $1 / 1024 }')

printf '%-44s %12s lines/s\n' "console (native)" "$native_rate"
printf '%-44s %12s lines/s\n' "engine in Node (the package)" "$wasm_rate"
if [ -n "$against" ]; then
  printf '%-44s %12s lines/s\n' "  the other build" "$(field lines_per_s "$against_report")"
fi
printf '%-44s %12s KB\n' "page with its wasm, gzipped" "$page_kb"
printf '%-44s %12s KB\n' "package tarball" "$tarball_kb"

echo
echo "== goals"
missed=0
goal() {  # NAME VALUE TEST GOAL
  local verdict=met
  awk "BEGIN { exit !($2 $3) }" || { verdict=MISSED; missed=1; }
  printf '%-44s %10s   goal %-12s %s\n' "$1" "$2" "$3" "$verdict"
}
goal "engine in Node, lines/s" "$wasm_rate" ">= 500000"
goal "native lines/s / engine in Node lines/s" "$(calc "$native_rate / $wasm_rate")" "<= 4"
goal "page with its wasm, gzipped, KB" "$page_kb" "<= 400"
goal "package tarball, KB" "$tarball_kb" "<= 400"
if [ -n "$against" ]; then
  goal "engine / the other build (speed-up)" \
    "$(calc "$wasm_rate / $(field lines_per_s "$against_report")")" ">= 1"
fi
exit $missed
