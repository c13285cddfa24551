#!/usr/bin/env bash
# Screenshots with no display at all (SDL's offscreen driver): the window build's --screenshot
# after a few game seconds, and the automation command after a scripted start and a drag.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }
check_png() {
  local file=$1 want=$2
  [ -s "$file" ] || { echo "no picture at $file"; exit 1; }
  [ "$(od -An -tx1 -N8 "$file" | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "$file is not a PNG"; exit 1; }
  [ "$(png_size "$file")" = "$want" ] || { echo "$file is $(png_size "$file"), wanted $want"; exit 1; }
  # A blank picture compresses to almost nothing; a town with its interface does not.
  [ "$(stat -c %s "$file")" -gt 20000 ] || { echo "$file looks blank"; exit 1; }
}

answers=$("$bin" automate --profile "$work/auto" <<EOF_IN
{"cmd":"screen","width":540,"height":960}
{"cmd":"advance","seconds":0.5}
{"cmd":"screenshot","path":"$work/menu.png"}
{"cmd":"ui"}
{"cmd":"click","object":"StartButton"}
{"cmd":"advance","seconds":4.6}
{"cmd":"pointer","action":"down","x":270,"y":400}
{"cmd":"advance","seconds":0.1}
{"cmd":"pointer","action":"move","x":340,"y":540}
{"cmd":"advance","seconds":1.5}
{"cmd":"screenshot","path":"$work/match.png"}
{"cmd":"screenshot","path":"$work/no/such/folder/x.png"}
EOF_IN
)
if grep -q 'need the window build' <<<"$answers"; then
  echo "this build has no window: nothing to check"
  exit 0
fi
[ "$(grep -c '"ok":true' <<<"$answers")" -eq 11 ] || { echo "unexpected answers:"; echo "$answers"; exit 1; }
grep -q 'screenshot failed: cannot write' <<<"$answers" || { echo "a bad path was not refused: $answers"; exit 1; }
# The menu's UI listing: the play button where the picture shows it, and nothing out of place.
ui=$(sed -n 4p <<<"$answers")
# Its size in dp, a 160th of an inch with the screen taken as a 420-dpi phone (so 300 px is 114.3).
grep -Eq '\{"dp":\[114.3,36.2\],"id":[0-9]+,"kind":"button","name":"StartButton","rect":\[120.0,117.5,300.0,95.0\],"space":"screen","text":"PLAY"}' <<<"$ui" ||
  { echo "the ui listing has no play button where it is drawn: $ui"; exit 1; }
grep -q '"problems":\[\]' <<<"$ui" || { echo "the menu's layout has faults: $ui"; exit 1; }
check_png "$work/menu.png" "540 960"
check_png "$work/match.png" "540 960"

"$bin" --profile "$work/window" --screenshot "$work/window.png" --after 3 >"$work/window.log" 2>&1 ||
  { cat "$work/window.log"; exit 1; }
check_png "$work/window.png" "540 960"
echo "screenshots ok"
