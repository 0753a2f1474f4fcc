#!/usr/bin/env bash
# Many tables in one run: 10,000 and 40,000 tables of 10 records with a CDX
# each, in one folder, passed to one process as `korvide --json T*.DBF`
# (the documents to standard output) and `korvide T*.DBF` (a list file for
# each table, made and put in place, the earlier one kept as its backup).
# Warm (the files read once before), median of 3 runs after one that makes
# the list files; the cost a table, as a ratio to one single-table run of
# the sample (mean of 100) too, and the growth from 10,000 to 40,000.
#
#   bench/batch.sh [--data DIR]     (default build/bench-data/batch;
#                                    about 700 MB for the 40,000 CDX files)
set -euo pipefail
DATA=""
while [ $# -gt 0 ]; do
  case "$1" in
    --data) DATA="$2"; shift 2 ;;
    *) echo "usage: bench/batch.sh [--data DIR]" >&2; exit 2 ;;
  esac
done
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DATA=${DATA:-$ROOT/build/bench-data/batch}
KORVIDE=${KORVIDE:-$ROOT/build/release/korvide}
mkdir -p "$DATA"
cd "$DATA"
python3 - "$ROOT/examples" <<'PY'
import os, struct, sys
sample = sys.argv[1]
table = open(f"{sample}/CUSTOMER.DBF", 'rb').read()
index = open(f"{sample}/CUSTOMER.CDX", 'rb').read()
header, record = struct.unpack_from('<HH', table, 8)
small = bytearray(table[:header + 10 * record]) + b'\x1a'
struct.pack_into('<I', small, 4, 10)
for count, folder in ((10000, 'b10k'), (40000, 'b40k')):
    if os.path.isdir(folder):
        continue
    os.makedirs(folder)
    for i in range(count):
        with open(f"{folder}/T{i:05d}.DBF", 'wb') as out:
            out.write(small)
        with open(f"{folder}/T{i:05d}.CDX", 'wb') as out:
            out.write(index)
PY
mkdir -p sample
cp "$ROOT/examples/CUSTOMER.DBF" "$ROOT/examples/CUSTOMER.CDX" sample/

now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
run_ns() {  # run_ns DIR WORDS...: the wall time of one run, in ns
  local dir=$1 start end
  shift
  start=$(now_ns)
  (cd "$dir" && "$@" >/dev/null 2>&1) || true
  end=$(now_ns)
  echo $((end - start))
}

(cd sample && "$KORVIDE" CUSTOMER >/dev/null && "$KORVIDE" CUSTOMER >/dev/null)
# The single run is timed as the batch runs are, from this shell, but in a
# loop of 100 so that no subshell's start is counted.
single=$(cd sample && start=$(now_ns) && for _ in $(seq 100); do "$KORVIDE" CUSTOMER >/dev/null; done &&
  echo $((($(now_ns) - start) / 100)))
echo "one single-table run (the sample, korvide CUSTOMER): $((single / 1000)) us, mean of 100"
printf '%-7s %-5s %10s %11s %16s\n' tables form "run ms" "a table us" "/ single run"
declare -A took
for folder in b10k b40k; do
  find "$folder" -type f -exec cat {} + >/dev/null  # into the page cache
  count=$(find "$folder" -name '*.DBF' | wc -l)
  for form in json text; do
    set +f
    tables=("$DATA/$folder"/T*.DBF)
    set -f
    words=("$KORVIDE")
    [ "$form" = json ] && words+=(--json)
    words+=("${tables[@]##*/}")
    run_ns "$folder" "${words[@]}" >/dev/null  # the list files and backups exist from here on
    ns=$(for _ in 1 2 3; do run_ns "$folder" "${words[@]}"; done | median)
    took[$folder.$form]=$ns
    awk -v n="$count" -v f="$form" -v ns="$ns" -v one="$single" 'BEGIN {
        printf "%-7d %-5s %10.0f %11.1f %16.3f\n", n, f, ns / 1e6, ns / 1e3 / n, ns / n / one }'
  done
done
for form in json text; do
  awk -v a="${took[b40k.$form]}" -v b="${took[b10k.$form]}" -v f="$form" \
    'BEGIN { printf "growth, 40,000 / 10,000 tables, %s: %.2f (at most 4.5)\n", f, a / b }'
done
