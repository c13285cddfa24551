#!/usr/bin/env bash
# One profile is played by one game at a time, and a run whose profile writes were lost says so
# in its exit code: each case through the real executable.
set -euo pipefail
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

python3 - "$bin" "$src" "$work" <<'EOF_PY'
import json, os, resource, signal, subprocess, sys
binary, src, work = sys.argv[1:4]
town = json.load(open(f"{src}/assets/town.json"))
town["matchTime"] = 5  # a short match keeps each row quick
open(f"{work}/short.json", "w").write(json.dumps(town))
held = f"{work}/held"

def fail(what):
    sys.exit(what)

# A session that holds the profile: its first answer says it is open.
holder = subprocess.Popen([binary, "automate", "--profile", held], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, text=True)
holder.stdin.write('{"cmd":"prefs.set","key":"coins","kind":"int","value":400}\n')
holder.stdin.flush()
if json.loads(holder.stdout.readline()) != {"ok": True}:
    fail("the first session could not save")

in_use = f"profile: {held} is in use by another running copy of the game"
# (name, arguments, what stdout must hold, or None)
rows = [
    ("headless match", ["play", "--headless", "--autoplay", "--town", f"{work}/short.json"], None),
    ("automation", ["automate"], {"ok": False}),
    ("window", ["--screenshot", f"{work}/shot.png", "--after", "0.1"], None),
]
for name, args, answer in rows:
    run = subprocess.run([binary, *args, "--profile", held], input='{"cmd":"quit"}\n', capture_output=True,
                         text=True)
    lines = run.stderr.splitlines()
    if run.returncode != 2 or len(lines) != 1 or not lines[0].startswith(in_use):
        fail(f"{name}: exit {run.returncode}, stderr {run.stderr[-400:]!r}")
    if answer is not None:
        got = json.loads(run.stdout.splitlines()[0])
        if got.get("ok") is not False or not got["error"].startswith(in_use) or len(run.stdout.splitlines()) != 1:
            fail(f"{name}: answered {run.stdout!r}")
    elif run.stdout.strip():
        fail(f"{name}: played anyway: {run.stdout[:200]!r}")
if os.path.exists(f"{work}/shot.png"):
    fail("the second window took a picture")

# The first session plays on and its value is kept; afterwards the profile is free again.
holder.stdin.write('{"cmd":"prefs.get","key":"coins","kind":"int"}\n{"cmd":"quit"}\n')
holder.stdin.flush()
if json.loads(holder.stdout.readline()).get("value") != 400 or holder.wait() != 0:
    fail("the first session lost its profile")
after = subprocess.run([binary, "automate", "--profile", held], input='{"cmd":"prefs.get","key":"coins","kind":"int"}\n',
                       capture_output=True, text=True)
if after.returncode != 0 or json.loads(after.stdout)["value"] != 400:
    fail(f"the profile stayed held: {after.stdout!r} {after.stderr!r}")

# Rewards that could not be saved: the match is played and shown, and the exit code says so.
def small_files():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a failed write, not a killed game
    resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))

os.makedirs(f"{work}/blocked")
open(f"{work}/blocked/profile", "w").write("a file where the profile folder should be")
full = f"{work}/full"
subprocess.run([binary, "automate", "--profile", full], input="", check=True)  # an existing profile
for name, profile, limit in [("profile folder cannot be made", f"{work}/blocked/profile", None),
                             ("disk full at the match end", full, small_files)]:
    run = subprocess.run([binary, "play", "--headless", "--autoplay", "--town", f"{work}/short.json",
                          "--profile", profile], capture_output=True, text=True, preexec_fn=limit)
    if run.returncode != 1 or "could not be saved" not in run.stderr or len(run.stdout.splitlines()) < 10:
        fail(f"{name}: exit {run.returncode}, stdout {run.stdout[-200:]!r}, stderr {run.stderr[-400:]!r}")
print("profile guard ok")
EOF_PY
