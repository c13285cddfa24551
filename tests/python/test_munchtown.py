"""The Python client over the real executable: answers, refusals as exceptions, waits, ids and
fingers, and a game that will not start."""
import os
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


class Startup(unittest.TestCase):
    def test_a_game_that_refuses_to_start_raises_its_reason(self):
        with tempfile.TemporaryDirectory() as d:
            town = os.path.join(d, "town.json")
            with open(town, "w") as f:
                f.write("{")
            game = Game(town=town, profile=d)
            with self.assertRaises(AutomationError) as caught:
                game.frames(1)
            self.assertIn("exit code 2", str(caught.exception))
            self.assertIn("town.json", str(caught.exception))
            game.close()


if __name__ == "__main__":
    unittest.main()
