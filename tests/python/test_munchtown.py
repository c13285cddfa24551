"""The Python client over the real executable: answers, refusals as exceptions, waits, ids and
fingers, sounds, a game that will not start, and games that answer badly or not at all."""
import json
import os
import re
import stat
import sys
import tempfile
import unittest

SOURCE = os.environ.get("MUNCHTOWN_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
CLIENT = os.path.join(SOURCE, "scripts", "automation")
sys.path.insert(0, CLIENT)
from munchtown import AutomationError, Game, WaitTimedOut  # noqa: E402


class Session(unittest.TestCase):
    def setUp(self):
        self.profile = tempfile.TemporaryDirectory()
        self.game = Game(seed=3, profile=self.profile.name)
        self.game.advance(0.5)

    def tearDown(self):
        self.game.close()
        self.profile.cleanup()

    def test_refusals_raise_with_the_games_message_and_the_session_goes_on(self):
        for send, message in (
                (lambda: self.game.get("Nope", "x"), 'unknown behaviour class "Nope"'),
                (lambda: self.game.click(object="Ghost"), 'no object named "Ghost"'),
                (lambda: self.game.send("dance"), 'unknown command "dance"'),
                (lambda: self.game.wait("Manager", "GameStart", equals=True, timeout=-1),
                 '"timeout" must be from 0 to 86400 seconds in one command (split longer waits)')):
            with self.assertRaises(AutomationError) as caught:
                send()
            self.assertEqual(str(caught.exception), message)
        self.assertEqual(self.game.get("Manager", "mmText")["text"], "02")

    def test_waits_answer_met_or_time_out(self):
        game = self.game
        game.click(object="StartButton")
        start = game.frames(0)
        met = game.wait("Manager", "_timeStart", equals=True, timeout=10)
        self.assertTrue(met["met"])
        self.assertIs(met["value"], True)
        self.assertGreater(met["frame"], start["frame"])
        # Already true: answered at once, on the same frame.
        again = game.wait("Manager", "_timeStart", equals=True, timeout=10)
        self.assertEqual((again["met"], again["frame"]), (True, met["frame"]))

        late = game.wait("Manager", "_t", below=-1, timeout=0.5)
        self.assertFalse(late["met"])
        self.assertAlmostEqual(late["time"] - met["time"], 0.5, places=6)
        with self.assertRaises(WaitTimedOut) as caught:
            game.wait_object("NoSuchThing", active=True, timeout=0.25, require=True)
        self.assertFalse(caught.exception.answer["met"])
        self.assertIsNone(caught.exception.answer["value"])

    def test_ids_find_and_fingers(self):
        game = self.game
        found = game.find(name="StartButton")
        self.assertEqual(len(found), 1)
        start = found[0]
        self.assertEqual(game.object(id=start["id"])["name"], "StartButton")
        self.assertEqual(game.find(contains="StartBut")[0], start)  # its caption comes after it
        game.click(id=start["id"])
        self.assertTrue(game.get("Manager", "GameStart"))
        self.assertIn(start["id"], [o["id"] for o in game.find(contains="Start")])

        game.wait("Manager", "_timeStart", equals=True, timeout=10, require=True)
        self.assertTrue(game.pointer("down", 540, 1200)["primary"])
        self.assertFalse(game.pointer("down", 100, 100, finger=1)["primary"])
        game.pointer("move", 540, 1500)
        game.advance(0.1)
        steer = game.get("InputManager", "lp", tag="Player")
        self.assertEqual(steer[:2], [540, 1500])
        game.pointer("move", 100, 200, finger=1)
        game.advance(0.1)
        self.assertEqual(game.get("InputManager", "lp", tag="Player")[:2], [540, 1500])


    def test_sounds_lists_what_started_since_the_last_ask(self):
        game = self.game
        game.sounds()
        game.click(object="StartButton")
        game.wait("Manager", "_timeStart", equals=True, timeout=10, require=True)
        started = game.sounds()
        self.assertTrue(started, "a match starts with its countdown cues")
        for sound in started:
            self.assertEqual(set(sound), {"clip", "source", "volume", "pan"})
        self.assertEqual(game.sounds(), [])

    def test_hello_names_the_game_and_the_version_cmake_declares(self):
        with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
            version = re.search(r"project\(munchtown VERSION ([0-9.]+)", f.read()).group(1)
        self.assertEqual(self.game.hello(), {"ok": True, "game": "Munch Town", "version": version})


class Startup(unittest.TestCase):
    def test_without_a_profile_every_session_starts_fresh(self):
        with Game(seed=3) as game:
            game.prefs_set("Coins", 98765)
        with Game(seed=3) as game:
            self.assertNotEqual(game.prefs_get("Coins"), 98765)

    def test_a_missing_binary_is_the_clients_own_error(self):
        with self.assertRaises(AutomationError) as caught:
            Game(binary="/nonexistent/munchtown")
        self.assertIn("cannot start /nonexistent/munchtown", str(caught.exception))

    def test_a_game_that_refuses_to_start_raises_its_reason(self):
        with tempfile.TemporaryDirectory() as d:
            town = os.path.join(d, "town.json")
            with open(town, "w") as f:
                f.write("{")
            # Whether the game is already gone when the first command is sent or goes while it
            # is answered, the error gives its exit code and its reason.
            for gone_first in (False, True):
                with self.subTest(gone_first=gone_first):
                    game = Game(town=town, profile=d)
                    if gone_first:
                        game._process.wait()
                    with self.assertRaises(AutomationError) as caught:
                        game.frames(1)
                    self.assertIn("exit code 2", str(caught.exception))
                    self.assertIn("town.json", str(caught.exception))
                    game.close()


class Coverage(unittest.TestCase):
    def test_every_command_the_readme_lists_has_its_method(self):
        with open(os.path.join(SOURCE, "README.md")) as f:
            readme = f.read()
        table = readme[readme.index("| Command | Answer |"):readme.index("`ui` lists every shown UI element")]
        commands = set(re.findall(r'\{"cmd":"([a-z.]+)"', table))
        self.assertGreater(len(commands), 20)
        missing = sorted(c for c in commands if not callable(getattr(Game, c.replace(".", "_"), None)))
        self.assertEqual(missing, [], "commands of the README without a method in the client")


class BadGames(unittest.TestCase):
    """Stand-in games that answer what no game should: every one is an AutomationError."""

    def fake_game(self, folder, script):
        path = os.path.join(folder, "game")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + script + "\n")
        os.chmod(path, stat.S_IRWXU)
        return path

    def test_bad_answers_and_silence_raise_the_clients_own_error(self):
        # Only the game that never answers waits out its short reply timeout; the others answer
        # (or exit) at once, and are given all the time a loaded machine may take to start them.
        cases = [
            ("a line that is not JSON", "read l; echo oops; cat >/dev/null", "not JSON: b'oops'", 120),
            ("bytes that are not UTF-8", r"read l; printf '\377\376\n'; cat >/dev/null", "not JSON", 120),
            ("JSON that is not an object", "read l; echo '[1, 2]'; cat >/dev/null", "instead of an object", 120),
            ("an object with no ok", "read l; echo '{\"time\": 1}'; cat >/dev/null", "refused", 120),
            ("an answer never given", "cat >/dev/null", "no answer within 0.2 s", 0.2),
            ("a game that exits", "read l; echo gone >&2; exit 3", "exit code 3): gone", 120),
        ]
        for what, script, message, timeout in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as d:
                game = Game(binary=self.fake_game(d, script), reply_timeout=timeout)
                try:
                    with self.assertRaises(AutomationError) as caught:
                        game.frames(1)
                    self.assertIn(message, str(caught.exception))
                    self.assertEqual(json.loads(caught.exception.command), {"cmd": "frames", "count": 1})
                finally:
                    game.reply_timeout = 0.2  # a stand-in that never answers quit is stopped soon
                    game.close()


if __name__ == "__main__":
    unittest.main()
