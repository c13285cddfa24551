#!/usr/bin/env bash
# An automation session over the real executable: start a match, read the countdown and the
# timer through the protocol, and check that bad lines are answered, not fatal.
set -euo pipefail
bin=$1
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT

"$bin" automate --seed 3 --profile "$profile" >"$profile/answers.jsonl" <<'EOF_IN'
{"cmd":"get","behaviour":"Manager","field":"mmText"}
{"cmd":"get","behaviour":"Manager","field":"ssText"}
this line is not json
{"cmd":"advance","seconds":0.5}
{"cmd":"click","object":"StartButton"}
{"cmd":"get","behaviour":"Manager","field":"_startTimerText"}
{"cmd":"get","behaviour":"Manager","field":"GameStart"}
{"cmd":"advance","seconds":1.05}
{"cmd":"get","behaviour":"Manager","field":"_startTimerText"}
{"cmd":"advance","seconds":2.0}
{"cmd":"get","behaviour":"Manager","field":"_startTimerText"}
{"cmd":"get","behaviour":"Manager","field":"_timeStart"}
{"cmd":"advance","seconds":1.1}
{"cmd":"get","behaviour":"Manager","field":"_timeStart"}
{"cmd":"advance","seconds":0.2}
{"cmd":"get","behaviour":"Manager","field":"mmText"}
{"cmd":"get","behaviour":"Manager","field":"ssText"}
{"cmd":"click","object":"StartButton"}
{"cmd":"quit"}
EOF_IN

python3 - "$profile/answers.jsonl" <<'EOF_PY'
import json, sys
answers = [json.loads(l) for l in open(sys.argv[1])]
def check(i, cond, what):
    if not cond:
        print(f"answer {i + 1}: {what}: {answers[i]}")
        sys.exit(1)
assert len(answers) == 19, f"expected 19 answers, got {len(answers)}"
check(0, answers[0]["value"]["text"] == "02", "menu minutes")
check(1, answers[1]["value"]["text"] == "00", "menu seconds")
check(2, answers[2]["ok"] is False and "not a JSON object" in answers[2]["error"], "bad line answered")
check(4, answers[4]["ok"] is True, "start pressed")
check(5, answers[5]["value"]["text"] == "3" and answers[5]["value"]["activeInHierarchy"], "countdown 3 shown")
check(6, answers[6]["value"] is True, "GameStart")
check(8, answers[8]["value"]["text"] == "2", "countdown 2")
check(10, answers[10]["value"]["text"] == "GO", "countdown GO")
check(11, answers[11]["value"] is False, "timer not yet running")
check(13, answers[13]["value"] is True, "timer running")
check(15, answers[15]["value"]["text"] == "01", "running minutes")
check(16, answers[16]["value"]["text"] == "59", "running seconds")
check(17, answers[17]["ok"] is False and "not shown" in answers[17]["error"], "start control hidden")
print("automation session ok")
EOF_PY
