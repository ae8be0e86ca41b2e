#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that no header of
# the engine's inside can be reached from the installed include directory:
# every installed header lies under alembra/, includes only installed headers
# (or the system's), and compiles on its own. Then builds a small outside
# program against the prefix through find_package(Alembra), on the static and
# on the shared library, and through pkg-config, and a C program on the shared
# library both ways, and runs each: each must print the welcome line and the
# Krypton report.
#
#   run.sh BUILD_DIR CXX
set -euo pipefail
build=$1
cxx=$2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component development >/dev/null
cmake --install "$build" --prefix "$work/prefix" --component shlib >/dev/null

include_dir=$work/prefix/include
while IFS= read -r header; do
  case $header in
    alembra/*.hpp) language=(-x c++ -std=c++20) ;;
    alembra/*.h) language=(-x c -std=c99) ;;
    *) echo "installed header outside alembra/: $header"; exit 1 ;;
  esac
  # Each #include, also in a branch of #if not taken here.
  while IFS= read -r name; do
    if [ -f "$include_dir/$name" ]; then continue; fi
    if [ -f "$source_dir/src/$name" ] || [[ $name == alembra/* ]]; then
      echo "installed $header includes $name, which is not installed"
      exit 1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\([^">]*\)[">].*/\1/p' \
             "$include_dir/$header")
  if ! echo "#include <$header>" |
      "$cxx" "${language[@]}" -fsyntax-only -I"$include_dir" - 2>"$work/header.log"; then
    echo "installed $header does not compile on its own:"
    head -20 "$work/header.log"
    exit 1
  fi
done < <(cd "$include_dir" && find . -type f | sed 's|^\./||' | sort)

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
check "$work/cmake-build/outside-shared" "find_package, shared"
check "$work/cmake-build/outside-c" "find_package, C"

pc_dir=$(dirname "$(find "$work/prefix" -name alembra.pc)")
libdir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir alembra)
# shellcheck disable=SC2046
"$cxx" -std=c++20 "$here/outside.cpp" -o "$work/outside-pc" \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs alembra) -Wl,-rpath,"$libdir"
check "$work/outside-pc" "pkg-config"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror "$here/outside.c" -o "$work/outside-c-pc" \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs alembra) -Wl,-rpath,"$libdir"
check "$work/outside-c-pc" "pkg-config, C"
echo "the outside programs build and run through find_package and pkg-config"
