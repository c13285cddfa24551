#!/usr/bin/env bash
# A seed given to the sub-command wins over one before it, whatever its value (1 included):
# the same seed places the player's animal on the same spawn point.
set -euo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

spawn() {
  printf '%s\n' '{"cmd":"advance","seconds":0.1}' '{"cmd":"object","name":"Player"}' |
    "$bin" "$@" --profile "$work/profile" | tail -n 1
}
one=$(spawn automate --seed 1)
five=$(spawn automate --seed 5)
[ "$one" != "$five" ] || { echo "seeds 1 and 5 place the player alike; pick two seeds that differ"; exit 1; }
for args in "--seed 5 automate --seed 1:$one" "--seed 1 automate --seed 5:$five" "--seed 5 automate:$five"; do
  # shellcheck disable=SC2086
  got=$(spawn ${args%%:*})
  [ "$got" = "${args#*:}" ] || { echo "munchtown ${args%%:*}: got $got"; exit 1; }
done
# The window's options may stand after `play` as well as before it: a bad value there is
# answered by the option itself, not as an unknown argument.
if "$bin" play --after -1 >/dev/null 2>"$work/err"; then echo "play --after -1 was accepted"; exit 1; fi
grep -q -- "--after" "$work/err" || { echo "play --after -1: $(cat "$work/err")"; exit 1; }
