#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/CMakeLists.txt) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for SECONDS
# seconds (all at once). Fails when any run ends with a crash, a sanitizer
# report, a timeout, running out of memory, or a single allocation larger than
# the allocation limit.
#
#   fuzz/run.sh SECONDS [TARGET...]         TARGET: the NAME of any fuzz/NAME_fuzzer.cpp
#   fuzz/run.sh --keep SECONDS [TARGET...]
#
# Each target starts from the corpus kept in the repository
# (fuzz/corpus/TARGET), the seeds made from the transcripts and the inputs
# that once failed (fuzz/regressions/TARGET). What it finds grows in
# $ALEMBRA_FUZZ_DIR (default build-fuzz/libfuzzer), so a later run goes on
# from where the last one stopped; findings are written to its artifacts/
# folder. With --keep, a run that found nothing ends by merging all of it
# into fuzz/corpus/TARGET: the fewest inputs that reach everything reached,
# each at most 4 KiB, to commit.
set -euo pipefail
usage="usage: fuzz/run.sh [--keep] SECONDS [TARGET...]"
keep=0
if [ "${1:-}" = --keep ]; then
  keep=1
  shift
fi
seconds=${1:?$usage}
shift
cd "$(dirname "$0")/.."
root=$PWD
dir=$(realpath -m "${ALEMBRA_FUZZ_DIR:-$root/build-fuzz/libfuzzer}")
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzzer.cpp; do
    f=${f#fuzz/}
    targets+=("${f%_fuzzer.cpp}")
  done
fi
cxx=$(command -v clang++-14 || command -v clang++)
jobs=$(nproc)

echo "== fuzz: building the targets with $cxx"
mkdir -p "$dir/bin" "$dir/artifacts"
cmake -S . -B "$dir/build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DALEMBRA_FUZZ=ON -DALEMBRA_TESTS=OFF -DALEMBRA_CONSOLE=OFF \
  >/dev/null
fuzzers=()
for t in "${targets[@]}"; do fuzzers+=("${t}_fuzzer"); done
cmake --build "$dir/build" -j"$jobs" --target "${fuzzers[@]}" >/dev/null
for t in "${targets[@]}"; do ln -sf "$dir/build/fuzz/${t}_fuzzer" "$dir/bin/${t}_fuzzer"; done

bash fuzz/make_corpus.sh "$dir/seeds"

dictionary() {
  case $1 in
    api | c_api | batch | query | repl | table | usual) echo "-dict=$root/fuzz/alembra.dict" ;;
    number) echo "-dict=$root/fuzz/number.dict" ;;
  esac
}

# Each target starts from its growing corpus, the kept corpus, the seeds and
# the inputs that once failed, all of which it runs first.
# The inputs are a few KiB: an allocation of this size for one of them is out
# of all proportion (room sized from a count or a length instead of the text).
malloc_limit_mb=32
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/seeds/$t"  # a target that no seeds suit has none
  corpora=("$dir/corpus/$t" "$dir/seeds/$t")
  [ -d "fuzz/corpus/$t" ] && corpora+=("$root/fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && corpora+=("$root/fuzz/regressions/$t")
  "$dir/bin/${t}_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -malloc_limit_mb="$malloc_limit_mb" \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-" $(dictionary "$t") \
    "${corpora[@]}" > "$dir/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log="$dir/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ] && ! grep -qE '^(==[0-9]+==)?ERROR:|runtime error:|^SUMMARY:' "$log"; then
    echo "fuzz $t: ${runs:-0} inputs in $seconds s, no finding"
  else
    echo "fuzz $t: FAILED (status $status); the end of $log:"
    tail -n 60 "$log"
    sed -n 's/.*Test unit written to /  input kept as /p' "$log"
    failed=1
  fi
done
if [ $keep -eq 1 ] && [ $failed -eq 0 ]; then
  for t in "${targets[@]}"; do
    kept=$root/fuzz/corpus/$t
    merged=$dir/merged/$t
    rm -rf "$merged" && mkdir -p "$merged" "$kept"
    "$dir/bin/${t}_fuzzer" -merge=1 -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
      -malloc_limit_mb="$malloc_limit_mb" "$merged" "$kept" "$dir/corpus/$t" "$dir/seeds/$t" \
      > "$dir/$t.merge.log" 2>&1
    rm -rf "$kept" && mv "$merged" "$kept"
    echo "fuzz $t: $(ls "$kept" | wc -l) inputs kept in fuzz/corpus/$t ($(du -sh --apparent-size "$kept" | cut -f1))"
  done
fi
exit $failed
