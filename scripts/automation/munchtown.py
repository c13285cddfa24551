"""Drives Munch Town from Python through `munchtown automate` (standard library only).

    from munchtown import Game
    with Game(seed=7) as game:
        game.click(object="StartButton")
        game.wait("Manager", "_timeStart", equals=True, timeout=10)

One method per automation command. Each sends one JSON line and returns the game's answer as a
dict (`get` and `prefs_get` return the value itself). Everything that goes wrong raises
AutomationError: a refused command (with the game's own message), a game that ends, will not
start, answers something that is not a JSON object, or gives no answer within `reply_timeout`
seconds. A wait that runs out of game time is an answer with "met" False, unless `require=True`
asks for WaitTimedOut (an AutomationError) instead.
"""

from __future__ import annotations

import json
import os
import selectors
import subprocess
import tempfile
import time
from typing import IO, Any, Dict, List, Optional, Sequence, Union

__all__ = ["Game", "AutomationError", "WaitTimedOut", "default_binary", "Answer"]

Answer = Dict[str, Any]
"""One answer of the game: a JSON object with "ok" true."""

Number = Union[int, float]


class AutomationError(Exception):
    """Anything that went wrong with a session; the message says what (the game's own words for
    a refused command). `command` is the line sent, when there was one."""

    def __init__(self, message: str, command: Optional[str] = None) -> None:
        super().__init__(message)
        self.command = command


class WaitTimedOut(AutomationError):
    """A wait with require=True ran out of time; `answer` holds the game's last answer."""

    def __init__(self, answer: Answer, command: Optional[str] = None) -> None:
        at = answer.get("time")
        super().__init__("the wait ran out of time at %s s, frame %s (last value %s)"
                         % ("%.6g" % at if isinstance(at, (int, float)) else at, answer.get("frame"),
                            json.dumps(answer.get("value"))), command)
        self.answer = answer


def default_binary() -> str:
    """$MUNCHTOWN_BINARY, else build/munchtown in the checkout this file belongs to."""
    if os.environ.get("MUNCHTOWN_BINARY"):
        return os.environ["MUNCHTOWN_BINARY"]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    return os.path.join(root, "build", "munchtown")


class _Absent:
    """Marks `equals` as not given (None waits for null)."""


_ABSENT = _Absent()

# The longest answer line taken (a `ui` answer of a busy screen is well under a megabyte).
_MAX_LINE = 64 * 1024 * 1024


class Game:
    """One automation session: the game runs headless in a child process until close().

    Without `profile` the game plays a fresh profile of its own, gone when the session ends.
    `reply_timeout` is how many real seconds any one answer may take before the session is
    given up (the game is stopped and AutomationError raised); None waits for ever."""

    def __init__(self, binary: Optional[str] = None, seed: Optional[int] = None,
                 profile: Optional[str] = None, town: Optional[str] = None,
                 frame_time: Optional[float] = None, scene: Optional[int] = None,
                 reply_timeout: Optional[float] = 120.0) -> None:
        args = [binary or default_binary(), "automate"]
        for flag, value in (("--seed", seed), ("--profile", profile), ("--town", town),
                            ("--frame-time", frame_time), ("--scene", scene)):
            if value is not None:
                args += [flag, str(value)]
        self.reply_timeout = reply_timeout
        self._errors: IO[str] = tempfile.TemporaryFile(mode="w+", encoding="utf-8", errors="replace")
        self._pending = b""
        try:
            self._process: subprocess.Popen[bytes] = subprocess.Popen(
                args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._errors)
        except OSError as e:
            self._errors.close()
            raise AutomationError("cannot start %s: %s" % (args[0], e.strerror or e)) from None

    # ---- the session ----

    def send(self, cmd: str, **fields: Any) -> Answer:
        """Sends one command (fields given as None are left out) and returns its answer."""
        command: Dict[str, Any] = {"cmd": cmd}
        command.update({k: v for k, v in fields.items() if v is not None})
        try:
            line = json.dumps(command, allow_nan=False)
        except (TypeError, ValueError) as e:
            raise AutomationError("cannot send %r: %s" % (command, e)) from None
        if self._process.poll() is not None:
            raise AutomationError("the game has ended (exit code %s)%s" % (self._process.returncode, self._said()), line)
        try:
            assert self._process.stdin is not None
            self._process.stdin.write(line.encode("utf-8") + b"\n")
            self._process.stdin.flush()
        except (BrokenPipeError, OSError):
            pass  # the game is gone: reading its answer says how
        answer = self._parsed(self._reply(line), line)
        if answer.get("ok") is not True:
            raise AutomationError(str(answer.get("error", "refused")), line)
        return answer

    def _reply(self, line: str) -> bytes:
        """The next line the game writes, within the reply timeout."""
        assert self._process.stdout is not None
        out = self._process.stdout
        limit = self.reply_timeout
        deadline = None if limit is None else time.monotonic() + limit
        with selectors.DefaultSelector() as watch:
            watch.register(out, selectors.EVENT_READ)
            while b"\n" not in self._pending:
                left = None if deadline is None else deadline - time.monotonic()
                if limit is not None and left is not None and left <= 0:
                    self._stop()
                    raise AutomationError("the game gave no answer within %g s" % limit, line)
                if not watch.select(left):
                    continue
                chunk = os.read(out.fileno(), 65536)
                if not chunk:
                    self._process.wait()
                    raise AutomationError("the game ended without answering (exit code %s)%s"
                                          % (self._process.returncode, self._said()), line)
                self._pending += chunk
                if len(self._pending) > _MAX_LINE:
                    self._stop()
                    raise AutomationError("the game's answer is longer than %d bytes" % _MAX_LINE, line)
        reply, _, self._pending = self._pending.partition(b"\n")
        return reply

    @staticmethod
    def _parsed(reply: bytes, line: str) -> Answer:
        """The answer as a dict, or AutomationError naming what came instead."""
        try:
            answer = json.loads(reply.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            raise AutomationError("the game answered a line that is not JSON: %r" % reply[:200], line) from None
        if not isinstance(answer, dict):
            raise AutomationError("the game answered %r instead of an object" % reply[:200], line)
        return answer

    @staticmethod
    def _field(answer: Answer, key: str) -> Any:
        """One field of an answer, which the game always gives for that command."""
        if key not in answer:
            raise AutomationError("the game's answer has no %r: %s" % (key, json.dumps(answer)[:200]))
        return answer[key]

    def _said(self) -> str:
        self._errors.seek(0)
        text = self._errors.read().strip()
        return ": " + text.splitlines()[-1] if text else ""

    def _stop(self) -> None:
        """Stops a game that no longer answers."""
        if self._process.poll() is None:
            self._process.kill()
            self._process.wait()

    def close(self) -> None:
        """Ends the session (quit, then waits for the game to exit); safe to call twice."""
        if self._process.poll() is None:
            try:
                self.send("quit")
            except AutomationError:
                pass
        for pipe in (self._process.stdin, self._process.stdout):
            if pipe:
                try:
                    pipe.close()
                except OSError:
                    pass
        try:
            self._process.wait(timeout=self.reply_timeout)
        except subprocess.TimeoutExpired:
            self._stop()
        self._errors.close()

    def __enter__(self) -> "Game":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def hello(self) -> Answer:
        """The game's name and version: {"game", "version"}."""
        return self.send("hello")

    # ---- time ----

    def advance(self, seconds: Number) -> Answer:
        return self.send("advance", seconds=seconds)

    def frames(self, count: int) -> Answer:
        return self.send("frames", count=count)

    def wait(self, behaviour: str, field: str, *, timeout: Number, equals: Any = _ABSENT,
             above: Optional[Number] = None, below: Optional[Number] = None, require: bool = False,
             **selector: Any) -> Answer:
        """Runs frames until the field equals `equals` (None waits for null), or is above and/or
        below numbers, or `timeout` game seconds pass. selector: object=, id= or tag=."""
        fields: Dict[str, Any] = dict(behaviour=behaviour, field=field, timeout=timeout, above=above,
                                      below=below, **selector)
        command = {k: v for k, v in fields.items() if v is not None}
        if not isinstance(equals, _Absent):
            command["equals"] = equals
        return self._waited(command, require)

    def wait_object(self, object: Optional[str] = None, *, id: Optional[int] = None, active: bool = True,
                    timeout: Number, require: bool = False) -> Answer:
        """Runs frames until the object (by name or id) is shown (active=True) or hidden or gone
        (active=False), or `timeout` game seconds pass."""
        command: Dict[str, Any] = {"active": active, "timeout": timeout}
        if object is not None:
            command["object"] = object
        if id is not None:
            command["id"] = id
        return self._waited(command, require)

    def _waited(self, command: Dict[str, Any], require: bool) -> Answer:
        answer = self.send("wait", **command)
        if require and not self._field(answer, "met"):
            raise WaitTimedOut(answer, json.dumps({"cmd": "wait", **command}))
        return answer

    # ---- behaviours and objects ----

    def call(self, behaviour: str, op: str, **selector: Any) -> Answer:
        return self.send("call", behaviour=behaviour, op=op, **selector)

    def get(self, behaviour: str, field: str, **selector: Any) -> Any:
        """The field's value (selector: object=, id= or tag=)."""
        return self._field(self.send("get", behaviour=behaviour, field=field, **selector), "value")

    def set(self, behaviour: str, field: str, value: Any, **selector: Any) -> Answer:
        return self.send("set", behaviour=behaviour, field=field, value=value, **selector)

    def list(self, behaviour: str) -> List[Answer]:
        """Objects carrying the class: [{"name", "id", "tag", "active"}, ...]."""
        objects: List[Answer] = self._field(self.send("list", behaviour=behaviour), "objects")
        return objects

    def find(self, name: Optional[str] = None, *, contains: Optional[str] = None, tag: Optional[str] = None,
             behaviour: Optional[str] = None) -> List[Answer]:
        """Objects by exact name, or by part of it, narrowed by tag and behaviour class."""
        found = self.send("find", name=name, contains=contains, tag=tag, behaviour=behaviour)
        objects: List[Answer] = self._field(found, "objects")
        return objects

    def object(self, name: Optional[str] = None, *, id: Optional[int] = None) -> Answer:
        return self.send("object", name=name, id=id)

    def move(self, name: Optional[str] = None, position: Sequence[Number] = (), *, id: Optional[int] = None,
             rotation: Optional[Sequence[Number]] = None) -> Answer:
        return self.send("move", name=name, id=id, position=list(position),
                         rotation=None if rotation is None else list(rotation))

    # ---- input and the interface ----

    def pointer(self, action: str, x: Number, y: Number, finger: int = 0) -> Answer:
        return self.send("pointer", action=action, x=x, y=y, finger=finger)

    def tap(self, x: Number, y: Number, finger: int = 0) -> Answer:
        """A press and release at one place, as a quick tap."""
        self.pointer("down", x, y, finger)
        return self.pointer("up", x, y, finger)

    def screen(self, width: int, height: int) -> Answer:
        return self.send("screen", width=width, height=height)

    def click(self, object: Optional[str] = None, *, id: Optional[int] = None) -> Answer:
        return self.send("click", object=object, id=id)

    def type(self, object: Optional[str] = None, text: str = "", *, id: Optional[int] = None) -> Answer:
        return self.send("type", object=object, id=id, text=text)

    def ui(self) -> Answer:
        return self.send("ui")

    def screenshot(self, path: Union[str, "os.PathLike[str]"]) -> Answer:
        return self.send("screenshot", path=os.fspath(path))

    # ---- profile, log, sound and the rest ----

    def prefs_get(self, key: str, kind: str = "int") -> Any:
        return self._field(self.send("prefs.get", key=key, kind=kind), "value")

    def prefs_set(self, key: str, value: Union[int, str], kind: Optional[str] = None) -> Answer:
        kind = kind or ("string" if isinstance(value, str) else "int")
        return self.send("prefs.set", key=key, kind=kind, value=value)

    def log(self) -> List[str]:
        lines: List[str] = self._field(self.send("log"), "lines")
        return lines

    def sounds(self) -> List[Answer]:
        """Sounds started since the previous call: [{"clip", "source", "volume", "pan"}, ...]."""
        started: List[Answer] = self._field(self.send("sounds"), "sounds")
        return started

    def stats(self) -> Answer:
        return self.send("stats")

    def load(self, index: int) -> Answer:
        return self.send("load", index=index)

    def autoplay(self, on: bool = True) -> Answer:
        return self.send("autoplay", on=on)

    def quit(self) -> None:
        self.close()
