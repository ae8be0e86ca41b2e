#!/usr/bin/env bash
# Builds the engine as a JavaScript package, compiled to WebAssembly by
# Debian's emscripten, in build/web/npm/, packed by npm pack into
# build/web/alembra-VERSION.tgz; and the browser page, its first client, in
# build/web/site/ (or the folder given). Open it with
#   python3 -m http.server -d build/web/site 8000
# and http://localhost:8000/ in a browser.
#
#   bash web/build.sh [SITE_DIR]
#
# ALEMBRA_WERROR=ON makes warnings errors, as in the test build.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${web_packages[@]}"
build=build/web
site=$(realpath -m "${1:-$build/site}")
# Files of an earlier build that it no longer makes must not be served.
rm -rf "$site" "$build"/npm "$build"/alembra-*.tgz

# emscripten runs its JavaScript optimizer with the system's node, which finds
# Debian's acorn only through NODE_PATH. The list is read to its end: a
# reader that stops at the first match (grep -m1) leaves dpkg writing into a
# closed pipe, and with pipefail its SIGPIPE ends this script.
acorn=$(dpkg -L node-acorn | awk '/\/acorn\/package\.json$/ && !found { print; found = 1 }')
export NODE_PATH="$(dirname "$(dirname "$acorn")")${NODE_PATH:+:$NODE_PATH}"

# The compiler must not see the host's /usr/include, whose C library headers
# clash with emscripten's: only the {fmt} and Boost header folders, linked
# into a folder of their own that CMake searches as a root.
root=$PWD/$build/sysroot
mkdir -p "$root/include"
ln -sfn /usr/include/fmt "$root/include/fmt"
ln -sfn /usr/include/boost "$root/include/boost"

emcmake cmake -S . -B "$build/cmake" -DCMAKE_BUILD_TYPE=Release \
  -DALEMBRA_CONSOLE=OFF -DALEMBRA_BATCH=OFF -DALEMBRA_TESTS=OFF -DALEMBRA_WEB=ON -DALEMBRA_WERROR="${ALEMBRA_WERROR:-OFF}" \
  -DALEMBRA_BIGNUM=boost -DALEMBRA_FLOAT_TEXT=portable \
  -DCMAKE_FIND_ROOT_PATH="$root" -DALEMBRA_SITE_DIR="$site" -DALEMBRA_NPM_DIR="$PWD/$build/npm" >/dev/null
cmake --build "$build/cmake" -j"$(nproc)" >/dev/null
# The package as its users get it; npm pack reads only the folder.
(cd "$build" && npm pack --silent ./npm >/dev/null)
echo "The package is $(ls "$PWD/$build"/alembra-*.tgz)"
echo "The page is in $site"
