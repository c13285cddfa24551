#!/usr/bin/env bash
# Every output of a headless match gives the same final figures: the printed table, the --stats
# document and the recording's standings name the same places, points and levels for every
# animal. Seed 7 once printed 773 points for the player where its statistics said 833.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$bin" "$work" <<'EOF_PY'
import json, re, subprocess, sys
binary, work = sys.argv[1], sys.argv[2]
for seed in (7, 32, 90, 134):
    d = f"{work}/{seed}"
    run = subprocess.run([binary, "play", "--headless", "--autoplay", "--seed", str(seed), "--profile", d + "/p",
                          "--stats", d + ".json", "--record", d + ".rec"], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"seed {seed}: exit {run.returncode}: {run.stderr[-300:]}")
    table = [(int(m[1]), m[2].strip(), int(m[3]), int(m[4]))
             for m in re.finditer(r"^ +(\d+)  (.{20}) +(\d+) +(\d+)", run.stdout, re.M)]
    stats = sorted((a["place"], a["name"], a["points"], a["level"]) for a in json.load(open(d + ".json"))["animals"])
    recorded = [(int(m[1]), json.loads(m[4]), int(m[2]), int(m[3]))
                for m in re.finditer(r'^standing (\d+) (\d+) (\d+) (".*?")', open(d + ".rec").read(), re.M)]
    if not table or table != stats or table != recorded:
        sys.exit(f"seed {seed}: the outputs disagree\n table {table[:3]}\n stats {stats[:3]}\n recording {recorded[:3]}")
EOF_PY
