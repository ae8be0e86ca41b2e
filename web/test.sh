#!/usr/bin/env bash
# Builds the engine's npm package and the browser page; tests the package as
# its users get it (the packed tarball installed, its types checked, its tests
# run by Node's test runner), then the page in headless Chromium: every
# transcript typed and fed as a file, the keys, dialogues and hint, links, a
# line stopped and a worker replaced, the phone layout, axe-core audits,
# screenshots at 390 and 1280 px (kept in build/web-artifacts/), and the
# budgets printed.
#
#   bash web/test.sh [--readme]
#
# --readme also writes the README's screenshots into doc/images/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${web_packages[@]}" "${web_test_packages[@]}"
ALEMBRA_WERROR=ON bash web/build.sh build/web/site
bash web/npm/test.sh build/web/alembra-*.tgz
# The page test's own tools from npm (axe-core), as the lock file pins them.
npm ci --prefix web --no-audit --no-fund --silent
# Debian's Selenium is a module of Debian's own Python.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
readme=()
[ "${1:-}" = --readme ] && readme=(doc/images)
exec "$python" web/page_test.py build/web/site build/web-artifacts "${readme[@]}"
