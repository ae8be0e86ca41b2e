#!/usr/bin/env bash
# The Debian packages of the library: libalembra0, libalembra-dev and
# python3-alembra, as scripts/package.sh builds them beside alembra. Each is
# checked with lintian (no error and no warning) and holds only its own
# files; then, unpacked into one tree as if installed, an outside C program
# and an outside C++ program build against it through pkg-config and run,
# and an outside Python program imports the package from it and runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)
build=build/package
if ! ls "$build"/libalembra0_*.deb >/dev/null 2>&1; then
  bash scripts/package.sh >/dev/null
fi
debs=("$build"/libalembra0_*.deb "$build"/libalembra-dev_*.deb "$build"/python3-alembra_*.deb)

lintian --profile debian --fail-on error,warning "${debs[@]}" \
  2> >(grep -vx 'running with root privileges is not recommended!' >&2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Each package's files, by the pattern of what it may hold.
check_files() {
  local deb=$1 allowed=$2
  local unexpected
  unexpected=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | grep -Ev "$allowed" || true)
  if [ -n "$unexpected" ]; then
    echo "$(basename "$deb") should not hold:"
    echo "$unexpected"
    failed=1
  fi
}
lib='^\./usr/lib/[a-z0-9_-]+'
check_files "${debs[0]}" "$lib/libalembra\.so\.0(\.[0-9]+)*\$|^\./usr/share/doc/libalembra0/(copyright|changelog\.gz)\$"
check_files "${debs[1]}" "$lib/(libalembra\.(a|so)|pkgconfig/alembra\.pc|cmake/Alembra/[A-Za-z-]+\.cmake)\$|^\./usr/include/alembra/[a-z]+\.hh?p*\$|^\./usr/share/doc/libalembra-dev/(copyright|changelog\.gz)\$"
check_files "${debs[2]}" "^\./usr/lib/python3/dist-packages/alembra/[A-Za-z0-9_.-]+\$|^\./usr/share/doc/python3-alembra/(copyright|changelog\.gz)\$"

root=$work/root
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
pc_dir=$(dirname "$(find "$root" -name alembra.pc)")
libdir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir alembra)
export LD_LIBRARY_PATH=$libdir

run_check() {
  local how=$1 out
  shift
  if ! out=$("$@" 2>&1) || [[ $out != *"Krypton (Kr)"* ]]; then
    echo "$how: the outside program printed:"
    printf '%s\n' "$out" | head -20
    failed=1
  fi
}
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror tests/installed_package/outside.c -o "$work/outside-c" \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs alembra)
run_check "C, from the packages" "$work/outside-c"
# shellcheck disable=SC2046
c++ -std=c++20 tests/installed_package/outside.cpp -o "$work/outside-cpp" \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs alembra)
run_check "C++, from the packages" "$work/outside-cpp"
if ! readelf -d "$work/outside-cpp" | grep 'NEEDED.*libalembra\.so\.0' >/dev/null; then
  echo "the C++ program did not link the packaged shared library"
  failed=1
fi
out=$(cd "$work" && PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 \
  "$source/tests/python/outside.py")
if [[ $out != "180.15768"* ]]; then
  echo "Python, from the packages: the outside program printed:"
  echo "$out"
  failed=1
fi
[ $failed -eq 0 ] && echo "the library packages are clean and outside programs run on them"
exit $failed
