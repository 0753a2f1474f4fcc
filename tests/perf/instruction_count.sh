#!/usr/bin/env bash
# The instructions of one in-memory listing of the sample, as callgrind
# counts them: unlike a time, the count does not move with the machine's
# load, so a change that makes the listing much dearer (a write per piece
# again, a folder read per name) shows here.
#
#   instruction_count.sh VALGRIND PROGRAM LIMIT [LISTED]
#
# LISTED is the line PROGRAM prints when its listing went as it should (by
# default the sample's).
set -euo pipefail
valgrind=$1 program=$2 limit=$3 listed=${4:-"exit code 0, 4889 bytes listed"}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$valgrind" --tool=callgrind --toggle-collect=korvide_bench_one_listing \
  --callgrind-out-file="$out/listing.callgrind" "$program" >"$out/stdout" 2>"$out/stderr" || {
  cat "$out/stderr" >&2
  exit 1
}
count=$(awk '/^totals:/ {print $2}' "$out/listing.callgrind")
echo "instructions of one listing: $count (at most $limit)"
grep -qxF "$listed" "$out/stdout" || {
  echo "the listing did not run as it should: $(cat "$out/stdout")" >&2
  exit 1
}
[ -n "$count" ] && [ "$count" -le "$limit" ]
