#!/usr/bin/env bash
# Tests the engine's npm package as its users get it: the packed tarball
# installed into a project of its own (no network needed: the package has no
# dependencies), its types checked by tsc against a consumer file, and its
# tests run there by Node's test runner.
#
#   bash web/npm/test.sh TARBALL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tarball=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$work"
printf '{ "name": "alembra-consumer", "private": true, "type": "module" }\n' >package.json
npm install --offline --no-audit --no-fund --silent "$tarball"
cp "$here"/test/*.test.mjs "$here"/test/consumer.ts "$here"/test/tsconfig.json .

echo "== the package's types, checked by tsc against a consumer"
tsc -p tsconfig.json

echo "== the package's tests"
ALEMBRA_TRANSCRIPTS="$root/tests/transcripts" ALEMBRA_README="$root/README.md" node --test ./*.test.mjs
