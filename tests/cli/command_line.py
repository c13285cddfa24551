"""The command line through the real executable: refusals in one line, "-" for standard output,
--version, the README's copy of --help, and the profile each mode plays by default.

command_line.py BINARY SOURCE
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

BINARY, SOURCE = sys.argv[1], sys.argv[2]
WORK = tempfile.TemporaryDirectory()
HOME = os.path.join(WORK.name, "home")
# The player's own folders are a scratch home, so a run that wrongly touched them shows.
ENV = dict(os.environ, HOME=HOME, XDG_DATA_HOME=os.path.join(HOME, "data"),
           XDG_CACHE_HOME=os.path.join(HOME, "cache"), SDL_AUDIODRIVER="dummy")


def run(*args, env=None, stdin=""):
    return subprocess.run([BINARY, *args], capture_output=True, text=True, input=stdin,
                          env=env or ENV, timeout=120)


def short_town(seconds):
    path = os.path.join(WORK.name, "short-%g.json" % seconds)
    with open(os.path.join(SOURCE, "assets", "town.json")) as f:
        town = json.load(f)
    town["matchTime"] = seconds
    with open(path, "w") as f:
        json.dump(town, f)
    return path


def help_text():
    return run("--help").stdout


def option_modes():
    """{option: (value name or "", [modes])} as --help lists them; no brackets: every mode."""
    options = {}
    last = None
    for line in help_text().splitlines():
        head = re.match(r"  (--[a-z-]+)(?: ([A-Z]+))?\s", line + " ")
        if head:
            last = head.group(1)
            options[last] = (head.group(2) or "", None)
        elif last and line.strip().startswith("["):
            modes = re.split(r", | and ", line.strip()[1:-1])
            options[last] = (options[last][0], modes)
    return options


class Refusals(unittest.TestCase):
    def assertRefused(self, args, message):
        done = run(*args)
        self.assertEqual(done.returncode, 2, (args, done.stdout, done.stderr))
        self.assertEqual(done.stderr.count("\n"), 1, (args, done.stderr))
        self.assertIn(message, done.stderr, args)
        self.assertEqual(done.stdout, "", args)

    def test_values_out_of_range_are_refused_in_one_readable_line(self):
        cases = [
            (["--seed", "-1"], '--seed must be a whole number from 0 to 18446744073709551615, not "-1"'),
            (["--seed", "18446744073709551616"], "--seed must be at most 18446744073709551615"),
            (["--seed", "7x"], "--seed must be a whole number"),
            (["--seed", ""], "--seed must be a whole number"),
            (["automate", "--frame-time", "nan"], '--frame-time must be a number of seconds, not "nan"'),
            (["automate", "--frame-time", "inf"], "--frame-time must be a number of seconds"),
            (["automate", "--frame-time", "0"], "--frame-time must be above 0"),
            (["automate", "--frame-time", "2"], "--frame-time must be at most 1"),
            (["--screenshot", "x.png", "--after", "nan"], "--after must be a number of seconds"),
            (["--screenshot", "x.png", "--after", "-1"], "--after must be at least 0"),
            (["simulate", "--matches", "0"], "--matches must be at least 1"),
            (["simulate", "--matches", "-3"], "--matches must be at least 1"),
            (["simulate", "--matches", "2147483647"], "--matches must be at most 100000"),
            (["simulate", "--matches", "1e309"], "--matches must be a whole number"),
            (["simulate", "--matches", "2", "--jobs", "0"], "--jobs must be at least 1"),
            (["--msaa", "3"], "--msaa must be 0 (off), 2, 4, 8 or 16"),
            (["automate", "--scene", "x"], "--scene must be a whole number"),
            (["play", "--headless", "--bot", "sleepy"], '--bot: no bot named "sleepy"'),
            (["play", "--headless", "--record", "-", "--stats", "-"],
             "--record and --stats all ask for - (standard output), which carries one file at most"),
            (["--screenshot", "-"], "--screenshot needs a file name"),
            (["automate", "--profile", ""], "--profile needs a file name"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertRefused(args, message)

    def test_options_that_do_nothing_in_the_mode_are_refused(self):
        cases = [
            (["replay", "r.rec", "--seed", "3"], "--seed does nothing in replay"),
            (["simulate", "--matches", "2", "--profile", "p"], "--profile does nothing in simulate"),
            (["--stats", "s.json"], "--stats does nothing in play;"),
            (["play", "--replay", "r.rec", "--autoplay"], "--autoplay does nothing in play --replay"),
            (["automate", "--headless"], "--headless does nothing in automate"),
            (["--after", "3"], "--after works only with --screenshot"),
            (["play", "--bot", "idle"], "--bot works only with --autoplay"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertRefused(args, message)

    def test_every_option_is_refused_outside_the_modes_help_gives_it(self):
        recording = os.path.join(WORK.name, "none.rec")
        base = {
            "play": [], "play --headless": ["play", "--headless"],
            "play --replay": ["play", "--replay", recording],
            "play --headless --replay": ["play", "--headless", "--replay", recording],
            "replay": ["replay", recording], "simulate": ["simulate", "--matches", "1"],
            "automate": ["automate"],
        }
        values = {"N": "2", "S": "1", "DIR": WORK.name, "FILE": recording, "NAME": "idle", "INDEX": "1",
                  "LIMITS": "wins-max=0.8", "ADDRESS": "tcp://127.0.0.1:8786"}
        options = option_modes()
        self.assertGreater(len(options), 15)
        for option, (value, modes) in options.items():
            for mode, words in base.items():
                picksMode = option in ("--headless", "--replay") and mode.startswith("play")
                if modes is None or mode in modes or picksMode:
                    continue  # the option works here, or it picks the mode itself
                with self.subTest(option=option, mode=mode):
                    self.assertRefused(words + [option] + ([values[value]] if value else []),
                                       "%s does nothing in %s;" % (option, mode))

    def test_words_the_command_line_does_not_know(self):
        for args, message in [
                (["--fps"], "unknown option --fps (munchtown --help lists every option)"),
                (["dance"], 'unexpected argument "dance"'),
                (["replay", "a.rec", "b.rec"], 'unexpected argument "b.rec"'),
                (["simulate"], "simulate needs --matches N"),
                (["replay"], "replay needs the recording to play"),
                (["automate", "--seed", "1", "--seed", "2"], "--seed is given twice"),
                (["automate", "--seed"], "--seed needs a value (N)"),
                (["--fullscreen=yes"], "--fullscreen takes no value"),
        ]:
            with self.subTest(args=args):
                self.assertRefused(args, message)


class Answers(unittest.TestCase):
    def test_version_is_the_one_cmake_declares_and_help_shows_it(self):
        with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
            declared = re.search(r"project\(munchtown VERSION ([0-9.]+)", f.read()).group(1)
        done = run("--version")
        self.assertEqual((done.returncode, done.stdout), (0, "Munch Town %s\n" % declared))
        self.assertTrue(help_text().startswith("Munch Town %s:" % declared))
        hello = run("automate", stdin='{"cmd":"hello"}\n').stdout
        self.assertEqual(json.loads(hello)["version"], declared)

    def test_the_readme_shows_help_as_it_is(self):
        with open(os.path.join(SOURCE, "README.md")) as f:
            readme = f.read()
        copy = re.search(r"\n```\n(Munch Town [^\n]*\n.*?)```\n", readme, re.S)
        self.assertIsNotNone(copy, "the README has no copy of munchtown --help")
        # Line by line, after the first line, which names the version.
        self.maxDiff = None
        self.assertEqual(copy.group(1).splitlines()[1:], help_text().splitlines()[1:],
                         "the README's command-line section differs from munchtown --help: copy it over")

    def test_a_dash_puts_the_statistics_or_the_recording_alone_on_standard_output(self):
        done = run("play", "--headless", "--seed", "4", "--town", short_town(5), "--stats", "-")
        self.assertEqual(done.returncode, 0, done.stderr)
        stats = json.loads(done.stdout)
        self.assertEqual(stats["seed"], 4)
        self.assertIn("Place  Name", done.stderr)

        recorded = run("play", "--headless", "--seed", "4", "--town", short_town(5), "--record", "-")
        self.assertEqual(recorded.returncode, 0, recorded.stderr)
        self.assertTrue(recorded.stdout.startswith("munchtown-replay 2\n"), recorded.stdout[:80])
        path = os.path.join(WORK.name, "from-stdout.rec")
        with open(path, "w") as f:
            f.write(recorded.stdout)
        replayed = run("replay", path, "--town", short_town(5))
        self.assertEqual(replayed.returncode, 0, replayed.stdout + replayed.stderr)


class Window(unittest.TestCase):
    def test_smoothing_the_driver_cannot_give_says_what_it_granted(self):
        picture = os.path.join(WORK.name, "smooth.png")
        done = run("--screenshot", picture, "--msaa", "16", env=dict(ENV, SDL_VIDEODRIVER="offscreen"))
        self.assertEqual(done.returncode, 0, done.stderr)
        got = re.search(r"(\d+)x multisampling\n", done.stderr)
        self.assertIsNotNone(got, done.stderr)
        granted = [line for line in done.stderr.splitlines() if "was asked for" in line]
        if got.group(1) == "16":
            self.assertEqual(granted, [])
        else:
            self.assertEqual(granted, ["munchtown: --msaa 16 was asked for; the driver granted %sx multisampling"
                                       % got.group(1)])


class Defaults(unittest.TestCase):
    def test_headless_runs_of_one_seed_without_a_profile_print_the_same_table(self):
        town = short_town(20)
        first = run("play", "--headless", "--autoplay", "--seed", "7", "--town", town)
        second = run("play", "--headless", "--autoplay", "--seed", "7", "--town", town)
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn("Place  Name", first.stdout)
        self.assertEqual(first.stdout, second.stdout)
        self.assertFalse(os.path.exists(os.path.join(HOME, "data", "munchtown")),
                         "headless play wrote into the player's own profile")

    def test_automation_without_a_profile_starts_fresh_every_session(self):
        session = '{"cmd":"prefs.set","key":"Coins","kind":"int","value":4321}\n{"cmd":"quit"}\n'
        self.assertEqual(run("automate", stdin=session).returncode, 0)
        asked = run("automate", stdin='{"cmd":"prefs.get","key":"Coins","kind":"int"}\n')
        self.assertNotEqual(json.loads(asked.stdout)["value"], 4321)
        self.assertFalse(os.path.exists(os.path.join(HOME, "data", "munchtown")))

    def test_with_no_display_the_window_says_so_and_plays_nothing(self):
        env = {k: v for k, v in ENV.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        done = run(env=env)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
        self.assertIn("no display", done.stderr)
        self.assertEqual(done.stdout, "")
        self.assertFalse(os.path.exists(os.path.join(HOME, "data", "munchtown")))

    def test_log_lines_are_printed_only_when_asked(self):
        town = short_town(5)
        quiet = run("play", "--headless", "--seed", "2", "--town", town)
        loud = run("play", "--headless", "--seed", "2", "--town", town, "--verbose")
        self.assertNotIn("Spawning", quiet.stderr)
        self.assertIn("Spawning", loud.stderr)
        self.assertEqual(quiet.stdout, loud.stdout)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
