#!/usr/bin/env bash
# `cmake --install` into a temporary prefix gives a game that runs from there: the binary, the
# town file, the launcher entry and the icons in the usual places.
set -euo pipefail
binary=$1
build=$(dirname "$binary")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/munchtown share/munchtown/town.json share/applications/munchtown.desktop \
         share/icons/hicolor/256x256/apps/munchtown.png share/icons/hicolor/512x512/apps/munchtown.png; do
  [ -f "$prefix/$f" ] || { echo "install: $f is missing"; exit 1; }
done
grep -q '^Exec=munchtown play$' "$prefix/share/applications/munchtown.desktop"
version=$("$prefix/bin/munchtown" --version)
echo "$version" | grep -Eq '^Munch Town [0-9]+\.[0-9]+\.[0-9]+' || { echo "install: --version said '$version'"; exit 1; }
# A whole headless match from the installed binary, with the installed town file.
out=$("$prefix/bin/munchtown" play --headless --autoplay --seed 3 --profile "$prefix/profile" \
      --town "$prefix/share/munchtown/town.json")
# From a here-string: with pipefail, a grep -q that stops at the first match could fail an echo
# still writing the standings into the pipe.
grep -q 'You' <<<"$out" || { echo "install: no standings from the installed binary: $out"; exit 1; }
echo "install: ok ($version)"
