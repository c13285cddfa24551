#!/usr/bin/env bash
# Seeds 1 to 200, each played with the bot and recorded, then replayed, in fresh processes: every
# replay goes exactly as its recording, digests and standings alike.
set -euo pipefail
bin=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! "$bin" replay --check --seed 1 --matches 200 --jobs 8 >"$out" 2>&1; then
  cat "$out"
  exit 1
fi
grep -qx "200 seeds recorded and replayed (1 to 200): 200 alike, 0 mismatches" "$out" || { cat "$out"; exit 1; }
