#!/usr/bin/env bash
# Installs the build into a temporary prefix, then builds a small outside
# program against it twice, once through find_package(Alembra) and once
# through pkg-config, and runs both: each must print the welcome line and the
# Krypton report.
#
#   run.sh BUILD_DIR CXX
set -euo pipefail
build=$1
cxx=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component development >/dev/null

check() {
  local program=$1 how=$2
  local out
  out=$("$program")
  if [ "${out:0:18}" != "Welcome to Alembra" ] || [[ $out != *"Krypton (Kr)"* ]]; then
    echo "$how: the outside program printed:"
    printf '%s\n' "$out" | head -20
    exit 1
  fi
}

cmake -S "$here" -B "$work/cmake-build" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
check "$work/cmake-build/outside" "find_package"

pc_dir=$(dirname "$(find "$work/prefix" -name alembra.pc)")
# shellcheck disable=SC2046
"$cxx" -std=c++20 "$here/outside.cpp" -o "$work/outside-pc" \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs alembra)
check "$work/outside-pc" "pkg-config"
echo "the outside program builds and runs through find_package and pkg-config"
