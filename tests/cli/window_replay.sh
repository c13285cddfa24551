#!/usr/bin/env bash
# The window records in fixed frames, and its recording replays headless without drifting and in
# the window to its end; the bot plays in the window (no display: SDL's offscreen driver).
set -euo pipefail
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# Splash and menu for three game seconds, recorded, then replayed headless.
"$bin" play --record "$dir/window.replay" --profile "$dir/p" --seed 5 --screenshot "$dir/menu.png" --after 3 \
  2>/dev/null
grep -qx "scene 0" "$dir/window.replay"
grep -qx "ads player" "$dir/window.replay"
grep -qE "^end 180 [0-9]+$" "$dir/window.replay"
"$bin" replay "$dir/window.replay" >/dev/null

# Shown in the window, the recording plays to its end; the picture is taken there.
"$bin" play --replay "$dir/window.replay" --screenshot "$dir/end.png" --after 1000 2>"$dir/err.txt"
grep -q "The replay has ended" "$dir/err.txt"
[ -s "$dir/end.png" ] || { echo "no picture of the replay's end"; exit 1; }
# With --autoplay the bot plays in the window too: it presses PLAY and steers, and its match
# replays like any other.
"$bin" play --autoplay --record "$dir/bot.replay" --profile "$dir/b" --seed 5 --screenshot "$dir/bot.png" \
  --after 9 2>/dev/null
grep -q '^[0-9]* click "MatchCanvas/MainMenu/StartButton"$' "$dir/bot.replay"
grep -q '^[0-9]* down ' "$dir/bot.replay"
"$bin" replay "$dir/bot.replay" >/dev/null
echo ok
