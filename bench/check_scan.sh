#!/usr/bin/env bash
# --check on a table of 1 GiB, from the page cache, against reading the same
# file with cat; and the listing without --check, which reads the header
# alone. Each command runs ROUNDS times, the three in turn within a round so
# that the machine's load falls on all alike; the medians are printed.
#
#   bench/check_scan.sh [--rounds N] [--data DIR]
#
# DIR (default build/bench-data/check) receives CHECK.DBF: the sample
# table's header and its 1,234 records repeated to 1 GiB (19,173,961
# records of 56 bytes, every seventh marked deleted), written out in full,
# not sparse, so that every byte is really read.
set -euo pipefail

ROUNDS=15
DATA=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS="$2"; shift 2 ;;
    --data) DATA="$2"; shift 2 ;;
    *) echo "usage: bench/check_scan.sh [--rounds N] [--data DIR]" >&2; exit 2 ;;
  esac
done
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DATA=${DATA:-$ROOT/build/bench-data/check}
KORVIDE=${KORVIDE:-$ROOT/build/release/korvide}
mkdir -p "$DATA"
TABLE=$DATA/CHECK.DBF

if [ ! -s "$TABLE" ]; then
  python3 - "$ROOT/examples/CUSTOMER.DBF" "$TABLE" <<'PY'
import struct, sys
sample = open(sys.argv[1], 'rb').read()
header_len, record_len = struct.unpack_from('<HH', sample, 8)
records = bytearray(sample[header_len:header_len + 1234 * record_len])
for i in range(0, 1234, 7):
    records[i * record_len] = ord('*')
count = (1 << 30) // record_len
header = bytearray(sample[:header_len])
struct.pack_into('<I', header, 4, count)
with open(sys.argv[2], 'wb') as out:
    out.write(header)
    left = count
    while left:
        n = min(left, 1234)
        out.write(records[:n * record_len])
        left -= n
    out.write(b'\x1a')
PY
fi

cat "$TABLE" >/dev/null  # into the page cache
cd "$DATA"

now() { date +%s%N; }
declare -a cat_ns check_ns plain_ns
for ((i = 0; i < ROUNDS; i++)); do
  t0=$(now); cat "$TABLE" >/dev/null; t1=$(now)
  "$KORVIDE" --json --check CHECK >/dev/null 2>&1 || [ $? -eq 5 ]; t2=$(now)
  "$KORVIDE" --json CHECK >/dev/null 2>&1; t3=$(now)
  cat_ns+=($((t1 - t0))); check_ns+=($((t2 - t1))); plain_ns+=($((t3 - t2)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mc=$(median "${cat_ns[@]}"); mk=$(median "${check_ns[@]}"); mp=$(median "${plain_ns[@]}")
echo "rounds: $ROUNDS; table: $(stat -c %s "$TABLE") bytes"
awk -v c="$mc" -v k="$mk" -v p="$mp" 'BEGIN {
  printf "cat FILE > /dev/null        %8.1f ms\n", c / 1e6
  printf "korvide --json --check      %8.1f ms   %.2f x cat\n", k / 1e6, k / c
  printf "korvide --json (no --check) %8.1f ms   %.4f x cat\n", p / 1e6, p / c
}'
"$KORVIDE" --json --check CHECK 2>/dev/null | python3 -c \
  'import json,sys; d=json.load(sys.stdin); print("deleted_records:", d["table"]["deleted_records"], "of", d["table"]["records"])'
