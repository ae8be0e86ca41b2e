#!/usr/bin/env bash
# The speed of the C, Python and SQL doors for bulk work, beside
# alembra-batch: builds the release programs, the Python module and the
# SQLite extension in the benchmarks' build folder and runs bench/doors.py
# with Debian's Python (which has numpy and python3-periodictable). Like
# bench/run.sh, it prints figures beside their goals and never fails on one.
#
#   bash bench/doors.sh [PERIODICTABLE_SAMPLE]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${build_packages[@]}" python3-numpy python3-periodictable
build=${BENCH_BUILD_DIR:-build/bench}
echo "== building (Release) in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DALEMBRA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target alembra-batch alembra_python alembra_sqlite >/dev/null
/usr/bin/python3 bench/doors.py "$build" "$@"
