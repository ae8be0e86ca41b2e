#!/usr/bin/env bash
# Builds Alembra (release build) when it is not built yet or its source has
# changed since, saying so in one line, and starts it on this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${build_packages[@]}"
program=build/release/alembra
if [ ! -x "$program" ]; then
  echo "Building Alembra (first time only)..."
elif [ -n "$(find src CMakeLists.txt cmake -newer "$program" -print -quit)" ]; then
  echo "Building Alembra (its source has changed)..."
else
  exec "$program" "$@"
fi
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DALEMBRA_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target alembra >/dev/null
touch "$program"  # built: newer than every source, even one it does not use
exec "$program" "$@"
