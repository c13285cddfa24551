#!/usr/bin/env bash
# Thumb-sized controls through the automation protocol: on every screen shape, upright and
# turned, each button and text field the `ui` answer lists measures 48 dp or more each way, and
# the layout has no faults, from the menu through a match (turned the other way while paused)
# to its end.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

for shape in 1080x1920 1080x2340 1080x2520 1536x2048 1920x1080 2340x1080 2520x1080 2048x1536; do
  w=${shape%x*} h=${shape#*x}
  "$bin" automate --profile "$work/$shape" >"$work/$shape.jsonl" <<EOF_IN
{"cmd":"screen","width":$w,"height":$h}
{"cmd":"advance","seconds":2}
{"cmd":"ui"}
{"cmd":"click","object":"SkinsButton"}
{"cmd":"advance","seconds":0.1}
{"cmd":"ui"}
{"cmd":"click","object":"SkinsBackButton"}
{"cmd":"click","object":"SettingsButton"}
{"cmd":"advance","seconds":0.1}
{"cmd":"ui"}
{"cmd":"click","object":"SettingsBack"}
{"cmd":"click","object":"StartButton"}
{"cmd":"advance","seconds":5}
{"cmd":"ui"}
{"cmd":"click","object":"PauseButton"}
{"cmd":"advance","seconds":0.1}
{"cmd":"ui"}
{"cmd":"screen","width":$h,"height":$w}
{"cmd":"advance","seconds":0.1}
{"cmd":"ui"}
{"cmd":"screen","width":$w,"height":$h}
{"cmd":"advance","seconds":0.1}
{"cmd":"click","object":"ResumeButton"}
{"cmd":"call","behaviour":"Manager","op":"PlayerKilled"}
{"cmd":"advance","seconds":0.5}
{"cmd":"ui"}
{"cmd":"click","object":"YouDiedContinue"}
{"cmd":"advance","seconds":5}
{"cmd":"ui"}
EOF_IN
  if grep -q 'need the window build' "$work/$shape.jsonl"; then
    echo "this build has no window: nothing to check"
    exit 0
  fi
  python3 - "$shape" "$work/$shape.jsonl" <<'EOF_PY'
import json, sys
shape, path = sys.argv[1], sys.argv[2]
answers = [json.loads(line) for line in open(path)]
bad = [a for a in answers if not a.get("ok")]
if bad:
    sys.exit(f"{shape}: a command failed: {bad[0]}")
moments = ["menu", "skin shop", "settings", "match", "pause panel", "pause panel turned the other way",
           "you-died box", "final standings"]
listings = [a for a in answers if "elements" in a]
if len(listings) != len(moments):
    sys.exit(f"{shape}: {len(listings)} ui answers, wanted {len(moments)}")
for moment, ui in zip(moments, listings):
    controls = [e for e in ui["elements"] if e["space"] == "screen" and e["kind"] in ("button", "input")]
    if not controls:
        sys.exit(f"{shape}, {moment}: no controls listed")
    for e in controls:
        if min(e["dp"]) < 48:
            sys.exit(f"{shape}, {moment}: {e['name']} is {e['dp']} dp, under 48")
    if ui["problems"]:
        sys.exit(f"{shape}, {moment}: {ui['problems'][0]}")
EOF_PY
done
echo "thumb sizes ok"
