#!/usr/bin/env bash
# A sweep of 2 x 2 variants (a list of two points tables crossed with two match times): a folder
# per variant with its own town file, table and report, the variant named in every row, one page
# comparing them, the same bytes on one worker and on three; broken grids refused in one line.
set -euo pipefail
bin=$1
src=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

python3 "$src/tests/cli/short_town.py" "$src/assets/town.json" "$dir/short.json" 8
cat >"$dir/grid.json" <<'EOF_GRID'
{"town": "short.json",
 "variants": [{"name": "steep", "set": {"pointslevel/0": 25}},
              {"name": "gentle", "set": {"pointslevel/0": 5, "buildings/*/health": {"times": 0.5}}}],
 "vary": {"matchTime": [8, 10]},
 "limits": {"wins-max": 0.9}}
EOF_GRID
"$bin" sweep "$dir/grid.json" --matches 3 --seed 4 --jobs 1 --out "$dir/one" >"$dir/one.txt" 2>/dev/null
"$bin" sweep "$dir/grid.json" --matches 3 --seed 4 --jobs 3 --out "$dir/three" >/dev/null 2>&1
diff -r "$dir/one" "$dir/three"
python3 - "$dir/one" <<'EOF_PY'
import csv, json, os, sys
out = sys.argv[1]
folders = sorted(d for d in os.listdir(out) if os.path.isdir(os.path.join(out, d)))
names = ["steep, matchTime=8", "steep, matchTime=10", "gentle, matchTime=8", "gentle, matchTime=10"]
assert len(folders) == 4, folders
for folder, name in zip(folders, names):
    town = json.load(open(os.path.join(out, folder, "town.json")))
    assert town["matchTime"] == (8 if name.endswith("=8") else 10), (folder, town["matchTime"])
    assert town["pointslevel"][0] == (25 if name.startswith("steep") else 5), folder
    rows = list(csv.DictReader(open(os.path.join(out, folder, "matches.csv"))))
    assert [r["seed"] for r in rows] == ["4", "5", "6"], rows
    assert all(r["variant"] == name for r in rows), (folder, rows[0]["variant"])
    assert json.load(open(os.path.join(out, folder, "run.json")))["state"] == "complete"
page = open(os.path.join(out, "sweep.html")).read()
for folder, name in zip(folders, names):
    assert name in page and folder + "/report.html" in page, name
assert page.count("<tr>") == 5, "a header and one row per variant"
# A chart per swept figure, drawn in the page itself, a bar per variant: the steep short match is
# won every time (the verdict below says so too).
assert page.count("<svg") == 4 and "<script" not in page and "http" not in page, "four inline charts"
assert "<title>greedy, steep, matchTime=8: 100%</title>" in page, "the wins chart's bar"
assert json.load(open(os.path.join(out, "run.json")))["state"] == "complete"
EOF_PY
# Both verdicts: the short steep match is won every time, past the limit; the gentle one is not.
grep -q "^FAIL steep, matchTime=8: greedy wins 100 %: above the 90 % limit" "$dir/one.txt" || { cat "$dir/one.txt"; exit 1; }
grep -q "^ok   gentle, matchTime=8: greedy wins" "$dir/one.txt" || { cat "$dir/one.txt"; exit 1; }

refused() {  # exit 2, exactly one line on stderr naming what is wrong
  local what=$1
  shift
  set +e
  "$@" >/dev/null 2>"$dir/err.txt"
  local code=$?
  set -e
  if [[ $code -ne 2 || $(wc -l <"$dir/err.txt") -ne 1 ]] || ! grep -q -- "$what" "$dir/err.txt"; then
    echo "expected exit 2 and one line with \"$what\" from: $*"; echo "got $code:"; cat "$dir/err.txt"; exit 1
  fi
}
bad() {  # a grid that is refused, and the words its line must hold
  echo "$1" >"$dir/bad.json"
  refused "$2" "$bin" sweep "$dir/bad.json" --matches 2 --out "$dir/bad"
  [[ ! -e "$dir/bad" ]] || { echo "a refused grid left an output folder"; exit 1; }
}
bad '{"vary": {"matchTime": []}}' "matchTime: expected a list"
bad '{"vary": {"buildings/*/heath/x": [1]}}' "buildings/\*/heath/x: the base town has no field heath"
bad '{"vary": {"matchTime": [-5]}}' "is not a town the game takes"
bad '{"vary": {"pointslevel/99": [1]}}' "99 is not an entry of that list"
bad '{"variants": [{"set": {"spawnPoints": {"first": 3}}}]}' "spawnPoints"
bad '{"town": "nowhere.json", "vary": {"matchTime": [9]}}' "cannot read"
bad '{"vary": {"matchTime": [9]}, "colour": 1}' "colour: not a grid field"
bad '[1, 2]' "not a JSON object"
echo '{"vary": {"matchTime": [9]}}' >"$dir/nomatches.json"
refused "sweep needs --matches" "$bin" sweep "$dir/nomatches.json" --out "$dir/bad"
mkdir "$dir/theirs" && touch "$dir/theirs/keep.txt"
refused "keep.txt" "$bin" sweep "$dir/grid.json" --matches 1 --out "$dir/theirs"
echo ok
