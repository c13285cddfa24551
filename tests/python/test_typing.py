"""The client and its examples pass mypy --strict (Debian's mypy, installed by scripts/setup)."""
import glob
import os
import shutil
import subprocess
import unittest

SOURCE = os.environ.get("MUNCHTOWN_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
CLIENT = os.path.join(SOURCE, "scripts", "automation")


class Typing(unittest.TestCase):
    def test_the_client_passes_mypy_strict(self):
        mypy = shutil.which("mypy")
        if not mypy:
            if os.environ.get("CI") == "true":
                self.fail("mypy is missing: scripts/setup installs it")
            self.skipTest("mypy is not installed (scripts/setup installs it)")
        files = sorted(glob.glob(os.path.join(CLIENT, "*.py")))
        done = subprocess.run([mypy, "--strict", "--no-incremental", *files], cwd=CLIENT,
                              capture_output=True, text=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
