#!/usr/bin/env bash
# A headless run killed mid-match leaves a recording of what it played: the recording grows as
# the match goes, and what stood written when the run died replays as far as it reaches and is
# called cut (exit 2), never alike. The recording is read through a pipe up to its fifth second,
# which is what the file held at the moment of the kill.
set -euo pipefail
bin=$1
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -rf "$dir"' EXIT

mkfifo "$dir/stream"
"$bin" play --headless --autoplay --seed 3 --record "$dir/stream" >/dev/null 2>&1 &
pid=$!
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$dir/cut.replay"
  [[ $line == "digest 5 "* ]] && break
done <"$dir/stream"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=

grep -q '^[0-9]* click "MatchCanvas/MainMenu/StartButton"$' "$dir/cut.replay"
if grep -q '^end ' "$dir/cut.replay"; then echo "the run ended before it was killed"; exit 1; fi
set +e
"$bin" replay "$dir/cut.replay" >/dev/null 2>"$dir/err.txt"
code=$?
set -e
[[ $code -eq 2 ]] || { echo "a cut recording replayed with exit $code"; cat "$dir/err.txt"; exit 1; }
grep -q "cut.replay: cut at frame [0-9]* (the run that recorded it stopped before its end); it replayed as recorded up to there" \
  "$dir/err.txt" || { cat "$dir/err.txt"; exit 1; }
