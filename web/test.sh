#!/usr/bin/env bash
# Builds the browser page and tests it in headless Chromium: every transcript
# typed and fed as a file, the keys, dialogues and hint, screenshots at 390
# and 1280 px (kept in build/web-artifacts/), and the budgets printed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages "${web_packages[@]}" "${web_test_packages[@]}"
ALEMBRA_WERROR=ON bash web/build.sh build/web/site
# Debian's Selenium is a module of Debian's own Python.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" web/page_test.py build/web/site build/web-artifacts
