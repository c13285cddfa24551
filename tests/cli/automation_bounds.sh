#!/usr/bin/env bash
# Lines that once hung or crashed the automation driver, each answered through the real
# executable: a wait in a paused match, a value nested a hundred thousand deep, a screen size
# past what an int holds. The session goes on after each of them.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$bin" "$work" <<'EOF_PY'
import json, subprocess, sys
binary, work = sys.argv[1], sys.argv[2]
deep = "[" * 100000 + "1" + "]" * 100000
# (line, what the answer must hold)
rows = [
    ('{"cmd":"advance","seconds":0.5}', {"ok": True}),
    ('{"cmd":"click","object":"StartButton"}', {"ok": True}),
    ('{"cmd":"advance","seconds":5}', {"ok": True}),
    ('{"cmd":"call","behaviour":"PauseMenu","op":"Pause"}', {"ok": True}),
    ('{"cmd":"wait","behaviour":"Manager","field":"_t","below":100,"timeout":2}', {"ok": True, "met": False}),
    ('{"cmd":"wait","object":"TimeUpBox","active":true,"timeout":1}', {"ok": True, "met": False}),
    ('{"cmd":"wait","behaviour":"Manager","field":"_t","equals":' + deep + ',"timeout":1}',
     {"ok": False, "error": "the line nests arrays and objects more than 32 deep"}),
    ('{"cmd":"screen","width":2147483647,"height":2147483647}',
     {"ok": False, "error": "\"width\" must be a whole number from 1 to 16384"}),
    ('{"cmd":"screen","width":1e30,"height":1e30}',
     {"ok": False, "error": "\"width\" must be a whole number from 1 to 16384"}),
    ('{"cmd":"get","behaviour":"Manager","field":"_canmove"}', {"ok": True}),
    ('{"cmd":"quit"}', {"ok": True}),
]
run = subprocess.run([binary, "automate", "--seed", "3", "--profile", work + "/p"],
                     input="\n".join(line for line, _ in rows) + "\n", capture_output=True, text=True)
answers = [json.loads(l) for l in run.stdout.splitlines()]
if run.returncode != 0 or len(answers) != len(rows):
    sys.exit(f"exit {run.returncode}, {len(answers)} answers for {len(rows)} lines: {run.stderr[-300:]}")
for (line, want), got in zip(rows, answers):
    for key, value in want.items():
        if got.get(key) != value:
            sys.exit(f"{line[:80]}: wanted {key}={value!r}, got {got}")
# The paused waits took their frames, and the game clock stood still through them.
clock = [answers[i]["time"] for i in (2, 4, 5)]
frames = [answers[i]["frame"] for i in (2, 4, 5)]
if len(set(clock)) != 1 or frames[1] - frames[0] != 120 or frames[2] - frames[1] != 60:
    sys.exit(f"paused waits: times {clock}, frames {frames}")
print("automation bounds ok")
EOF_PY
