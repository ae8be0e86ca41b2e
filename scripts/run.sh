#!/usr/bin/env bash
# Builds Alembra (release build) and starts it on this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${build_packages[@]}"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DALEMBRA_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target alembra >/dev/null
exec build/release/alembra "$@"
