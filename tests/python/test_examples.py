"""The client's example scripts run whole against the real executable."""
import os
import subprocess
import sys
import unittest

SOURCE = os.environ.get("MUNCHTOWN_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
CLIENT = os.path.join(SOURCE, "scripts", "automation")


class Examples(unittest.TestCase):
    def run_example(self, name):
        done = subprocess.run([sys.executable, os.path.join(CLIENT, name)], capture_output=True,
                              text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return done.stdout

    def test_play_match_prints_the_standings(self):
        out = self.run_example("play_match.py")
        rows = [line for line in out.splitlines() if line.strip()[:1].isdigit()]
        self.assertGreater(len(rows), 1)
        self.assertEqual([int(r.split()[0]) for r in rows], list(range(1, len(rows) + 1)))
        self.assertEqual(sum("(you)" in r for r in rows), 1)

    def test_bottle_bonus_sees_the_speed_applied(self):
        self.assertIn("The speed bottle applied.", self.run_example("bottle_bonus.py"))


if __name__ == "__main__":
    unittest.main()
