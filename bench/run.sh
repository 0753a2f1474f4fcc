#!/usr/bin/env bash
# Measures korvide beside /bin/true, a static C "hello" and the structure
# listings of three other DBF tools (dbview, shapelib's dbfinfo, dbf_dump of
# libdbd-xbase-perl) on tables from the sample's size to 1 GiB, the sample in
# a folder of 10,000 other files, and korvide's error exits, in one run:
#   - time: median of paired rounds, as a ratio to /bin/true (korvide_pairs);
#   - peak memory: GNU time's %M, median of 5 runs at one fixed load address;
#   - system calls (all, and those other than the listing's own writes),
#     folder reads, and the bytes read from each input file, from one strace
#     of each command;
#   - the instruction count of the sample's listing on the in-memory
#     platform (callgrind), which does not move with the machine's load.
#
# With --batch, also bench/batch.sh: 10,000 and 40,000 tables in one folder
# in one run (about 700 MB more of DIR).
#
#   bench/run.sh [--rounds N] [--data DIR] [--batch]
#
# Needs: cmake, ninja, a C++20 compiler, and from Debian
#   apt-get install -y strace time dbview shapelib libdbd-xbase-perl valgrind
# DIR (default build/bench-data) receives the tables (1 GiB files, sparse:
# about 6 MB on disk), the traces and results.txt, which is what this prints.
set -euo pipefail
set -f  # the arguments hold "?" wildcards for korvide, never for the shell

ROUNDS=100
DATA=""
BATCH=no
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS="$2"; shift 2 ;;
    --data) DATA="$2"; shift 2 ;;
    --batch) BATCH=yes; shift ;;
    *) echo "usage: bench/run.sh [--rounds N] [--data DIR] [--batch]" >&2; exit 2 ;;
  esac
done

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
DATA=${DATA:-$ROOT/build/bench-data}

for tool in cmake ninja strace dbview dbfinfo dbf_dump /usr/bin/time; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench/run.sh: $tool is missing;" \
      "apt-get install -y strace time dbview shapelib libdbd-xbase-perl valgrind" >&2
    exit 1
  fi
done

echo "== building the release binary and the bench tools" >&2
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVIDE_TESTS=OFF \
  -DKORVIDE_BENCH=ON >/dev/null
cmake --build build/bench >/dev/null
TOOLS=$ROOT/build/bench/bench

echo "== writing the tables to $DATA" >&2
mkdir -p "$DATA"
DATA=$(cd "$DATA" && pwd -P)
rm -rf "$DATA/tables" "$DATA/strace" "$DATA/mem" "$DATA/bin"
# The programs run from copies: a binary as the linker left it ran about 7%
# slower here than a copy of it made with cp (as an installed one would be).
mkdir -p "$DATA/bin"
cp build/release/korvide "$TOOLS/korvide_replay_writes" "$TOOLS/korvide_bench_hello" \
  "$TOOLS/korvide_bench_floor" "$DATA/bin/"
KORVIDE=$DATA/bin/korvide
REPLAY=$DATA/bin/korvide_replay_writes
"$TOOLS/korvide_bench_tables" "$ROOT/examples" "$DATA/tables"
T=$DATA/tables
mkdir -p "$DATA/strace" "$DATA/mem"

# case | directory | korvide's arguments | table file | input files | list file | peers run on it
CASES=(
  "sample|sample|CUSTOMER|CUSTOMER.DBF|CUSTOMER.DBF CUSTOMER.CDX|CUSTOMER.STR|yes"
  "dbf1g|bigdbf|BIG|BIG.DBF|BIG.DBF BIG.CDX|BIG.STR|yes"
  "cdx1g|bigcdx|BIGCDX|BIGCDX.DBF|BIGCDX.DBF BIGCDX.CDX|BIGCDX.STR|yes"
  "fields2046|wide|WIDE|WIDE.DBF|WIDE.DBF|WIDE.STR|yes"
  "tags300|tags|MANY /nTAGS?.CDX|MANY.DBF|MANY.DBF TAGS1.CDX TAGS2.CDX TAGS3.CDX|MANY.STR|yes"
  "fields2046+tags300|wide|WIDE /nWTAGS?.CDX|WIDE.DBF|WIDE.DBF WTAGS1.CDX WTAGS2.CDX WTAGS3.CDX|WIDE.STR|no"
  "files10k|crowd|CUSTOMER|CUSTOMER.DBF|CUSTOMER.DBF CUSTOMER.CDX|CUSTOMER.STR|yes"
)
PEERS=("dbview|dbview -i -e -o" "dbfinfo|dbfinfo" "dbf_dump|dbf_dump --info")

# Every command once: label | directory | command words | output file | inputs | exit code
COMMANDS=()
for c in "${CASES[@]}"; do
  IFS='|' read -r name dir args table inputs list peers <<<"$c"
  COMMANDS+=("$name:korvide|$T/$dir|$KORVIDE $args|$T/$dir/$list|$inputs|0")
  if [ "$peers" = yes ]; then
    for p in "${PEERS[@]}"; do
      IFS='|' read -r pname pcmd <<<"$p"
      COMMANDS+=("$name:$pname|$T/$dir|$pcmd $table|/dev/null|$table|0")
    done
  fi
done
# The error exits and the floor: a table that is not there, the usage
# screen, and a static C program that writes one line.
COMMANDS+=("notfound:korvide|$T/sample|$KORVIDE NOPE|/dev/null||3")
COMMANDS+=("usage:korvide|$T/sample|$KORVIDE|/dev/null||0")
COMMANDS+=("hello:c|$T/sample|$DATA/bin/korvide_bench_hello|/dev/null||0")
# The floor: korvide's own system calls for the sample, made by a static C
# program that composes nothing (bench/floor.c), writing as many bytes.
(cd "$T/sample" && $KORVIDE CUSTOMER >/dev/null 2>&1) || true
LISTING_BYTES=$(stat -c %s "$T/sample/CUSTOMER.STR")
COMMANDS+=("floor:c|$T/sample|$DATA/bin/korvide_bench_floor CUSTOMER $LISTING_BYTES|$T/sample/FLOOR.STR|CUSTOMER.DBF CUSTOMER.CDX|0")

echo "== tracing each command once" >&2
for c in "${COMMANDS[@]}"; do
  IFS='|' read -r label dir words out inputs rc <<<"$c"
  # Two runs first, so that a list file and its backup exist as in every timed run.
  for _ in 1 2; do (cd "$dir" && $words >/dev/null 2>&1) || true; done
  trace=$DATA/strace/${label//[:+]/_}.trace
  (cd "$dir" && strace -f -qq -y -s 0 -e signal=none -o "$trace" $words >/dev/null 2>&1) || true
  # Pages of that very listing (each ends with a form feed); cases share folders.
  [ -f "$out" ] && [ "$out" != /dev/null ] && tr -cd '\f' <"$out" | wc -c >"${trace%.trace}.pages"
  input_args=()
  for f in $inputs; do input_args+=(--input "$dir/$f"); done
  sizes=()
  case "$label" in *:korvide) sizes=(--write-sizes "$DATA/strace/${label//[:+]/_}.sizes") ;; esac
  "$TOOLS/korvide_strace_sum" --regions "$T/regions.tsv" --output "$out" "${input_args[@]}" \
    "${sizes[@]}" "$trace" >"$DATA/strace/${label//[:+]/_}.sum"
done

# A run's peak is the pages it has mapped, and the kernel maps a program's
# pages in aligned groups around each one touched: where the random load
# address puts the group boundaries, the same run maps 32 pages more or less
# (1,096 or 1,224 KB for the sample; here the higher in one run of twenty to
# one of three, and once in most of a bench's 21). setarch -R runs each
# command at one fixed address (set on GNU time, whose child inherits it:
# the figure is the child's alone), where the figure does not move (1,096 KB in
# 20 runs of 20, for the sample and the 1 GiB CDX alike).
echo "== peak memory, 5 runs each at one load address" >&2
for c in "${COMMANDS[@]}"; do
  IFS='|' read -r label dir words out inputs rc <<<"$c"
  kb=()
  for _ in 1 2 3 4 5; do
    (cd "$dir" && setarch -R /usr/bin/time -f %M -o "$DATA/mem/last" $words >/dev/null 2>&1) || true
    kb+=("$(tail -1 "$DATA/mem/last")")
  done
  printf '%s\n' "${kb[@]}" | sort -n | sed -n 3p >"$DATA/mem/${label//[:+]/_}.kb"
done

# Paired ratios, A,B: the issue's table first, then what explains it.
PAIRS="sample:korvide,sample:dbview sample:korvide,sample:dbfinfo sample:korvide,hello:c
  sample:korvide,floor:c floor:c,hello:c floor:c,sample:dbview
  sample:korvide,sample:dbview>file files10k:korvide,sample:korvide files10k:korvide,files10k:dbview
  fields2046+tags300:korvide,sample:korvide fields2046:korvide,sample:korvide
  fields2046:korvide,fields2046:dbview tags300:korvide,sample:korvide
  dbf1g:korvide,sample:korvide cdx1g:korvide,sample:korvide
  notfound:korvide,sample:korvide usage:korvide,sample:korvide hello:c,sample:dbview"

echo "== timing $ROUNDS paired rounds" >&2
SPEC=$DATA/pairs.spec
{
  printf 'run\ttrue\t%s\t/bin/true\n' "$T"
  for c in "${COMMANDS[@]}"; do
    IFS='|' read -r label dir words out inputs rc <<<"$c"
    if [ "$rc" = 0 ]; then
      printf 'run\t%s\t%s\t%s\n' "$label" "$dir" "$words"
    else
      printf 'runrc\t%s\t%s\t%s\t%s\n' "$label" "$dir" "$rc" "$words"
    fi
    case "$label" in
      notfound:* | usage:*) ;;
      *:korvide)
        name=${label%:korvide}
        list=$(basename "$out")
        printf 'run\t%s:writes-only\t%s\t%s %s %s\n' "$name" "$dir" "$REPLAY" \
          "$DATA/strace/${label//[:+]/_}.sizes" "REPLAY.OUT"
        ;;
    esac
  done
  printf 'runout\tsample:dbview>file\t%s/sample\tDBVIEW.OUT\tdbview -i -e -o CUSTOMER.DBF\n' "$T"
  for p in $PAIRS; do printf 'pair\t%s\t%s\n' "${p%%,*}" "${p#*,}"; done
  for c in "${CASES[@]}"; do
    name=${c%%|*}
    printf 'pair\t%s:korvide\t%s:writes-only\n' "$name" "$name"
  done
} >"$SPEC"
"$TOOLS/korvide_pairs" --rounds "$ROUNDS" --warmup 10 --tsv "$DATA/pairs.tsv" "$SPEC" >"$DATA/pairs.txt"

if command -v hyperfine >/dev/null; then
  echo "== hyperfine on the sample, as a second opinion (means, not paired)" >&2
  (cd "$T/sample" && hyperfine -N --warmup 20 --runs 300 --export-markdown "$DATA/hyperfine.md" \
    /bin/true "$DATA/bin/korvide_bench_hello" "$KORVIDE CUSTOMER" "dbview -i -e -o CUSTOMER.DBF" \
    "dbfinfo CUSTOMER.DBF" >/dev/null 2>&1) ||
    rm -f "$DATA/hyperfine.md"
fi

GBENCH=""
if [ -x "$TOOLS/korvide_listing_benchmark" ]; then
  echo "== Google Benchmark of the in-memory listing" >&2
  GBENCH=$("$TOOLS/korvide_listing_benchmark" --benchmark_min_time=0.5 2>/dev/null | grep '^BM_')
fi

COUNT=""
if command -v valgrind >/dev/null; then
  echo "== counting the instructions of the in-memory listing" >&2
  valgrind --tool=callgrind --toggle-collect=korvide_bench_one_listing \
    --callgrind-out-file="$DATA/listing.callgrind" "$TOOLS/korvide_listing_count" >/dev/null 2>&1
  COUNT=$(awk '/^totals:/ {print $2}' "$DATA/listing.callgrind")
fi

# ---- report -----------------------------------------------------------------
field() {  # field FILE KEY: the value of a "KEY<TAB>value" line of a summary
  awk -F'\t' -v k="$2" '$1 == k {print $2}' "$1"
}
timing() {  # timing LABEL COLUMN: 3 = median us, 4 = ratio to /bin/true, 7 = processor us
  awk -F'\t' -v l="$1" -v c="$2" '$1 == "run" && $2 == l {print $c}' "$DATA/pairs.tsv"
}
paired() {  # paired A B: median ratio A / B over the rounds, with its quartiles; wall, then processor
  awk -F'\t' -v a="$1" -v b="$2" '$1 == "pair" && $2 == a && $3 == b {
      printf "%.3f (%.3f..%.3f)  cpu %.3f (%.3f..%.3f)", $4, $5, $6, $7, $8, $9}' "$DATA/pairs.tsv"
}
folder_reads() {  # folder_reads KEY: the folders a traced command opened for reading
  grep -c 'O_DIRECTORY' "$DATA/strace/$1.trace" || true
}
ratio_of() {  # ratio_of A B [COLUMN]: 4 = wall time (the default), 7 = processor time
  awk -F'\t' -v a="$1" -v b="$2" -v c="${3:-4}" '$1 == "pair" && $2 == a && $3 == b {print $c}' \
    "$DATA/pairs.tsv"
}
reads() {  # reads SUMMARY: "FILE bytes[/outside]" for each input
  awk -F'\t' '$1 == "input" {
      n = split($2, parts, "/"); text = parts[n] " " $3
      if ($4 > 0) text = text " (" $4 " outside)"
      if ($6 > 0) text = text " (mapped " $6 ")"
      out = out (out == "" ? "" : ", ") text
    } END {print out}' "$1"
}

{
  echo "korvide structure-listing benchmark"
  echo "date: $(date)"
  echo "machine: $(nproc) cores, $(uname -srm)"
  echo "korvide: $(file -b "$KORVIDE" | grep -o 'static-pie linked\|statically linked\|dynamically linked')," \
    "$(stat -c %s "$KORVIDE") bytes"
  echo "rounds: $ROUNDS (each command once per round, order shuffled; ratios per round, then medians)"
  echo "/bin/true: $(timing true 3 | cut -d. -f1) us median"
  echo
  printf '%-20s %-12s %9s %8s %7s %8s %8s %8s %7s %7s  %s\n' case command "time us" "x true" \
    "cpu us" "peak KB" "all sc" syscalls writes folders "bytes read"
  for c in "${COMMANDS[@]}"; do
    IFS='|' read -r label dir words out inputs rc <<<"$c"
    key=${label//[:+]/_}
    sum=$DATA/strace/$key.sum
    other=$(field "$sum" other_syscalls)
    writes=$(field "$sum" listing_writes)
    printf '%-20s %-12s %9.0f %8.3f %7.0f %8s %8s %8s %7s %7s  %s\n' "${label%%:*}" "${label#*:}" \
      "$(timing "$label" 3)" "$(timing "$label" 4)" "$(timing "$label" 7)" "$(cat "$DATA/mem/$key.kb")" \
      "$((other + ${writes:-0}))" "$other" "$writes" "$(folder_reads "$key")" "$(reads "$sum")"
    case "$label" in
      notfound:* | usage:*) ;;
      *:korvide)
        w=${label%:korvide}:writes-only
        printf '%-20s %-12s %9.0f %8.3f %7.0f\n' "${label%%:*}" writes-only "$(timing "$w" 3)" \
          "$(timing "$w" 4)" "$(timing "$w" 7)"
        ;;
    esac
  done
  printf '%-20s %-12s %9.0f %8.3f %7.0f\n' sample "dbview>file" "$(timing 'sample:dbview>file' 3)" \
    "$(timing 'sample:dbview>file' 4)" "$(timing 'sample:dbview>file' 7)"
  echo
  echo "all sc: every system call of the process, execve included. syscalls: all but the listing's"
  echo "  own writes (korvide: writes to its list file; the others: to standard output, /dev/null)."
  echo "writes: the listing's own writes. folders: folders opened for reading (opendir)."
  echo "writes-only: korvide_replay_writes making the same writes to a new file in the same"
  echo "  directory, and nothing else (a small static program)."
  echo "notfound: korvide NOPE (no such table, exit code 3); usage: korvide alone (the usage"
  echo "  screen); hello: a static C program that writes one line; floor: a static C program"
  echo "  making korvide's system calls for the sample and nothing else (bench/floor.c)."
  echo
  echo "paired ratios (median of per-round ratios, quartiles in brackets; wall time, then processor"
  echo "time, user and system, of the process):"
  for p in $PAIRS; do
    printf '  %-44s %s\n' "${p%%,*} / ${p#*,}" "$(paired "${p%%,*}" "${p#*,}")"
  done
  for c in "${CASES[@]}"; do
    name=${c%%|*}
    printf '  %-44s %s\n' "$name:korvide / $name:writes-only" "$(paired "$name:korvide" "$name:writes-only")"
  done
  echo
  if [ -n "$COUNT" ]; then
    echo "instructions of one sample listing on the in-memory platform (callgrind): $COUNT"
  fi
  if [ -n "$GBENCH" ]; then
    echo "Google Benchmark, the same listing: $GBENCH" | tr -s ' '
  fi
  if [ -f "$DATA/hyperfine.md" ]; then
    echo
    echo "hyperfine on the sample (mean of 300 runs each, not paired):"
    sed "s|$KORVIDE|korvide|; s|$DATA/bin/||" "$DATA/hyperfine.md"
  fi
  echo

  echo "targets:"
  verdict() { awk -v x="$1" -v lim="$2" 'BEGIN {print (x <= lim) ? "holds" : "misses"}'; }
  target() {  # target A B LIMIT TEXT: the wall-time ratio, then the processor-time one
    local r c
    r=$(ratio_of "$1" "$2")
    c=$(ratio_of "$1" "$2" 7)
    echo "  $4 <= $3: $r, $(verdict "$r" "$3"); processor time $c, $(verdict "$c" "$3")"
  }
  target sample:korvide sample:dbview 0.95 "sample, korvide / dbview"
  target sample:korvide sample:dbfinfo 0.95 "sample, korvide / dbfinfo"
  target sample:korvide hello:c 1.3 "sample, korvide / static C hello"
  target sample:korvide floor:c 1.10 "sample, korvide / floor (the same system calls in C)"
  target files10k:korvide sample:korvide 6 "sample beside 10,000 files / sample"
  echo "  folder reads beside 10,000 files <= 1: $(folder_reads files10k_korvide)," \
    "$(verdict "$(folder_reads files10k_korvide)" 1)"
  target fields2046+tags300:korvide sample:korvide 3 "2,046 fields with 300 tags / sample"
  for big in dbf1g cdx1g; do
    target "$big:korvide" sample:korvide 1.10 "$big time / sample time"
    m=$(awk -v a="$(cat "$DATA/mem/${big}_korvide.kb")" -v b="$(cat "$DATA/mem/sample_korvide.kb")" \
      'BEGIN {printf "%.3f", a / b}')
    echo "  $big peak memory / sample peak memory <= 1.10: $m, $(verdict "$m" 1.10)"
  done
  sum=$DATA/strace/sample_korvide.sum
  all=$(($(field "$sum" other_syscalls) + $(field "$sum" listing_writes)))
  echo "  system calls for the sample <= 70: $all, $(verdict "$all" 70)"
  for c in "${CASES[@]}"; do
    IFS='|' read -r name dir args table inputs list peers <<<"$c"
    pages=$(cat "$DATA/strace/${name//[:+]/_}_korvide.pages")
    w=$(field "$DATA/strace/${name//[:+]/_}_korvide.sum" listing_writes)
    echo "  $name: $w listing writes for $pages pages, $(verdict "$w" "$pages")"
  done
  target notfound:korvide sample:korvide 1.0 "\"Unable to locate file\" / sample listing"
  target usage:korvide sample:korvide 1.0 "usage screen / sample listing"
  outside=0
  set +f
  for f in "$DATA"/strace/*_korvide.sum; do
    outside=$((outside + $(awk -F'\t' '$1 == "input" {s += $4} END {print s + 0}' "$f")))
  done
  set -f
  echo "  korvide reads only headers, descriptors, directory nodes and tag headers:" \
    "$outside bytes outside them, $( [ "$outside" = 0 ] && echo holds || echo misses)"
  if [ "$BATCH" = yes ]; then
    echo
    echo "many tables in one run (bench/batch.sh):"
    KORVIDE=$KORVIDE "$ROOT/bench/batch.sh" --data "$DATA/batch" | sed 's/^/  /'
  fi
} | tee "$DATA/results.txt"
