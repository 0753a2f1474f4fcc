#!/usr/bin/env bash
# The includes of src/ point downwards (tools/check-layers), and the check
# notices an include that does not: each planted fault in a copy of src/
# must fail it, naming the file and line.
#   layers_test.sh CHECKER SRC SCRATCH
set -uo pipefail
checker=$1 src=$2 scratch=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$checker" "$src" >/dev/null || fail "src/ has an include that breaks the layers (above)"

# file to plant into | line planted | what the check must say
cases=(
  "base/ascii.h|#include \"platform/platform.h\"|src/base/ascii.h:1: #include \"platform/platform.h\": points upwards"
  "platform/dos_error.cc|  #include \"failure/failure_report.h\"|src/platform/dos_error.cc:1: #include \"failure/failure_report.h\": points upwards"
  "table/names.h|#include \"output/value_format.h\"|stand side by side"
  "output/value_format.cc|#include \"table/names.h\"|stand side by side"
  "report/frame.h|#include \"run/program.h\"|points upwards, from report up to run"
  "run/program.cc|#include \"program.h\"|name the folder"
  "text/cp437.h|#include \"util/bits.h\"|src/util/ is no folder"
  "main.cc|#include \"report/list_dbf.h\"|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file planted expected <<<"$c"
  rm -rf "$scratch" && mkdir -p "$scratch" && cp -r "$src" "$scratch/src" || fail "cannot copy $src"
  { echo "$planted"; cat "$src/$file"; } >"$scratch/src/$file"
  output=$("$checker" "$scratch/src" 2>&1)
  status=$?
  if [ -z "$expected" ]; then
    # src/main.cc stands above every folder: it may include any of them.
    [ $status -eq 0 ] || fail "'$planted' in src/$file is refused:"$'\n'"$output"
    continue
  fi
  [ $status -ne 0 ] || fail "'$planted' in src/$file passes the check"
  [[ $output == *"$expected"* ]] || fail "'$planted' in src/$file: the check says"$'\n'"$output"$'\n'"not: $expected"
done

# A new folder must be given its place before its files pass.
rm -rf "$scratch" && mkdir -p "$scratch/src/extra" && cp -r "$src"/. "$scratch/src" &&
  echo '#include "base/ascii.h"' >"$scratch/src/extra/tool.h" || fail "cannot build the new-folder copy"
output=$("$checker" "$scratch/src" 2>&1) && fail "a file in a folder of no layer passes the check"
[[ $output == *"src/extra/ has no place among the layers"* ]] || fail "the new folder: the check says"$'\n'"$output"
rm -rf "$scratch"
echo "PASS"
