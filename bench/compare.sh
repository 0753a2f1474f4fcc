#!/usr/bin/env bash
# Times builds of korvide against each other on the bench tables, paired
# round by round, and counts their system calls: what a change to the
# program bought, in one run. The first binary is the reference.
#
#   bench/compare.sh [--rounds N] [--data DIR] NAME=BINARY NAME=BINARY...
#
# DIR (default build/bench-data) holds the tables bench/run.sh wrote; they
# are written there first when missing.
set -euo pipefail
set -f

ROUNDS=200
DATA=""
BINARIES=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS="$2"; shift 2 ;;
    --data) DATA="$2"; shift 2 ;;
    *=*) BINARIES+=("$1"); shift ;;
    *) echo "usage: bench/compare.sh [--rounds N] [--data DIR] NAME=BINARY NAME=BINARY..." >&2; exit 2 ;;
  esac
done
[ ${#BINARIES[@]} -ge 2 ] || { echo "bench/compare.sh: give at least two NAME=BINARY" >&2; exit 2; }

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
DATA=${DATA:-$ROOT/build/bench-data}
TOOLS=$ROOT/build/bench/bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVIDE_TESTS=OFF \
  -DKORVIDE_BENCH=ON >/dev/null
cmake --build build/bench >/dev/null
mkdir -p "$DATA"
DATA=$(cd "$DATA" && pwd -P)
T=$DATA/tables
[ -f "$T/regions.tsv" ] && [ -d "$T/crowd" ] || "$TOOLS/korvide_bench_tables" "$ROOT/examples" "$T"

# The binaries run from one directory: the same file run from another
# place can differ by several percent (path lookup, page cache placement).
mkdir -p "$DATA/bin"
for b in "${BINARIES[@]}"; do cp "${b#*=}" "$DATA/bin/${b%%=*}"; done

# name | directory | arguments | exit code
CASES=("sample|sample|CUSTOMER|0" "files10k|crowd|CUSTOMER|0" "tags300|tags|MANY /nTAGS?.CDX|0"
  "fields2046+tags300|wide|WIDE /nWTAGS?.CDX|0" "notfound|sample|NOPE|3")
SPEC=$DATA/compare.spec
{
  printf 'run\ttrue\t%s\t/bin/true\n' "$T"
  for b in "${BINARIES[@]}"; do
    for c in "${CASES[@]}"; do
      IFS='|' read -r name dir args rc <<<"$c"
      printf 'runrc\t%s:%s\t%s/%s\t%s\t%s %s\n' "${b%%=*}" "$name" "$T" "$dir" "$rc" \
        "$DATA/bin/${b%%=*}" "$args"
    done
  done
  ref=${BINARIES[0]%%=*}
  for b in "${BINARIES[@]:1}"; do
    for c in "${CASES[@]}"; do
      name=${c%%|*}
      printf 'pair\t%s:%s\t%s:%s\n' "${b%%=*}" "$name" "$ref" "$name"
    done
  done
} >"$SPEC"
"$TOOLS/korvide_pairs" --rounds "$ROUNDS" --warmup 10 "$SPEC"

echo
echo "system calls besides the listing's writes, the listing's writes, folders read (one traced run each):"
for b in "${BINARIES[@]}"; do
  for c in "${CASES[@]}"; do
    IFS='|' read -r name dir args rc <<<"$c"
    list=$(cut -d' ' -f1 <<<"$args").STR
    bin=$DATA/bin/${b%%=*}
    # The list file and its backup exist, as when timed.
    (cd "$T/$dir" && $bin $args && $bin $args) 2>/dev/null || true
    (cd "$T/$dir" && strace -f -qq -y -s 0 -e signal=none -o "$DATA/compare.trace" $bin $args \
      2>/dev/null) || true
    printf '  %-10s %-20s %s, folders %s\n' "${b%%=*}" "$name" "$("$TOOLS/korvide_strace_sum" \
      --output "$T/$dir/$list" "$DATA/compare.trace" |
      awk -F'\t' '$1 == "other_syscalls" {o = $2} $1 == "listing_writes" {w = $2} END {print o ", writes " w}')" \
      "$(grep -c O_DIRECTORY "$DATA/compare.trace" || true)"
  done
done
