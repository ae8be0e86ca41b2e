#!/usr/bin/env bash
# Builds the Debian package build/package/alembra_<version>_<arch>.deb and
# prints its path. The packaged executables are linked against Debian's
# shared libraries, with the hardening flags Debian builds with; the help
# text points at the README that the package installs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${build_packages[@]}" "${package_packages[@]}"
build=build/package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
rm -f "$build"/alembra_*.deb
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DALEMBRA_TESTS=OFF -DALEMBRA_STATIC=OFF \
  -DALEMBRA_HOME_PAGE=file:///usr/share/doc/alembra/README \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
# CPack reports its steps on both outputs: kept in a log, shown if it fails.
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
  cat "$build/cpack.log"
  exit 1
}
ls "$build"/alembra_*.deb
