#!/usr/bin/env bash
# Builds Alembra (release build: the console and alembra-batch) when it is not
# built yet or its source has changed since, saying so in one line, and starts
# the console on this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${build_packages[@]}"
program=build/release/alembra
if [ ! -x "$program" ] || [ ! -x build/release/alembra-batch ]; then
  echo "Building Alembra (first time only)..."
elif [ -n "$(find src include CMakeLists.txt cmake -newer "$program" -print -quit)" ]; then
  echo "Building Alembra (its source has changed)..."
else
  exec "$program" "$@"
fi
# Not installed, so the help text points at the README here.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DALEMBRA_TESTS=OFF \
  -DALEMBRA_HOME_PAGE="file://$PWD/README.md" >/dev/null
cmake --build build/release -j"$(nproc)" --target alembra alembra-batch >/dev/null
touch "$program" build/release/alembra-batch  # built: newer than every source, even one it does not use
exec "$program" "$@"
