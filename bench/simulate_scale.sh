#!/usr/bin/env bash
# How simulate scales: for each match count, the wall time and the peak memory of the parent
# process alone (its VmHWM, read while it runs; the workers are separate processes and not
# counted), with the machine's load beside it. Run by hand:
#   bench/simulate_scale.sh build/munchtown [JOBS] [COUNT...]     (default: 1000 10000 20000)
# The goal: memory flat in the number of matches (under 100 MB), 100,000 matches in 20 minutes.
set -euo pipefail
bin=$1
jobs=${2:-$(nproc)}
shift $(( $# > 1 ? 2 : 1 ))
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1000 10000 20000)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

printf "%8s %6s %10s %12s %12s %s\n" matches jobs seconds "parent MB" "per match/s" "load (1 min) before, after"
for n in "${counts[@]}"; do
  before=$(cut -d' ' -f1 /proc/loadavg)
  start=$(date +%s.%N)
  "$bin" simulate --matches "$n" --jobs "$jobs" --out "$dir/run$n" >"$dir/out$n.txt" 2>&1 &
  pid=$!
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [[ -n $hwm && $hwm -gt $peak ]] && peak=$hwm
    sleep 1
  done
  wait "$pid" || { echo "simulate --matches $n failed:"; tail -3 "$dir/out$n.txt"; exit 1; }
  end=$(date +%s.%N)
  after=$(cut -d' ' -f1 /proc/loadavg)
  awk -v n="$n" -v j="$jobs" -v s="$start" -v e="$end" -v kb="$peak" -v b="$before" -v a="$after" \
    'BEGIN { t = e - s; printf "%8d %6d %10.1f %12.1f %12.1f %s, %s\n", n, j, t, kb / 1024, n / t, b, a }'
  rm -rf "$dir/run$n"
done
