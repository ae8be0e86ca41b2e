#!/usr/bin/env bash
# `pip install` of the Python package from a copy of its source folder,
# offline, against the library installed into a temporary prefix; then an
# outside program imports it from there and must print the answers.
#
#   pip_install.sh BUILD_DIR SOURCE_DIR PYTHON
set -euo pipefail
build=$1
source=$(cd "$2" && pwd)
python=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component development >/dev/null
cmake --install "$build" --prefix "$work/prefix" --component shlib >/dev/null
cp -r "$source/python" "$work/source"
PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name alembra.pc)") \
  "$python" -m pip install --quiet --no-build-isolation --no-index --target "$work/site" \
  "$work/source" >"$work/pip.log" 2>&1 || {
  cat "$work/pip.log"
  exit 1
}
out=$(cd "$work" && PYTHONPATH="$work/site" "$python" "$source/tests/python/outside.py")
expected='180.15768
[18.01528, 58.442474]
Atomic weight: 83.800003 g/mol'
if [ "$out" != "$expected" ]; then
  echo "the outside program printed:"
  echo "$out"
  exit 1
fi
echo "pip installs the package offline and the outside program runs"
