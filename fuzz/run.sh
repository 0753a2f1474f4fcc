#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time, all
# targets at once. Any crash, hang, leak or memory blow-up is copied into
# tests/fuzz/regressions/<target>/, where the replay test picks it up, and
# makes the script exit non-zero.
#
# usage: fuzz/run.sh [SECONDS_PER_TARGET [JOBS_PER_TARGET]]
#   SECONDS_PER_TARGET  default 60
#   JOBS_PER_TARGET     default 1; more runs libFuzzer's fork mode with that
#                       many workers, which goes on after a finding so that
#                       a long campaign collects them all
# The working corpus stays in build/fuzz/corpus/<target>/ between runs.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
root=$(pwd)

seconds=${1:-60}
jobs=${2:-1}
targets=(dbf_header cdx idx ntx ndx mdx dbc sql run run_json)
build=$root/build/fuzz
work=$build/work
regressions=$root/tests/fuzz/regressions

case $seconds$jobs in *[!0-9]*) echo "usage: $0 [SECONDS_PER_TARGET [JOBS_PER_TARGET]]" >&2; exit 2 ;; esac

if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >"$build.log" 2>&1; then
  cat "$build.log" >&2
  echo "fuzz: building the fuzz preset failed" >&2
  exit 2
fi
"$build/fuzz/korvide_make_seeds" "$build/seeds" >/dev/null || { echo "fuzz: writing the seeds failed" >&2; exit 2; }

rm -rf "$work"
pids=()
# Each target runs in a process group of its own (fork mode starts workers),
# so that an interrupted run stops exactly what it started.
stop() {
  for pid in "${pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null; done
  # A fork-mode parent may start one more worker while it winds down.
  sleep 1
  for pid in "${pids[@]}"; do kill -KILL -- "-$pid" 2>/dev/null; done
  exit 130
}
trap stop INT TERM
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$work/$target/artifacts" "$regressions/$target"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=70000
           -dict="$root/fuzz/korvide.dict" -print_final_stats=1
           -artifact_prefix="$work/$target/artifacts/")
  if [ "$jobs" -gt 1 ]; then
    options+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  # New inputs go to the first directory only; seeds and regressions are read.
  (cd "$work/$target" &&
   exec setsid "$build/fuzz/korvide_fuzz_$target" "${options[@]}" \
     "$build/corpus/$target" "$build/seeds/$target" "$regressions/$target") >"$work/$target/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  wait "${pids[$i]}"
  code=$?
  log=$work/$target/log
  # The last coverage line and the number of runs libFuzzer reports.
  stats=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  runs=$(grep -oE '^Done [0-9]+ runs|number_of_executed_units: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || true)
  [ -n "$runs" ] || runs=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE '^#[0-9]+' | tr -d '#')
  found=()
  for artifact in "$work/$target/artifacts/"*; do
    [ -f "$artifact" ] || continue
    case $(basename "$artifact") in crash-*|timeout-*|oom-*|leak-*) ;; *) continue ;; esac
    cp -n "$artifact" "$regressions/$target/"
    found+=("$regressions/$target/$(basename "$artifact")")
  done
  printf '%-10s runs %-10s %-18s findings %d\n' "$target" "${runs:-?}" "${stats:-cov: ? ft: ?}" "${#found[@]}"
  for f in "${found[@]}"; do echo "  $f"; done
  if [ ${#found[@]} -gt 0 ] || [ "$code" -ne 0 ]; then
    status=1
    [ ${#found[@]} -gt 0 ] || { echo "  libFuzzer ended with code $code; see $log"; tail -20 "$log" | sed 's/^/  | /'; echo; }
  fi
done
if [ "$status" -ne 0 ]; then
  echo "fuzz: findings above; each is now a regression input that the replay test runs" >&2
fi
exit $status
