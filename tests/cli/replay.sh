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
echo ok
