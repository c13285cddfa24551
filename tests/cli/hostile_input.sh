#!/usr/bin/env bash
# What a broken file, a full disk or a damaged profile sends in: each is refused or reported on
# one line with the right exit code, never taken for success.
set -euo pipefail
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

fail() { echo "$*"; exit 1; }

# Town files: each refused with exit 2 and one line on stderr.
python3 - "$src/assets/town.json" "$work" <<'EOF_PY'
import json, sys
town = open(sys.argv[1]).read()
work = sys.argv[2]
t = json.loads(town)
def put(name, text):
    open(f"{work}/{name}.json", "w").write(text)
put("overflow", town.replace('"matchTime": 120', '"matchTime": 1e400', 1))
put("nested", "[" * 100000)
t2 = dict(t, matchTime=1e39); put("endless", json.dumps(t2))
t3 = json.loads(town); t3["villagerGroup"]["count"] = 2000000000; put("crowd", json.dumps(t3))
t4 = json.loads(town); t4["ads"]["bannerPosition"] = "x\n\x1b[2J" * 100000; put("hostile", json.dumps(t4))
t5 = json.loads(town); t5["matchTime"] = 1; put("short", json.dumps(t5))
EOF_PY
for name in overflow nested endless crowd hostile; do
  set +e
  "$bin" play --headless --profile "$work/p" --town "$work/$name.json" >/dev/null 2>"$work/err"
  code=$?
  set -e
  [ "$code" = 2 ] || fail "$name: exit $code, wanted 2"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$name: wanted one line, got: $(head -c 300 "$work/err")"
  [ "$(wc -c <"$work/err")" -lt 400 ] || fail "$name: the line is $(wc -c <"$work/err") bytes"
done
set +e
"$bin" play --headless --profile "$work/p" --town /dev/zero >/dev/null 2>"$work/err"
code=$?
set -e
[ "$code" = 2 ] && grep -q "larger than" "$work/err" || fail "/dev/zero: exit $code: $(cat "$work/err")"

# A damaged profile is moved aside, and headless play says so.
mkdir -p "$work/damaged"
echo "not a profile" >"$work/damaged/profile.db"
"$bin" play --headless --profile "$work/damaged" --town "$work/short.json" >/dev/null 2>"$work/err"
grep -q "profile: .*could not be read.*moved it to" "$work/err" || fail "no word of the moved profile: $(cat "$work/err")"
ls "$work/damaged" | grep -q "profile.db.unreadable-" || fail "the damaged profile was not moved aside"

# A full disk is a failure, not a picture: the window's --screenshot and the automation command.
set +e
"$bin" --profile "$work/p" --screenshot /dev/full --after 0.1 >/dev/null 2>"$work/err"
code=$?
set -e
[ "$code" != 0 ] || fail "--screenshot on a full disk exited 0"
grep -q "cannot write /dev/full" "$work/err" || fail "no word of the failed picture: $(cat "$work/err")"
answer=$(echo '{"cmd":"screenshot","path":"/dev/full"}' | "$bin" automate --profile "$work/p" 2>/dev/null)
echo "$answer" | grep -q '"ok":false' || fail "automation screenshot on a full disk: $answer"
echo "hostile input ok"
