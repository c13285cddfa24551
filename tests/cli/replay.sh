#!/usr/bin/env bash
# A headless match recorded by the real executable replays to the same standings; a recording
# of another town, or a broken one, is refused with one line and exit code 2.
set -euo pipefail
bin=$1
src=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

python3 "$src/tests/cli/short_town.py" "$src/assets/town.json" "$dir/short.json" 8

"$bin" play --headless --autoplay --seed 4 --town "$dir/short.json" --profile "$dir/p" \
  --record "$dir/match.replay" >"$dir/played.txt"
"$bin" replay "$dir/match.replay" --town "$dir/short.json" >"$dir/replayed.txt"
diff <(grep -A99 '^Place' "$dir/played.txt") <(grep -A99 '^Place' "$dir/replayed.txt")

refused() {  # expected exit code 2 and exactly one line on stderr
  set +e
  "$@" >/dev/null 2>"$dir/err.txt"
  local code=$?
  set -e
  if [[ $code -ne 2 || $(wc -l <"$dir/err.txt") -ne 1 ]]; then
    echo "expected exit 2 and one line from: $*"; echo "got $code:"; cat "$dir/err.txt"; exit 1
  fi
}
refused "$bin" replay "$dir/match.replay"
grep -q "recorded on the town with digest" "$dir/err.txt"
printf 'munchtown-replay 1\nseed 1\nbogus\n' >"$dir/broken.replay"
refused "$bin" replay "$dir/broken.replay"
grep -q "broken.replay:3:" "$dir/err.txt"
refused "$bin" replay "$dir/missing.replay"

# Recordings out of bounds or cut short are broken files, each refused in one line; the game
# never runs for ever, never takes the memory of a huge file, never calls a cut recording alike.
rec="$dir/match.replay"
town=(--town "$dir/short.json")
truncate -s 40M "$dir/huge.replay"
# (file made from the recording, what the line must say)
while IFS='|' read -r make says; do
  eval "$make" >"$dir/case.replay"
  refused "$bin" replay "$dir/case.replay" "${town[@]}"
  grep -q -- "$says" "$dir/err.txt" || { echo "$make: said $(cat "$dir/err.txt")"; exit 1; }
done <<'ROWS'
sed 's/^end \([0-9]*\)/end 18446744073709551615/' "$rec"|end frame 18446744073709551615 is past the most
sed 's/^end \([0-9]*\)/end 10000000000/' "$rec"|end frame 10000000000 is past the most
sed 's/^screen 1080 1920/screen 2147483647 2147483647/' "$rec"|screen needs a width and a height from 1 to 16384
sed '0,/^[0-9]* move .*/s//400 screen 1e30 1e30/' "$rec"|screen needs a width and a height from 1 to 16384
sed '/^standing/d' "$rec"|cut short: the end line announces
sed '/^standing 3 /,$d' "$rec"|cut short: the end line announces
sed 's/^scene 1/scene 2/' "$rec"|recorded from scene 2, which this game does not have
sed '/^end /,$d' "$rec"|cut at frame
ROWS
refused "$bin" replay /dev/zero
grep -q "larger than 32 MB" "$dir/err.txt"
refused "$bin" replay "$dir/huge.replay"
grep -q "larger than 32 MB" "$dir/err.txt"
echo ok
