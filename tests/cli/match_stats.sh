#!/usr/bin/env bash
# Match statistics from the real executable: the automation answer during a match, the file a
# headless match writes, and a file that cannot be written.
set -euo pipefail
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$bin" automate --seed 4 --profile "$dir/a" >"$dir/answers.jsonl" <<'EOF_IN'
{"cmd":"stats"}
{"cmd":"autoplay","on":true}
{"cmd":"advance","seconds":14}
{"cmd":"stats"}
{"cmd":"quit"}
EOF_IN

"$bin" play --headless --autoplay --seed 4 --profile "$dir/p" --stats "$dir/match.json" >/dev/null

if "$bin" play --headless --autoplay --profile "$dir/p" --stats "$dir/no/such/dir/x.json" >/dev/null 2>"$dir/err"; then
  echo "an unwritable stats file was accepted"; exit 1
fi
grep -q "^--stats: cannot write the file $dir/no/such/dir/x.json$" "$dir/err" || { cat "$dir/err"; exit 1; }

python3 - "$dir/answers.jsonl" "$dir/match.json" <<'EOF_PY'
import json, sys
answers = [json.loads(l) for l in open(sys.argv[1])]
final = json.load(open(sys.argv[2]))
top = {"seed", "matchSeconds", "villagersSpawned", "villagersAlive", "buildingsStanding", "animals"}
animal = {"name", "player", "level", "points", "place", "alive", "diedAt", "eatenBy", "eaterLevel",
          "levelAtDeath", "bites", "eaten", "stalledSeconds", "levelTimes"}
eaten = {"villagers", "pickups", "buildings", "animals"}

def check(doc, what):
    assert set(doc) - {"ok"} == top, f"{what}: fields {sorted(doc)}"
    assert doc["seed"] == 4, what
    animals = doc["animals"]
    assert animals and animals[0]["player"] and not any(a["player"] for a in animals[1:]), what
    places = sorted(a["place"] for a in animals)
    assert places == list(range(1, len(animals) + 1)), f"{what}: places {places}"
    for a in animals:
        assert set(a) == animal and set(a["eaten"]) == eaten, f"{what}: {sorted(a)}"
        assert len(a["levelTimes"]) == a["level"] and a["levelTimes"][0] == 0, f"{what}: {a}"
        assert (a["diedAt"] is None) == a["alive"], f"{what}: {a}"
        if a["eatenBy"] is not None:
            assert not a["alive"] and a["eaterLevel"] > a["levelAtDeath"] >= 1, f"{what}: {a}"
        assert 0 <= a["stalledSeconds"] <= doc["matchSeconds"], f"{what}: {a}"
    villagers = sum(a["eaten"]["villagers"] for a in animals)
    assert doc["villagersAlive"] == doc["villagersSpawned"] - villagers, f"{what}: villagers"
    # The built-in town has 112 buildings; every one eaten was eaten by someone.
    buildings = sum(a["eaten"]["buildings"] for a in animals)
    assert doc["buildingsStanding"] == 112 - buildings, f"{what}: buildings"
    return animals

assert answers[0]["ok"] and answers[0]["animals"] == [] or answers[0]["animals"][0]["player"], answers[0]
running = check(answers[3], "during the match")
assert 0 < answers[3]["matchSeconds"] < 120, answers[3]["matchSeconds"]
assert len(running) > 1, "opponents are in the report"
done = check(final, "--stats file")
assert final["matchSeconds"] == 120, final["matchSeconds"]
assert sum(a["bites"] for a in done) > 0, "bites are counted"
EOF_PY
