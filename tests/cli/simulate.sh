#!/usr/bin/env bash
# The simulator gives byte-identical tables for the same seeds on one worker and on three, writes
# a self-contained report, refuses a bad town before any worker starts, and never leaves a
# folder where the table and the report disagree: a full disk, a planted link, an interrupted
# run and a folder of someone else's files each keep what was there.
set -euo pipefail
bin=$1
src=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

python3 "$src/tests/cli/short_town.py" "$src/assets/town.json" "$dir/short.json" 8

"$bin" simulate --matches 5 --seed 11 --jobs 1 --town "$dir/short.json" --out "$dir/one" >"$dir/one.txt" 2>/dev/null
"$bin" simulate --matches 5 --seed 11 --jobs 3 --town "$dir/short.json" --out "$dir/three" >/dev/null 2>&1
cmp "$dir/one/matches.csv" "$dir/three/matches.csv"
cmp "$dir/one/report.html" "$dir/three/report.html"  # how it ran is not part of the page
[[ $(wc -l <"$dir/one/matches.csv") -eq 6 ]] || { echo "expected a header and 5 rows"; cat "$dir/one/matches.csv"; exit 1; }
cut -d, -f1 "$dir/one/matches.csv" | tail -n +2 | tr '\n' ' ' | grep -qx '11 12 13 14 15 ' || { echo "rows not in seed order"; exit 1; }
grep -q "player wins" "$dir/one.txt"
[[ $(grep -c "<svg" "$dir/one/report.html") -eq 8 ]] || { echo "expected eight charts"; exit 1; }
python3 -c 'import json,sys; n=json.load(open(sys.argv[1])); assert (n["tool"], n["state"], n["rows"]) == ("simulate", "complete", 5), n' "$dir/one/run.json"
if grep -Eq "https?://|<script|<link" "$dir/one/report.html"; then echo "the report reaches out of the page"; exit 1; fi

# A row is the same match as play --headless --autoplay with that seed and a fresh profile.
"$bin" play --headless --autoplay --seed 13 --town "$dir/short.json" --profile "$dir/p" --stats "$dir/13.json" >/dev/null
python3 - "$dir/13.json" "$dir/one/matches.csv" <<'EOF_PY'
import csv, json, sys
stats = json.load(open(sys.argv[1]))
me = next(a for a in stats["animals"] if a["player"])
row = next(r for r in csv.DictReader(open(sys.argv[2])) if r["seed"] == "13")
assert (int(row["place"]), int(row["points"]), int(row["level"])) == (me["place"], me["points"], me["level"]), (row, me)
assert int(row["villagers_alive"]) == stats["villagersAlive"], (row, stats["villagersAlive"])
assert int(row["buildings_standing"]) == stats["buildingsStanding"], (row, stats["buildingsStanding"])
assert list(row)[-3:] == ["bot", "variant", "buildings_standing"], list(row)
EOF_PY

refused() {  # exit 2, exactly one line on stderr
  set +e
  "$@" >/dev/null 2>"$dir/err.txt"
  local code=$?
  set -e
  if [[ $code -ne 2 || $(wc -l <"$dir/err.txt") -ne 1 ]]; then
    echo "expected exit 2 and one line from: $*"; echo "got $code:"; cat "$dir/err.txt"; exit 1
  fi
}
echo '{"matchTime": -1}' >"$dir/bad.json"
refused "$bin" simulate --matches 3 --town "$dir/bad.json" --out "$dir/bad"
grep -q "matchTime" "$dir/err.txt"
[[ ! -e "$dir/bad" ]] || { echo "a refused town left an output folder"; exit 1; }
refused "$bin" simulate --matches 3 --bot sleepy --out "$dir/bad"
# Verdicts come first; with --fail-on a broken limit is exit 3 (no share is both at least 1 and at most 0).
set +e
"$bin" simulate --matches 2 --seed 11 --jobs 2 --town "$dir/short.json" --out "$dir/gate" --limit wins-min=1,wins-max=0 --fail-on >"$dir/gate.txt" 2>/dev/null
code=$?
set -e
[[ $code -eq 3 ]] || { echo "a broken limit gave exit $code"; cat "$dir/gate.txt"; exit 1; }
grep -q "^FAIL greedy wins" "$dir/gate.txt" && grep -q "wins.*limit" "$dir/gate/report.html"
"$bin" simulate --matches 2 --seed 11 --jobs 2 --town "$dir/short.json" --out "$dir/gate" --limit wins-min=0 --fail-on >/dev/null 2>&1

# A second run into its own earlier folder is fine; into a folder of other files it is not.
mkdir "$dir/theirs" && echo "keep me" >"$dir/theirs/notes.txt"
refused "$bin" simulate --matches 2 --seed 11 --jobs 2 --town "$dir/short.json" --out "$dir/theirs"
grep -q "notes.txt.*--force" "$dir/err.txt" || { cat "$dir/err.txt"; exit 1; }
"$bin" simulate --matches 2 --seed 11 --jobs 2 --town "$dir/short.json" --out "$dir/theirs" --force >/dev/null 2>&1
[[ -f "$dir/theirs/matches.csv" && $(cat "$dir/theirs/notes.txt") == "keep me" ]]

# A link planted where the report goes is refused, and what it points at is left alone.
cp -r "$dir/one" "$dir/linked"
echo "precious" >"$dir/precious.txt"
rm "$dir/linked/report.html" && ln -s "$dir/precious.txt" "$dir/linked/report.html"
refused "$bin" simulate --matches 2 --seed 11 --jobs 2 --town "$dir/short.json" --out "$dir/linked"
[[ $(cat "$dir/precious.txt") == "precious" ]] || { echo "written through the link"; exit 1; }

# The disk fills while the report is written: the earlier table and report stay as they were.
cp -r "$dir/one" "$dir/full"
set +e
(ulimit -f 8; trap '' XFSZ; exec "$bin" simulate --matches 5 --seed 21 --jobs 2 --town "$dir/short.json" --out "$dir/full") >/dev/null 2>"$dir/err.txt"
code=$?
set -e
[[ $code -eq 1 ]] || { echo "a failed write gave exit $code"; cat "$dir/err.txt"; exit 1; }
grep -q "cannot write it" "$dir/err.txt" || { cat "$dir/err.txt"; exit 1; }
cmp "$dir/one/matches.csv" "$dir/full/matches.csv"
cmp "$dir/one/report.html" "$dir/full/report.html"
python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))["state"] == "failed"' "$dir/full/run.json"
if ls -A "$dir/full" | grep -q part; then echo "a temporary file was left"; ls -A "$dir/full"; exit 1; fi

# Stopped once the first progress line is out: the rows so far (however many the workers had
# finished when the signal came) are kept apart, and the note says how many.
cp -r "$dir/one" "$dir/stopped"
mkfifo "$dir/progress"
"$bin" simulate --matches 60 --seed 31 --jobs 2 --town "$dir/short.json" --out "$dir/stopped" >/dev/null 2>"$dir/progress" &
pid=$!
exec 3<"$dir/progress"  # held open to the end, so the run never writes into a closed pipe
read -r first <&3
kill -TERM $pid
set +e
wait $pid
code=$?
set -e
exec 3<&-
[[ $code -eq 130 ]] || { echo "an interrupted run gave exit $code ($first)"; exit 1; }
cmp "$dir/one/matches.csv" "$dir/stopped/matches.csv"
python3 - "$dir/stopped" <<'EOF_PY'
import csv, json, sys
note = json.load(open(sys.argv[1] + "/run.json"))
rows = list(csv.DictReader(open(sys.argv[1] + "/matches.partial.csv")))
assert note["state"] == "interrupted" and note["rows"] == len(rows) and 1 <= len(rows) < 60, (note, len(rows))
assert [int(r["seed"]) for r in rows] == list(range(31, 31 + len(rows))), "rows in seed order"
EOF_PY
echo ok
