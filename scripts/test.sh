#!/usr/bin/env bash
# Builds and runs every test: the source format check; the unit and
# transcript tests, the built-in self-test and the installed package; the
# same again under AddressSanitizer and UndefinedBehaviorSanitizer; the
# threads test under ThreadSanitizer; the Debian packages (built, checked with
# lintian, unpacked and run, outside programs built on the library's); the
# engine's npm package, built with emscripten, installed from its tarball and
# tested with Node's test runner, and the browser page tested in headless
# Chromium; then each fuzz target for a fixed 60 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${build_packages[@]}" "${test_packages[@]}" "${package_packages[@]}" \
  "${web_packages[@]}" "${web_test_packages[@]}"
jobs=$(nproc)

echo "== format check"
git ls-files '*.cpp' '*.hpp' '*.c' '*.h' | xargs clang-format --dry-run -Werror

echo "== tests"
# The micro-benchmarks are built too (not run), so that they keep compiling.
cmake -S . -B build/test -DALEMBRA_WERROR=ON -DALEMBRA_BENCH=ON >/dev/null
cmake --build build/test -j"$jobs" >/dev/null
ctest --test-dir build/test --output-on-failure -j"$jobs"

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -DALEMBRA_WERROR=ON -DALEMBRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/sanitize -j"$jobs" >/dev/null
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$jobs"

echo "== sessions on several threads under ThreadSanitizer"
cmake -S . -B build/tsan -DALEMBRA_WERROR=ON -DALEMBRA_TSAN=ON -DALEMBRA_CONSOLE=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/tsan -j"$jobs" >/dev/null
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j"$jobs"

echo "== Debian package"
bash tests/package.sh
bash tests/library_packages.sh

echo "== the npm package of the engine, and the web page in headless Chromium"
bash web/test.sh

echo "== fuzz targets, 60 seconds each"
ALEMBRA_FUZZ_DIR=build/fuzz bash fuzz/run.sh 60
