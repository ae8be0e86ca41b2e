#!/usr/bin/env bash
# The Debian package: builds it, checks it with lintian (no error and no
# warning), unpacks it and runs the unpacked executable on the transcripts.
# Also checks that it holds only the files of the runtime component and that
# the help text's address is the README it installs.
set -euo pipefail
cd "$(dirname "$0")/.."
# The first path is the console's package. sed reads the rest too: head would
# stop reading, and the listing's write would then fail the pipeline.
deb=$(bash scripts/package.sh | sed -n 1p)
echo "built $deb"

# lintian says once, on standard error, that it would rather not run as root;
# that remark is no finding about the package.
lintian --profile debian --fail-on error,warning "$deb" \
  2> >(grep -vx 'running with root privileges is not recommended!' >&2)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"

failed=0
# Executables, manual pages and the documentation folder, nothing else: no
# file of the development component, for one.
unexpected=$(cd "$work/root" && find . -type f |
  grep -Ev '^\./usr/(bin/[^/]+|share/man/man[0-9]/[^/]+\.gz|share/doc/alembra/[^/]+)$' || true)
if [ -n "$unexpected" ]; then
  echo "files that the package should not hold:"
  echo "$unexpected"
  failed=1
fi

program=$work/root/usr/bin/alembra
readme=$(printf 'help\n' | "$program" | sed -n 's/.*online at <file:\/\/\(.*\)>.*/\1/p' | sed -n 1p)
if [ -z "$readme" ] || [ ! -f "$work/root$readme" ]; then
  echo "the help text does not name the packaged README: '${readme}'"
  failed=1
fi

# The help transcript names the address of a source build; the rest hold.
ran=0
for input in tests/transcripts/*.in; do
  grep -q 'online at <' "${input%.in}.out" && continue
  if ! bash tests/run_transcript.sh "$program" "$input"; then
    echo "transcript $(basename "$input" .in) failed with the packaged executable"
    failed=1
  fi
  ran=$((ran + 1))
done
echo "packaged executable: $ran transcripts run"
exit $failed
