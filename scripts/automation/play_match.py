#!/usr/bin/env python3
"""Plays one match with the autoplay bot at the controls and prints the final standings."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from munchtown import Game  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--binary", help="the munchtown executable (default: build/munchtown)")
    parser.add_argument("--profile", help="profile folder (default: a fresh one for this match)")
    args = parser.parse_args()

    with Game(binary=args.binary, seed=args.seed, profile=args.profile) as game:
        game.autoplay(True)  # the bot presses play, steers, and goes through the end screens
        game.wait("Manager", "GameStart", equals=True, timeout=10, require=True)
        # Time up or eaten, the match ends on the screen with the NEXT button.
        end = game.wait_object("ContinueButton", active=True, timeout=200, require=True)
        stats = game.stats()

    print("Match over after %.1f s of play (seed %d)." % (end["time"], stats["seed"]))
    print("Place  Name                 Points  Level")
    for animal in sorted(stats["animals"], key=lambda a: int(a["place"])):
        print("%5d  %-20.20s %6d  %5d%s" % (animal["place"], animal["name"], animal["points"],
                                           animal["level"], "  (you)" if animal["player"] else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
