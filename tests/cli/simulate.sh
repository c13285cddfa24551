#!/usr/bin/env bash
# The simulator gives byte-identical tables for the same seeds on one worker and on three, writes
# a self-contained report, and refuses a bad town before any worker starts.
set -euo pipefail
bin=$1
src=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

python3 "$src/tests/cli/short_town.py" "$src/assets/town.json" "$dir/short.json" 8

"$bin" simulate --matches 5 --seed 11 --jobs 1 --town "$dir/short.json" --out "$dir/one" >"$dir/one.txt" 2>/dev/null
"$bin" simulate --matches 5 --seed 11 --jobs 3 --town "$dir/short.json" --out "$dir/three" >/dev/null 2>&1
cmp "$dir/one/matches.csv" "$dir/three/matches.csv"
[[ $(wc -l <"$dir/one/matches.csv") -eq 6 ]] || { echo "expected a header and 5 rows"; cat "$dir/one/matches.csv"; exit 1; }
cut -d, -f1 "$dir/one/matches.csv" | tail -n +2 | tr '\n' ' ' | grep -qx '11 12 13 14 15 ' || { echo "rows not in seed order"; exit 1; }
grep -q "player wins" "$dir/one.txt"
[[ $(grep -c "<svg" "$dir/one/report.html") -eq 3 ]] || { echo "expected three charts"; exit 1; }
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
echo ok
