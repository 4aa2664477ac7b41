#!/bin/sh
# The layer check itself: a tree with an include running upward fails and
# names the include; the same tree with the include running downward passes.
set -eu
check="$1/scripts/check-layers"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/values" "$tree/platform" "$tree/tests"
printf '#include "values/variant.h"\n' > "$tree/platform/recordset.h"
printf '#include "server/site.h"\n' > "$tree/tests/anything_test.cpp"
"$check" --root "$tree"

printf '// fine\n#include "platform/recordset.h"\n' > "$tree/values/variant.h"
if "$check" --root "$tree" 2> "$tree/out"; then
  echo "an upward include passed the check" >&2
  exit 1
fi
grep -q 'values/variant.h:2: includes "platform/recordset.h"' "$tree/out" || {
  echo "the failure does not name the include:" >&2
  cat "$tree/out" >&2
  exit 1
}
