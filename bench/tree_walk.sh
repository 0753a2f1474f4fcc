#!/usr/bin/env bash
# korvide -r --json over trees of 10,000, 40,000 and 100,000 small tables
# (100 tables in each folder, all the folders in one), and over 10,000
# tables in one folder: the time per table must not grow with the tree.
# Also counts the folders the 10,000-table run opens (strace, when there).
#
#   bench/tree_walk.sh [--data DIR]     (default build/bench-data/trees)
set -euo pipefail
DATA=""
while [ $# -gt 0 ]; do
  case "$1" in
    --data) DATA="$2"; shift 2 ;;
    *) echo "usage: bench/tree_walk.sh [--data DIR]" >&2; exit 2 ;;
  esac
done
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DATA=${DATA:-$ROOT/build/bench-data/trees}
KORVIDE=${KORVIDE:-$ROOT/build/release/korvide}
mkdir -p "$DATA"
cd "$DATA"
python3 - <<'PY'
import os, struct
header = bytearray(32)
header[0] = 3
header[1:4] = bytes([124, 1, 1])
struct.pack_into('<IHH', header, 4, 2, 32 + 32 + 1, 9)
field = bytearray(32)
field[0:4] = b'CODE'
field[11] = ord('C')
field[16] = 8
table = bytes(header) + bytes(field) + b'\r' + b' ' * 18 + b'\x1a'
def make(name, folders, per):
    if os.path.isdir(name):
        return
    for f in range(folders):
        folder = f"{name}/f{f:04d}"
        os.makedirs(folder)
        for i in range(per):
            with open(f"{folder}/T{i:05d}.DBF", 'wb') as out:
                out.write(table)
make("t10k", 100, 100)
make("t40k", 400, 100)
make("t100k", 1000, 100)
make("flat10k", 1, 10000)
PY
for tree in t10k t40k t100k flat10k; do
  find "$tree" -type f -exec cat {} + >/dev/null  # into the page cache
  best=""
  for round in 1 2 3; do
    start=$(date +%s%N)
    "$KORVIDE" --json -r "$tree" >/dev/null
    end=$(date +%s%N)
    ns=$((end - start))
    if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
  done
  count=$(find "$tree" -type f | wc -l)
  awk -v t="$tree" -v n="$count" -v ns="$best" \
    'BEGIN { printf "%-8s %7d tables %8.0f ms %6.1f us a table\n", t, n, ns / 1e6, ns / 1e3 / n }'
done
if command -v strace >/dev/null; then
  echo "folders opened for t10k (101 folders): $(strace -f -e trace=openat "$KORVIDE" --json -r t10k \
    2>&1 >/dev/null | grep -c O_DIRECTORY)"
fi
