#!/usr/bin/env bash
# The shared library's contract with the programs that load it: its SONAME
# is libalembra.so.0; it exports every function of the C header, and nothing
# but the C functions and the C++ interface of namespace alembra (no symbol
# of the engine's own namespaces, of the standard library or of GMP).
#
#   exports.sh LIBRARY C_HEADER
set -euo pipefail
library=$1
header=$2
failed=0

soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [ "$soname" != "libalembra.so.0" ]; then
  echo "SONAME is '$soname', not libalembra.so.0"
  failed=1
fi

exported=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | sort -u)
demangled=$(printf '%s\n' "$exported" | c++filt)

# The C++ interface: functions of namespace alembra and members of its
# classes (and alembra::detail's fault for value() of an error), never a name
# inside one of the engine's namespaces.
classes='answerer|session|detail'
unexpected=$(printf '%s\n' "$demangled" |
  grep -Ev '^(ALEMBRA_0|alembra_[a-z_]+)$' |
  grep -Ev "^alembra::([a-z_]+(\[abi:cxx11\])?\(|($classes)::)" || true)
if [ -n "$unexpected" ]; then
  echo "exported but not public:"
  printf '%s\n' "$unexpected"
  failed=1
fi

declared=$(grep -o 'alembra_[a-z_]*(' "$header" | tr -d '(' | sort -u)
missing=$(comm -23 <(printf '%s\n' "$declared") <(printf '%s\n' "$exported"))
if [ -n "$missing" ]; then
  echo "declared in the C header but not exported:"
  printf '%s\n' "$missing"
  failed=1
fi
[ $failed -eq 0 ] && echo "libalembra.so.0 exports $(printf '%s\n' "$exported" | wc -l) public symbols"
exit $failed
