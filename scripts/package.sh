#!/usr/bin/env bash
# Builds the Debian packages in build/package (alembra, libalembra0,
# libalembra-dev and python3-alembra, each <name>_<version>_<arch>.deb) and
# prints their paths, alembra's first. The packaged executables and libraries
# are linked against Debian's shared libraries, with the hardening flags
# Debian builds with; the help text points at the README that the package
# installs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${build_packages[@]}" "${package_packages[@]}"
build=build/package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
rm -f "$build"/*.deb
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DALEMBRA_TESTS=OFF -DALEMBRA_STATIC=OFF \
  -DALEMBRA_HOME_PAGE=file:///usr/share/doc/alembra/README \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
# CPack reports its steps on both outputs: kept in a log, shown if it fails.
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
  cat "$build/cpack.log"
  exit 1
}
# CPack gives a package with a shared library scripts that call ldconfig
# after it is installed and removed; Debian runs ldconfig through the trigger
# that libalembra0 declares instead, so its scripts are taken out again.
for deb in "$build"/libalembra0_*.deb; do
  rm -rf "$build/repack"
  dpkg-deb -R "$deb" "$build/repack"
  rm -f "$build/repack/DEBIAN/postinst" "$build/repack/DEBIAN/postrm"
  dpkg-deb --root-owner-group -Zxz -b "$build/repack" "$deb" >/dev/null
  rm -rf "$build/repack"
done
ls "$build"/alembra_*.deb
ls "$build"/*.deb | grep -v '/alembra_' 
