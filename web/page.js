// The page around the game: starts it once this tab holds the profile, keeps the profile in
// IndexedDB, and offers the automation protocol to scripts as munchtown.automate(line).
"use strict";

const notice = document.getElementById("notice");
const canvas = document.getElementById("canvas");
const query = new URLSearchParams(location.search);

/// What the page has measured, for tests and the curious (milliseconds since navigation).
const munchtown = {
  ready: false,
  readyMs: null,
  errors: [],
  /// Copies of the profile finished in IndexedDB.
  stored: 0,
  /// The game's own work in each animation frame (its frame and the drawing it asks for), ms.
  frames: {count: 0, totalMs: 0, worstMs: 0},
  /// How the game renders now, chosen from the frame rate: the share of the device pixels drawn
  /// each way, the samples a pixel (0: none), and the frames a second it last measured.
  render: {scale: 1, samples: 0, fps: 0},
  /// Sound buffers asked for, and those that did not play in time (filled late, or never asked
  /// for while the page was busy).
  audio: {buffers: 0, underruns: 0},
  /// One automation command (a JSON line) in, its JSON answer out.
  automate(line) {
    if (!this.ready) return JSON.stringify({ok: false, error: "the game has not started yet"});
    return Module.ccall("munchtown_automate", "string", ["string"], [String(line)]);
  },
};
window.munchtown = munchtown;

function say(text) {
  notice.textContent = text;
  notice.hidden = !text;
}

/// The page's address as the game's arguments (see app/web.cpp).
function gameArguments() {
  const args = [];
  if (query.has("seed")) args.push("--seed", query.get("seed"));
  if (query.has("bot")) args.push("--bot", query.get("bot") || "greedy");
  if (query.has("automate")) args.push("--automate");
  if (query.has("fps")) args.push("--show-fps");
  if (query.has("villagers")) args.push("--villagers", query.get("villagers"));
  return args;
}

// The profile's folder is copied to IndexedDB after every save; one copy at a time, and one
// more after it when the game saved meanwhile.
let storing = false, storeAgain = false;
function storeProfile() {
  if (storing) {
    storeAgain = true;
    return;
  }
  storing = true;
  FS.syncfs(false, (err) => {
    storing = false;
    if (!err) munchtown.stored++;
    if (err) console.error("munchtown: the profile could not be stored in the browser: " + err);
    if (storeAgain) {
      storeAgain = false;
      storeProfile();
    }
  });
}

let frameStart = 0;

// Counts the sound buffers that could not play in time, each heard as a gap. The browser asks
// for a buffer each time one starts to play and stamps the request with the time it will play,
// taken as the page answers it: a request answered a whole buffer or more after the one before
// was due (the page busy elsewhere) has left that many buffers of silence, and the requests held
// up behind it are then answered at once. Within a buffer the stamps waver with the browser's
// own timing, which is no gap.
let soundWatched = false;
function watchSound() {
  const out = !soundWatched && Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
  if (!out) return;
  soundWatched = true;
  const context = Module.SDL2.audioContext, fill = out.onaudioprocess;
  let due = null;  // when the next request was due to start playing (s on the sound's clock)
  out.onaudioprocess = (event) => {
    munchtown.audio.buffers++;
    const length = event.outputBuffer.duration;
    if (context.state === "running" && due !== null)
      munchtown.audio.underruns += Math.max(0, Math.floor((event.playbackTime - due) / length));
    due = event.playbackTime + length;
    fill(event);
  };
}

// The name field while it is edited: a real input over the game's own, so that a phone shows
// its keyboard. The game reads what it holds each frame (Module.textEntry), and says where the
// field is drawn (as fractions of the canvas) when it starts and whenever the layout moves it.
const nameInput = document.getElementById("name");
let entryArea = null;  // [left, top, width, height] of the field being edited, or null
const keyboardGap = 8;  // CSS pixels kept between a raised input and the keyboard

// Over the field, unless the phone's keyboard (or anything else the browser draws over the page)
// would cover it: the part of the page left in sight is the visual viewport, and the input then
// stands just above its lower edge (and inside its sides), so the player sees what is typed.
function placeNameInput() {
  if (!entryArea) return;
  const box = canvas.getBoundingClientRect();
  const width = entryArea[2] * box.width, height = entryArea[3] * box.height;
  let left = box.left + entryArea[0] * box.width, top = box.top + entryArea[1] * box.height;
  const view = window.visualViewport;
  if (view) {
    const lowest = view.offsetTop + view.height - keyboardGap - height;
    top = Math.max(Math.min(top, lowest), view.offsetTop);
    left = Math.max(Math.min(left, view.offsetLeft + view.width - width), view.offsetLeft);
  }
  Object.assign(nameInput.style, {
    display: "block", left: left + "px", top: top + "px", width: width + "px", height: height + "px",
  });
}
if (window.visualViewport) {
  for (const type of ["resize", "scroll"]) window.visualViewport.addEventListener(type, placeNameInput);
}
window.addEventListener("resize", placeNameInput);

function startTextEntry(text, limit, left, top, width, height) {
  entryArea = [left, top, width, height];
  placeNameInput();
  if (limit > 0) nameInput.maxLength = limit;
  nameInput.value = text;
  Module.textEntry = {value: text, changed: false, confirmed: false};
  nameInput.focus();
  nameInput.select();
}
function moveTextEntry(left, top, width, height) {
  if (!entryArea) return;
  entryArea = [left, top, width, height];
  placeNameInput();
}
function stopTextEntry() {
  entryArea = null;
  nameInput.style.display = "none";
  if (document.activeElement === nameInput) nameInput.blur();
}
function finishTextEntry() {
  if (!Module.textEntry || Module.textEntry.confirmed || nameInput.style.display !== "block") return;
  Object.assign(Module.textEntry, {value: nameInput.value, changed: true, confirmed: true});
}
nameInput.addEventListener("input", () => {
  if (Module.textEntry) Object.assign(Module.textEntry, {value: nameInput.value, changed: true});
});
// Keys typed into the input are its own: the game's keyboard handling never sees them.
for (const type of ["keydown", "keyup", "keypress"]) {
  nameInput.addEventListener(type, (event) => {
    event.stopPropagation();
    if (type === "keydown" && event.key === "Enter") finishTextEntry();
  });
}
nameInput.addEventListener("blur", finishTextEntry);

// Work the game leaves for the browser's idle time (the songs it makes as it starts), a slice
// in the spare part of each frame's time, so that it never makes a frame longer. A browser
// without idle callbacks gives it a few milliseconds every other frame instead.
function workWhenIdle() {
  const idle = window.requestIdleCallback || ((run) => setTimeout(() => run({timeRemaining: () => 4}), 32));
  idle(function slice(deadline) {
    const ms = Math.min(deadline.timeRemaining() - 1, 10);
    if (ms <= 0 || Module.ccall("munchtown_idle", "number", ["number"], [ms / 1000])) idle(slice);
  });
}

function saveProfile() {
  if (munchtown.ready) Module.ccall("munchtown_save", null, [], []);
}

var Module = {
  canvas,
  arguments: gameArguments(),
  storeProfile,
  startTextEntry,
  moveTextEntry,
  workWhenIdle,
  stopTextEntry,
  print: (text) => console.log(text),
  // The game's log goes to stderr: plain lines, with its own complaints marked as warnings.
  printErr: (text) => (text.startsWith("munchtown:") ? console.warn(text) : console.log(text)),
  // The profile folder is the browser's storage, read back before the game starts; so is a
  // folder of what the game keeps to start faster next time (its font atlas).
  preRun: [() => {
    FS.mkdir("/profile");
    FS.mount(IDBFS, {}, "/profile");
    FS.mkdir("/cache");
    FS.mount(IDBFS, {}, "/cache");
    ENV.XDG_CACHE_HOME = "/cache";
    Module.addRunDependency("profile");
    FS.syncfs(true, (err) => {
      if (err) console.warn("munchtown: the stored profile could not be read: " + err);
      Module.removeRunDependency("profile");
    });
  }],
  preMainLoop: () => {
    frameStart = performance.now();
  },
  postMainLoop: () => {
    const ms = performance.now() - frameStart;
    // What the first frame wrote to keep (the font atlas, on a first start) is stored at once.
    if (++munchtown.frames.count === 1) storeProfile();
    munchtown.frames.totalMs += ms;
    munchtown.frames.worstMs = Math.max(munchtown.frames.worstMs, ms);
    watchSound();
  },
  onRuntimeInitialized: () => {
    munchtown.readyMs = performance.now();
    munchtown.ready = true;
    say("");
  },
  onAbort: (what) => {
    munchtown.errors.push(String(what));
    say("Munch Town stopped: " + what);
  },
};

function startGame() {
  const script = document.createElement("script");
  script.src = "munchtown.js";
  script.onerror = () => say("Munch Town could not be loaded.");
  document.body.appendChild(script);
}

// One tab plays a profile at a time: a second one says so and does not start.
function holdProfileThenStart() {
  if (!navigator.locks) return startGame();
  navigator.locks.request("munchtown-profile", {ifAvailable: true}, (lock) => {
    if (!lock) {
      say("Munch Town is already open in another tab or window. Close it there to play here.");
      return;
    }
    startGame();
    return new Promise(() => {});  // held for as long as this page lives
  });
}

// Whatever the game wrote is stored when the page goes away.
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") saveProfile();
});
window.addEventListener("pagehide", saveProfile);

// A tap on a phone asks for the whole screen, where the browser allows it. It asks as the finger
// lifts: a touch's release is what lets a page go full screen, and the canvas then grows after
// the tap has landed, never between its press and its release (which would move the release
// off the button the press was on).
canvas.addEventListener("pointerup", (event) => {
  if (event.pointerType !== "touch" || document.fullscreenElement || query.has("automate")) return;
  const root = document.documentElement;
  if (root.requestFullscreen) root.requestFullscreen({navigationUI: "hide"}).catch(() => {});
}, {passive: true});

if ("serviceWorker" in navigator && location.protocol !== "file:") {
  navigator.serviceWorker.register("sw.js").catch((err) => console.warn("munchtown: no offline copy: " + err));
}

holdProfileThenStart();
