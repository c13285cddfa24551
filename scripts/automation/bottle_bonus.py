#!/usr/bin/env python3
"""Arms a speed bottle in the menu, starts a match and checks that the player runs faster."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from munchtown import Game  # noqa: E402

BOOSTED_SPEED = 5  # what an armed speed bottle gives the player's animal for one match


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--binary", help="the munchtown executable (default: build/munchtown)")
    parser.add_argument("--profile", help="profile folder (default: a fresh one for this match)")
    args = parser.parse_args()

    with Game(binary=args.binary, seed=args.seed, profile=args.profile) as game:
        game.advance(0.5)  # the menu sets itself up on its first frame
        before = int(game.get("PowerupManager", "_speedBottlestext")["text"])
        player = game.find(tag="Player", behaviour="xpAnimal")[0]
        plain = game.get("xpAnimal", "_speed", id=player["id"])

        game.click(object="SpeedUseButton")
        armed = game.get("PowerupManager", "_speedBoost")
        after = int(game.get("PowerupManager", "_speedBottlestext")["text"])
        print("Speed bottles: %d, armed: %s, left: %d" % (before, armed, after))

        game.click(object="StartButton")
        game.wait("Manager", "GameStart", equals=True, timeout=2, require=True)
        speed = game.get("xpAnimal", "_speed", id=player["id"])
        print("Player %s (id %d): speed %g without the bottle, %g in the match"
              % (player["name"], player["id"], plain, speed))

    if not armed or after != before - 1 or speed != BOOSTED_SPEED:
        print("The speed bottle did not apply.")
        return 1
    print("The speed bottle applied.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
