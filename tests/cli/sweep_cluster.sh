#!/usr/bin/env bash
# A sweep played on a real Dask cluster on this machine (a scheduler and two workers on
# 127.0.0.1) gives the same files, byte for byte, as the same sweep on local workers, even when
# one worker is killed while it plays a shard: the shard is played again by the other.
set -euo pipefail
bin=$(realpath "$1")
src=$2
python=/usr/bin/python3  # Debian's python3-distributed is the system interpreter's
dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 -- "-$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT

python3 "$src/tests/cli/short_town.py" "$src/assets/town.json" "$dir/short.json" 8
cat >"$dir/grid.json" <<'EOF_GRID'
{"town": "short.json", "vary": {"matchTime": [8, 10], "pointslevel/0": [10, 25]}}
EOF_GRID
cd "$dir"  # the same command line in both runs, so the reports match too
"$bin" sweep grid.json --matches 6 --seed 3 --jobs 2 --out local >/dev/null 2>&1

# Each process leads a group of its own, so that a kill takes its children with it.
setsid dask scheduler --host 127.0.0.1 --port 0 --no-dashboard --scheduler-file "$dir/scheduler.json" \
  >"$dir/scheduler.log" 2>&1 &
pids+=($!)
for w in 1 2; do
  setsid dask worker --scheduler-file "$dir/scheduler.json" --nthreads 1 --no-nanny --no-dashboard \
    --name "w$w" >"$dir/worker$w.log" 2>&1 &
  pids+=($!)
done
address=$($python - "$dir/scheduler.json" <<'EOF_PY'
import sys
from distributed import Client
with Client(scheduler_file=sys.argv[1], timeout="60s") as c:
    c.wait_for_workers(2, timeout=60)
    print(c.scheduler.address)
EOF_PY
)

# Once the first shard is back, the others are being played: worker 1 is killed in the middle.
mkfifo "$dir/progress"
"$bin" sweep grid.json --matches 6 --seed 3 --scheduler "$address" --out cluster >"$dir/cluster.txt" 2>"$dir/progress" &
sweep=$!
exec 3<"$dir/progress"
read -r first <&3
kill -9 -- "-${pids[1]}"
cat <&3 >/dev/null &
set +e
wait $sweep
code=$?
set -e
exec 3<&-
[[ $code -eq 0 ]] || { echo "the cluster sweep failed ($code) after \"$first\""; cat "$dir/cluster.txt" "$dir/worker2.log"; exit 1; }
diff -r local cluster
grep -q "Remove worker.*w1\|Remove worker" "$dir/scheduler.log" || { echo "the scheduler never lost the worker"; exit 1; }
grep -q "on the cluster at $address" "$dir/cluster.txt"

# A scheduler that is not there is said in one line.
set +e
MUNCHTOWN_CLUSTER_TIMEOUT=2 "$bin" sweep grid.json --matches 1 --scheduler tcp://127.0.0.1:9 --out nowhere >/dev/null 2>"$dir/err.txt"
code=$?
set -e
[[ $code -eq 1 ]] && grep -q "cannot reach the cluster at tcp://127.0.0.1:9" "$dir/err.txt" || { echo "exit $code"; cat "$dir/err.txt"; exit 1; }
echo ok
