"""Drives Munch Town from Python through `munchtown automate` (standard library only).

    from munchtown import Game
    with Game(seed=7, profile="/tmp/mt") as game:
        game.click(object="StartButton")
        game.wait("Manager", "_timeStart", equals=True, timeout=10)

One method per automation command. Each sends one JSON line and returns the game's answer as a
dict (`get` and `prefs_get` return the value itself). A refused command raises AutomationError
with the game's own message; a wait that runs out of time is an answer with "met" False, unless
`require=True` asks for WaitTimedOut instead.
"""

import json
import os
import subprocess
import tempfile

__all__ = ["Game", "AutomationError", "WaitTimedOut", "default_binary"]


class AutomationError(Exception):
    """The game refused a command (or the session ended); the message is the game's own."""

    def __init__(self, message, command=None):
        super().__init__(message)
        self.command = command


class WaitTimedOut(AutomationError):
    """A wait with require=True ran out of time; `answer` holds the game's last answer."""

    def __init__(self, answer, command=None):
        super().__init__("the wait ran out of time at %.6g s, frame %d (last value %s)"
                         % (answer["time"], answer["frame"], json.dumps(answer["value"])), command)
        self.answer = answer


def default_binary():
    """$MUNCHTOWN_BINARY, else build/munchtown in the checkout this file belongs to."""
    if os.environ.get("MUNCHTOWN_BINARY"):
        return os.environ["MUNCHTOWN_BINARY"]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    return os.path.join(root, "build", "munchtown")


_ABSENT = object()


class Game:
    """One automation session: the game runs headless in a child process until close()."""

    def __init__(self, binary=None, seed=None, profile=None, town=None, frame_time=None, scene=None):
        args = [binary or default_binary(), "automate"]
        for flag, value in (("--seed", seed), ("--profile", profile), ("--town", town),
                            ("--frame-time", frame_time), ("--scene", scene)):
            if value is not None:
                args += [flag, str(value)]
        self._errors = tempfile.TemporaryFile(mode="w+", encoding="utf-8")
        self._process = subprocess.Popen(
            args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._errors,
            text=True, encoding="utf-8", bufsize=1)

    # ---- the session ----

    def send(self, cmd, **fields):
        """Sends one command (fields given as None are left out) and returns its answer."""
        command = {"cmd": cmd}
        command.update({k: v for k, v in fields.items() if v is not None})
        line = json.dumps(command)
        if self._process.poll() is not None:
            raise AutomationError("the game has ended" + self._said(), line)
        try:
            self._process.stdin.write(line + "\n")
            self._process.stdin.flush()
            reply = self._process.stdout.readline()
        except (BrokenPipeError, OSError):
            reply = ""
        if not reply:
            self._process.wait()
            raise AutomationError("the game ended without answering (exit code %s)%s"
                                  % (self._process.returncode, self._said()), line)
        answer = json.loads(reply)
        if not answer.get("ok"):
            raise AutomationError(answer.get("error", "refused"), line)
        return answer

    def _said(self):
        self._errors.seek(0)
        text = self._errors.read().strip()
        return ": " + text.splitlines()[-1] if text else ""

    def close(self):
        """Ends the session (quit, then waits for the game to exit); safe to call twice."""
        if self._process.poll() is None:
            try:
                self.send("quit")
            except AutomationError:
                pass
            self._process.stdin.close()
            self._process.wait()
        self._process.stdout.close()
        self._errors.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- time ----

    def advance(self, seconds):
        return self.send("advance", seconds=seconds)

    def frames(self, count):
        return self.send("frames", count=count)

    def wait(self, behaviour, field, *, timeout, equals=_ABSENT, above=None, below=None,
             require=False, **selector):
        """Runs frames until the field equals `equals` (None waits for null), or is above and/or
        below numbers, or `timeout` game seconds pass. selector: object=, id= or tag=."""
        fields = dict(behaviour=behaviour, field=field, timeout=timeout, above=above, below=below,
                      **selector)
        command = {"cmd": "wait", **{k: v for k, v in fields.items() if v is not None}}
        if equals is not _ABSENT:
            command["equals"] = equals
        return self._waited(command, require)

    def wait_object(self, object=None, *, id=None, active=True, timeout, require=False):
        """Runs frames until the object (by name or id) is shown (active=True) or hidden or gone
        (active=False), or `timeout` game seconds pass."""
        command = {"cmd": "wait", "active": active, "timeout": timeout}
        if object is not None:
            command["object"] = object
        if id is not None:
            command["id"] = id
        return self._waited(command, require)

    def _waited(self, command, require):
        cmd = command.pop("cmd")
        answer = self.send(cmd, **command)
        if require and not answer["met"]:
            raise WaitTimedOut(answer, json.dumps({"cmd": cmd, **command}))
        return answer

    # ---- behaviours and objects ----

    def call(self, behaviour, op, **selector):
        return self.send("call", behaviour=behaviour, op=op, **selector)

    def get(self, behaviour, field, **selector):
        """The field's value (selector: object=, id= or tag=)."""
        return self.send("get", behaviour=behaviour, field=field, **selector)["value"]

    def set(self, behaviour, field, value, **selector):
        return self.send("set", behaviour=behaviour, field=field, value=value, **selector)

    def list(self, behaviour):
        """Objects carrying the class: [{"name", "id", "tag", "active"}, ...]."""
        return self.send("list", behaviour=behaviour)["objects"]

    def find(self, name=None, *, contains=None, tag=None, behaviour=None):
        """Objects by exact name, or by part of it, narrowed by tag and behaviour class."""
        return self.send("find", name=name, contains=contains, tag=tag, behaviour=behaviour)["objects"]

    def object(self, name=None, *, id=None):
        return self.send("object", name=name, id=id)

    def move(self, name=None, position=None, *, id=None, rotation=None):
        return self.send("move", name=name, id=id, position=list(position), rotation=rotation)

    # ---- input and the interface ----

    def pointer(self, action, x, y, finger=0):
        return self.send("pointer", action=action, x=x, y=y, finger=finger)

    def tap(self, x, y, finger=0):
        """A press and release at one place, as a quick tap."""
        self.pointer("down", x, y, finger)
        return self.pointer("up", x, y, finger)

    def screen(self, width, height):
        return self.send("screen", width=width, height=height)

    def click(self, object=None, *, id=None):
        return self.send("click", object=object, id=id)

    def type(self, object=None, text="", *, id=None):
        return self.send("type", object=object, id=id, text=text)

    def ui(self):
        return self.send("ui")

    def screenshot(self, path):
        return self.send("screenshot", path=str(path))

    # ---- profile, log and the rest ----

    def prefs_get(self, key, kind="int"):
        return self.send("prefs.get", key=key, kind=kind)["value"]

    def prefs_set(self, key, value, kind=None):
        kind = kind or ("string" if isinstance(value, str) else "int")
        return self.send("prefs.set", key=key, kind=kind, value=value)

    def log(self):
        return self.send("log")["lines"]

    def stats(self):
        return self.send("stats")

    def load(self, index):
        return self.send("load", index=index)

    def autoplay(self, on=True):
        return self.send("autoplay", on=on)

    def quit(self):
        self.close()
