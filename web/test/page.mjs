// The page in Debian's Chromium set up as a phone (412 x 915 CSS pixels, 2.6 device pixels each,
// touch), driven by playwright-core: node web/test/page.mjs URL PAGE_DIR PLAYWRIGHT_DIR.
// Each check prints one line; budgets are measured and printed. The last line counts the checks.
import { readFileSync, writeFileSync, mkdtempSync, rmSync, cpSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { execFileSync, spawn } from "node:child_process";

const [url, pageDir, playwrightDir, shotPath] = process.argv.slice(2);
const { chromium } = await import(pathToFileURL(resolve(playwrightDir, "node_modules/playwright-core/index.mjs")).href);

const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true };
const browserArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run", "--autoplay-policy=no-user-gesture-required"];
const chromiumPath = process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();

let passed = 0, failed = 0;
function check(ok, what, detail = "") {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
}
function budget(what, value, limit, unit) {
  console.log(`budget ${what}: ${value.toFixed(unit === "MB" ? 2 : 1)} ${unit} (limit ${limit} ${unit})${value <= limit ? "" : "  OVER"}`);
  return value <= limit;
}

/// One automation command through the page; the parsed answer.
async function automate(page, command) {
  return JSON.parse(await page.evaluate((line) => window.munchtown.automate(line), JSON.stringify(command)));
}
async function gameReady(page) {
  await page.waitForFunction(() => window.munchtown && window.munchtown.ready, null, { timeout: 30000 });
}
/// Waits for the match's clock to run.
async function matchStarted(page, timeout = 30000) {
  await page.waitForFunction(() => JSON.parse(window.munchtown.automate(
    '{"cmd":"get","behaviour":"Manager","field":"_timeStart"}')).value === true, null, { timeout });
}
/// Waits (in the page's own frames) for a UI element to be shown; where its centre is, in CSS
/// pixels. The game's rectangles are in the canvas's pixels (origin bottom-left), read together
/// with the canvas's size, which the page changes as it adapts its render scale.
async function shown(page, name, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const found = await page.evaluate((wanted) => {
      const ui = JSON.parse(window.munchtown.automate('{"cmd":"ui"}'));
      const e = (ui.elements || []).find((el) => el.name === wanted);
      const canvas = document.getElementById("canvas"), box = canvas.getBoundingClientRect();
      if (!e) return null;
      const scale = canvas.width / box.width;
      return { x: box.left + (e.rect[0] + e.rect[2] / 2) / scale, y: box.top + (canvas.height - (e.rect[1] + e.rect[3] / 2)) / scale };
    }, name);
    if (found) return found;
    await page.waitForTimeout(100);
  }
  return null;
}
/// Colours seen in a sample of a screenshot's pixels (the browser decodes the picture itself).
async function colourCount(page, path) {
  const picture = readFileSync(path).toString("base64");
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height), g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data, seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 97) seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4));
    return seen.size;
  }, picture);
}
/// The match's clock (seconds left) and whether the pause panel shows.
async function clockAndPause(page) {
  return page.evaluate(() => ({
    clock: JSON.parse(window.munchtown.automate('{"cmd":"get","behaviour":"Manager","field":"_t"}')).value,
    paused: JSON.parse(window.munchtown.automate('{"cmd":"ui"}')).elements.some((e) => e.name === "ResumeButton"),
  }));
}
/// What the browser tells a page when another app comes in front of it or it loses the focus,
/// and when it comes back (a headless browser never hides its page by itself).
const pageAwayScript = () => {
  window.pageAway = (what) => {
    if (what === "hide" || what === "show") {
      const hidden = what === "hide";
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
      Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event("visibilitychange"));
    } else {
      window.dispatchEvent(new FocusEvent(what));
    }
  };
};
/// A phone's keyboard over the lower part of the page: the visual viewport loses that much of
/// its height, as the browser tells a page when its keyboard opens (window.keyboard(px)).
const keyboardScript = () => {
  const real = window.visualViewport, seen = new EventTarget();
  let covered = 0;
  for (const key of ["offsetLeft", "offsetTop", "pageLeft", "pageTop", "width", "scale"])
    Object.defineProperty(seen, key, { get: () => real[key] });
  Object.defineProperty(seen, "height", { get: () => real.height - covered });
  for (const type of ["resize", "scroll"]) real.addEventListener(type, () => seen.dispatchEvent(new Event(type)));
  Object.defineProperty(window, "visualViewport", { configurable: true, get: () => seen });
  window.keyboard = (px) => {
    covered = px;
    seen.dispatchEvent(new Event("resize"));
  };
};
/// Where a UI element is drawn and where the name's input stands, in CSS pixels [left, top, width, height].
async function boxes(page, name) {
  return page.evaluate((wanted) => {
    const ui = JSON.parse(window.munchtown.automate('{"cmd":"ui"}'));
    const e = (ui.elements || []).find((el) => el.name === wanted);
    const canvas = document.getElementById("canvas"), box = canvas.getBoundingClientRect(), scale = canvas.width / box.width;
    const input = document.getElementById("name"), at = input.getBoundingClientRect();
    return {
      field: e && [box.left + e.rect[0] / scale, box.top + (canvas.height - e.rect[1] - e.rect[3]) / scale, e.rect[2] / scale, e.rect[3] / scale],
      input: input.style.display === "block" ? [at.left, at.top, at.width, at.height] : null,
    };
  }, name);
}
function sameBox(a, b) {
  return !!a && !!b && a.every((v, i) => Math.abs(v - b[i]) < 2);
}
/// A screen whose corners or notch keep part of it from the page (CSS pixels from each edge).
async function cdpSafeArea(cdp, insets) {
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets });
}
function heading(rotation) {
  const [x, y, z, w] = rotation;
  return Math.atan2(2 * (w * y + x * z), 1 - 2 * (y * y + x * x));  // about the up axis
}
async function watchConsole(page, errors) {
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(e.message));
}

const profileDir = mkdtempSync(join(tmpdir(), "munchtown-browser-"));
const context = await chromium.launchPersistentContext(profileDir, { ...phone, executablePath: chromiumPath, args: browserArgs });
try {
  // --- Loading: no console error, the runtime ready within a second.
  const page = context.pages()[0] || (await context.newPage());
  await page.addInitScript(pageAwayScript);
  await page.addInitScript(keyboardScript);
  const errors = [];
  await watchConsole(page, errors);
  await page.goto(url + "index.html?seed=3");
  await gameReady(page);
  const readyMs = await page.evaluate(() => window.munchtown.readyMs);
  const start = await shown(page, "StartButton");
  check(start !== null, "the menu shows PLAY after the splash");

  // --- The name field opens an input over the canvas (a phone's keyboard comes with it).
  const nameAt = await shown(page, "NameField");
  // The first tap also takes the page full screen: only once the finger lifts, so that the canvas
  // never grows between a press and its release.
  await page.evaluate(() => {
    window.fullScreenSteps = [];
    const note = (what) => window.fullScreenSteps.push(what + (document.fullscreenElement ? " full" : " window"));
    for (const kind of ["pointerdown", "pointerup"]) document.getElementById("canvas").addEventListener(kind, () => note(kind));
    document.addEventListener("fullscreenchange", () => note("change"), { once: true });
  });
  await page.touchscreen.tap(nameAt.x, nameAt.y);
  const editing = await page.waitForFunction(() => {
    const input = document.getElementById("name");
    return input.style.display === "block" && document.activeElement === input;
  }, null, { timeout: 5000 }).then(() => true, () => false);
  await page.keyboard.type("Mia");
  await page.keyboard.press("Enter");
  let named = "";
  for (let i = 0; i < 50 && named !== "Mia"; i++) {
    await page.waitForTimeout(50);
    const ui = await automate(page, { cmd: "ui" });
    named = ((ui.elements || []).find((e) => e.kind === "input") || {}).text;
  }
  check(editing && named === "Mia", "tapping the name opens a text input, and what is typed there names the player",
        `editing ${editing}, name "${named}"`);
  const steps = (await page.evaluate(() => window.fullScreenSteps)).join(", ");
  check(steps === "pointerdown window, pointerup window, change full", "the first tap goes full screen as the finger lifts",
        steps);

  // --- Upright and turned, the name's input stands over the field, and rises above the phone's
  // keyboard where that would cover it; turned while the name is edited, it follows the field.
  for (const [how, viewport, keyboard] of [["upright", phone.viewport, 330], ["turned sideways", { width: 915, height: 412 }, 230]]) {
    await page.setViewportSize(viewport);
    await page.waitForTimeout(600);
    const field = await shown(page, "NameField");
    await page.touchscreen.tap(field.x, field.y);
    await page.waitForFunction(() => document.activeElement === document.getElementById("name"), null, { timeout: 5000 }).catch(() => {});
    const open = await boxes(page, "NameField");
    await page.evaluate((px) => window.keyboard(px), keyboard);
    const typing = await boxes(page, "NameField");
    const lowest = viewport.height - keyboard;
    const inSight = typing.input && typing.input[1] >= 0 && typing.input[1] + typing.input[3] <= lowest &&
      typing.input[2] === open.input[2] && typing.input[3] === open.input[3];
    const fieldCovered = open.field[1] + open.field[3] > lowest;
    check(sameBox(open.input, open.field) && inSight && (fieldCovered || sameBox(typing.input, open.field)),
          `${how}, the name's input stands over the field and in sight above the keyboard`,
          `field ${open.field.map(Math.round)}, input ${typing.input && typing.input.map(Math.round)} with ${lowest} px above the keyboard`);
    await page.evaluate(() => window.keyboard(0));
    await page.keyboard.press("Enter");
  }
  await page.setViewportSize(phone.viewport);
  await page.waitForTimeout(600);
  const upright = await shown(page, "NameField");
  await page.touchscreen.tap(upright.x, upright.y);
  await page.setViewportSize({ width: 915, height: 412 });
  let followed = await boxes(page, "NameField");
  for (let i = 0; i < 50 && !sameBox(followed.input, followed.field); i++) {
    await page.waitForTimeout(100);  // the game lays the turned screen out in its next frames
    followed = await boxes(page, "NameField");
  }
  check(sameBox(followed.input, followed.field), "turned while the name is edited, its input moves with the field",
        `field ${followed.field.map(Math.round)}, input ${followed.input && followed.input.map(Math.round)}`);
  await page.keyboard.press("Enter");
  await page.setViewportSize(phone.viewport);
  await page.waitForTimeout(600);

  // --- A tap on PLAY and a drag steer the animal.
  await page.touchscreen.tap(start.x, start.y);
  const started = await shown(page, "PauseButton", 10000);
  check(started !== null, "a tap on PLAY starts the match");
  await matchStarted(page, 15000);
  const before = heading((await automate(page, { cmd: "object", name: "Player" })).rotation);
  const cdp = await context.newCDPSession(page);
  const touch = (type, x, y) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
  await touch("touchStart", 206, 600);
  for (let i = 1; i <= 10; i++) {
    await touch("touchMove", 206 - 12 * i, 600);  // toward the left of the screen
    await page.waitForTimeout(50);
  }
  await page.waitForTimeout(800);
  const during = heading((await automate(page, { cmd: "object", name: "Player" })).rotation);
  await page.screenshot({ path: shotPath });
  await touch("touchEnd", 0, 0);
  const turned = Math.abs(Math.atan2(Math.sin(during - before), Math.cos(during - before)));
  check(turned > 0.5, "a drag to the left turns the animal", `heading ${before.toFixed(2)} -> ${during.toFixed(2)} rad`);

  // --- The picture of the match is not blank (the browser decodes its own screenshot).
  const colours = await colourCount(page, shotPath);
  check(colours > 40, "the match's picture is not blank", `${colours} colours in a sample`);

  // --- Turned sideways, with a notch's safe areas: the canvas fills the rest of the screen, the
  // game lays itself out for it, and a tap lands on the button under the finger.
  await page.setViewportSize({ width: 915, height: 412 });
  await cdpSafeArea(cdp, { left: 48, right: 48, top: 0, bottom: 20 });
  await page.waitForTimeout(1000);
  const turnedShot = shotPath.replace(/\.png$/, "-landscape.png");
  const fill = await page.evaluate(() => {
    const canvas = document.getElementById("canvas"), box = canvas.getBoundingClientRect();
    return { box: [box.left, box.top, box.width, box.height], buffer: [canvas.width, canvas.height] };
  });
  check(fill.box.join() === "48,0,819,392" && fill.buffer[0] > fill.buffer[1],
        "turned sideways, the canvas fills the screen inside its safe areas", JSON.stringify(fill));
  const pauseAt = await shown(page, "PauseButton", 5000);
  if (pauseAt) await page.touchscreen.tap(pauseAt.x, pauseAt.y);
  const resumeAt = await shown(page, "ResumeButton", 5000);
  await page.screenshot({ path: turnedShot });
  check(pauseAt !== null && resumeAt !== null, "turned sideways, a tap on the pause button pauses the match",
        `pause ${JSON.stringify(pauseAt)}, resume ${JSON.stringify(resumeAt)}`);
  if (resumeAt) await page.touchscreen.tap(resumeAt.x, resumeAt.y);
  const resumed = await page.waitForFunction(() => !JSON.parse(window.munchtown.automate('{"cmd":"ui"}')).elements
    .some((e) => e.name === "ResumeButton"), null, { timeout: 5000 }).then(() => true, () => false);
  check(resumed, "turned sideways, a tap on RESUME goes back to the match");
  const turnedColours = await colourCount(page, turnedShot);
  check(turnedColours > 40, "the picture turned sideways is not blank", `${turnedColours} colours in a sample`);
  await cdpSafeArea(cdp, { left: 0, right: 0, top: 0, bottom: 0 });
  await page.setViewportSize(phone.viewport);

  // --- The page hidden (another app in front) or left for another window pauses the match; its
  // clock stands still until RESUME, as on the desktop.
  for (const [how, leave, come] of [["hidden", "hide", "show"], ["left for another window", "blur", "focus"]]) {
    await page.evaluate((what) => window.pageAway(what), leave);
    await page.waitForTimeout(300);
    const held = await clockAndPause(page);
    await page.waitForTimeout(1000);
    const later = await clockAndPause(page);
    await page.evaluate((what) => window.pageAway(what), come);
    await page.waitForTimeout(300);
    const back = await clockAndPause(page);
    const resume = await shown(page, "ResumeButton", 2000);
    if (resume) await page.touchscreen.tap(resume.x, resume.y);
    await page.waitForTimeout(500);
    const playing = await clockAndPause(page);
    check(held.paused && later.clock === held.clock && back.paused && !playing.paused && playing.clock < held.clock,
          `the page ${how} pauses the match until RESUME`,
          `clock ${held.clock} -> ${later.clock} while away, ${playing.clock} after RESUME`);
  }

  // --- The game's work a frame, and the memory it holds.
  const frames = await page.evaluate(() => window.munchtown.frames);
  const memory = await page.evaluate(() => (Module.HEAPU8.length + (performance.memory ? performance.memory.usedJSHeapSize : 0)) / 1048576);
  check(errors.length === 0, "no console error while loading and playing", errors.slice(0, 3).join(" | "));

  // --- The profile survives a reload: a key written and saved is read back.
  const saves = await page.evaluate(() => window.munchtown.stored);
  const written = await automate(page, { cmd: "prefs.set", key: "coins", kind: "int", value: 4321 });
  check(written.ok === true, "a profile key is written and saved", JSON.stringify(written));
  await page.waitForFunction((n) => window.munchtown.stored > n, saves, { timeout: 10000 });
  const keptAtlas = () => page.evaluate(() => {
    try {
      return FS.readdir("/cache/munchtown").filter((f) => f.endsWith(".atlas"))
        .map((f) => f + " " + FS.stat("/cache/munchtown/" + f).mtime.getTime()).join();
    } catch (e) {
      return "";  // no such folder
    }
  });
  const atlasBefore = await keptAtlas();
  await page.reload();
  await gameReady(page);
  const coins = await automate(page, { cmd: "prefs.get", key: "coins", kind: "int" });
  check(coins.value === 4321, "the profile survives a reload", JSON.stringify(coins));
  await page.waitForFunction(() => window.munchtown.frames.count > 0, null, { timeout: 10000 });
  const atlasAfter = await keptAtlas();
  check(atlasBefore !== "" && atlasAfter === atlasBefore, "the font atlas baked at the first start is read back, not baked again",
        `${atlasBefore} -> ${atlasAfter}`);

  // --- A second tab on the same profile says so and does not play.
  const second = await context.newPage();
  await second.goto(url + "index.html");
  await second.waitForFunction(() => document.getElementById("notice").textContent.includes("another tab"), null, { timeout: 10000 })
    .catch(() => {});
  const refused = await second.evaluate(() => ({ ready: window.munchtown.ready, notice: document.getElementById("notice").textContent }));
  check(!refused.ready && refused.notice.includes("another tab"), "a second tab is refused", refused.notice);
  await second.close();

  // --- Offline after the first visit: the service worker serves every file.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  let offline = true;
  await gameReady(page).catch(() => { offline = false; });
  check(offline, "the page starts offline after the first visit");
  await context.setOffline(false);

  // --- A whole match to the results, the frames run by the protocol as `automate` runs them.
  await page.close();
  const driven = await context.newPage();
  await watchConsole(driven, errors);
  await driven.goto(url + "index.html?automate&seed=5");
  await gameReady(driven);
  await automate(driven, { cmd: "autoplay", on: true });
  const end = await automate(driven, { cmd: "wait", object: "ContinueButton", active: true, timeout: 300 });
  const stats = await automate(driven, { cmd: "stats" });
  await driven.waitForTimeout(200);  // the page shows the frame the protocol ran last
  await driven.screenshot({ path: shotPath.replace(/\.png$/, "-results.png") });
  check(end.met === true && Array.isArray(stats.animals) && stats.animals.length > 1,
        "a whole match plays to the results", `ended at ${end.time} s, ${(stats.animals || []).length} animals in the standings`);
  check(errors.length === 0, "no console error over the whole match", errors.slice(0, 3).join(" | "));
  await driven.close();

  // --- Budgets.
  console.log("budget runtime ready: " + readyMs.toFixed(0) + " ms after navigation (limit 1000 ms)" + (readyMs <= 1000 ? "" : "  OVER"));
  let gzipped = 0;
  for (const file of ["index.html", "page.js", "munchtown.js", "munchtown.wasm", "munchtown.data", "manifest.webmanifest", "sw.js",
                      "icon-192.png", "icon-512.png"])
    gzipped += gzipSync(readFileSync(join(pageDir, file)), { level: 9 }).length;
  check(budget("download, gzipped", gzipped / 1048576, 3, "MB"), "the download is at most 3 MB gzipped");
  check(budget("memory", memory, 256, "MB"), "the page holds at most 256 MB");
  console.log(`budget game work at DPR 2.6: ${(frames.totalMs / Math.max(frames.count, 1)).toFixed(2)} ms a frame on average, worst ${frames.worstMs.toFixed(1)} ms, over ${frames.count} frames`);
} finally {
  await context.close();
  rmSync(profileDir, { recursive: true, force: true });
}

/// Plays `seconds` of a match with the bot at the controls; how the page chose to render it.
async function rendering(page, seconds) {
  await matchStarted(page);
  await page.waitForTimeout(seconds * 1000);
  return renderedNow(page);
}
async function renderedNow(page) {
  return page.evaluate(() => ({ ...window.munchtown.render, ratio: devicePixelRatio, width: document.getElementById("canvas").width }));
}
function renderLine(r) {
  return `${r.fps.toFixed(0)} fps, ${(r.scale * 100).toFixed(0)}% of ${r.ratio.toFixed(1)}x (${r.width} px wide), ` +
         (r.samples > 0 ? `MSAA ${r.samples}x` : "MSAA off");
}

const browser = await chromium.launch({ executablePath: chromiumPath, args: browserArgs });
try {
  // --- The render scale and the smoothing, chosen from the frame time on a dense phone screen.
  const dense = await browser.newContext(phone);
  const densePage = await dense.newPage();
  await densePage.goto(url + "index.html?bot=greedy&seed=2");
  await gameReady(densePage);
  const chosen = await rendering(densePage, 15);
  check(chosen.scale * chosen.ratio >= 0.999 && chosen.fps > 0, "the page renders at least a device pixel per CSS pixel",
        renderLine(chosen));

  // --- Sound: the first tap starts it; then the CPU runs four times slower for the rest of the
  // match, and every sound buffer filled too late to play in time is counted.
  const cdp = await dense.newCDPSession(densePage);
  await densePage.touchscreen.tap(206, 450);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  const before = await densePage.evaluate(() => ({ ...window.munchtown.audio }));
  const left = await densePage.evaluate(() => JSON.parse(window.munchtown.automate(
    '{"cmd":"get","behaviour":"Manager","field":"_t"}')).value);
  const results = await shown(densePage, "ContinueButton", 240000);
  const after = await densePage.evaluate(() => ({ ...window.munchtown.audio }));
  const throttled = await renderedNow(densePage);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  const buffers = after.buffers - before.buffers, late = after.underruns - before.underruns;
  check(results !== null && buffers > 0, "the sound plays from the first tap to the results at 4x CPU throttling",
        `${buffers} buffers over the match's last ${Number(left).toFixed(0)} s`);
  console.log(`budget sound at 4x CPU throttling: ${late} of ${buffers} buffers late (underruns) over the rest of the match` +
              (late === 0 ? "" : "  OVER"));
  console.log(`render at 4x CPU throttling at the match's end: ${renderLine(throttled)}`);
  await dense.close();

  const crowd = await browser.newContext({ ...phone, deviceScaleFactor: 1 });
  const page = await crowd.newPage();
  await page.goto(url + "index.html?bot=greedy&villagers=500&seed=2");
  await gameReady(page);
  await matchStarted(page);
  await page.waitForTimeout(500);
  const villagers = ((await automate(page, { cmd: "list", behaviour: "npcController" })).objects || []).length;
  await page.evaluate(() => { window.munchtown.frames = { count: 0, totalMs: 0, worstMs: 0 }; });
  await page.waitForTimeout(5000);
  const work = await page.evaluate(() => window.munchtown.frames);
  const mean = work.totalMs / Math.max(work.count, 1);
  console.log(`budget game work at DPR 1 with ${villagers} villagers: ${mean.toFixed(2)} ms a frame on average ` +
              `(limit 2 ms), worst ${work.worstMs.toFixed(1)} ms, ${work.count} frames in 5 s${mean <= 2 ? "" : "  OVER"}`);
  console.log(`render at DPR 1 with ${villagers} villagers: ${renderLine(await renderedNow(page))}`);

  await crowd.close();

  // --- The first tap on a fresh page presses what it lands on, also where the page grows the
  // moment it goes full screen (a phone's browser bars giving way) and the finger is slow.
  const fresh = await browser.newContext(phone);
  const first = await fresh.newPage();
  await first.addInitScript(() => {
    Element.prototype.requestFullscreen = function () {
      document.getElementById("canvas").style.height = "";
      return Promise.resolve();
    };
  });
  await first.goto(url + "index.html?seed=4");
  await gameReady(first);
  await shown(first, "StartButton");
  await first.evaluate(() => { document.getElementById("canvas").style.height = "calc(100dvh - 150px)"; });
  await first.waitForTimeout(300);
  const play = await shown(first, "StartButton");
  const firstCdp = await fresh.newCDPSession(first);
  await firstCdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: play.x, y: play.y }] });
  await first.waitForTimeout(600);
  await firstCdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  const grown = await first.evaluate(() => document.getElementById("canvas").getBoundingClientRect().height);
  check(grown === phone.viewport.height && (await shown(first, "PauseButton", 5000)) !== null,
        "a slow first tap on PLAY starts the match while the page grows to the whole screen", `canvas ${grown} px high after`);
  await fresh.close();

  // --- A driver that refuses multisampled framebuffers: the frames are drawn without, and the
  // page (and F3) say so instead of the smoothing that was asked for.
  const plain = await browser.newContext(phone);
  const refusing = await plain.newPage();
  await refusing.addInitScript(() => {
    const gl = WebGL2RenderingContext.prototype, storage = gl.renderbufferStorageMultisample, status = gl.checkFramebufferStatus;
    let samples = 0;
    gl.renderbufferStorageMultisample = function (target, n, ...rest) {
      samples = n;
      return storage.call(this, target, n, ...rest);
    };
    gl.checkFramebufferStatus = function (target) {
      return samples > 0 ? 0x8d56 : status.call(this, target);  // incomplete: multisample
    };
  });
  const plainErrors = [];
  await watchConsole(refusing, plainErrors);
  await refusing.goto(url + "index.html?seed=2&fps");
  await gameReady(refusing);
  await shown(refusing, "StartButton");
  const drawn = await renderedNow(refusing);
  await refusing.screenshot({ path: shotPath.replace(/\.png$/, "-no-msaa.png") });
  check(drawn.samples === 0 && plainErrors.length === 0, "a driver that refuses smoothing gets frames without, and is told so",
        `${renderLine(drawn)}${plainErrors.length ? ", " + plainErrors[0] : ""}`);
  await plain.close();
} finally {
  await browser.close();
}

// --- A new version on the server is played on the next start, and kept for starting offline.
/// Serves `dir` as web/serve.py does; its address, and the server to kill.
async function serveFolder(dir) {
  const server = spawn("python3", [join(dirname(fileURLToPath(import.meta.url)), "..", "serve.py"), dir, "127.0.0.1", "0"]);
  const address = await new Promise((done, fail) => {
    let said = "";
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const found = said.match(/served at (http\S+)/);
      if (found) done(found[1]);
    });
    server.on("exit", () => fail(new Error("the page server stopped: " + said)));
  });
  return { address, server };
}
/// Makes the served folder a new build named `name`: its script says the name, and its service
/// worker is a new one (its stamp names the build).
function publish(served, name) {
  cpSync(pageDir, served, { recursive: true });
  writeFileSync(join(served, "page.js"), readFileSync(join(pageDir, "page.js"), "utf8") + `\nmunchtown.build = "${name}";\n`);
  const worker = readFileSync(join(pageDir, "sw.js"), "utf8").replace(/const BUILD = "([^"]*)"/, `const BUILD = "$1-${name}"`);
  writeFileSync(join(served, "sw.js"), worker);
}
async function startedBuild(context, address) {
  const page = context.pages()[0] || (await context.newPage());
  await page.goto(address + "index.html");
  await gameReady(page);
  return page.evaluate(() => window.munchtown.build);
}
/// Waits until the service worker of build `name` is the one in charge, with its files kept.
async function workerOf(page, name) {
  return page.waitForFunction(async (n) => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active && registration.active.state === "activated" &&
      (await caches.keys()).some((k) => k.endsWith("-" + n));
  }, name, { timeout: 20000, polling: 200 }).then(() => true, () => false);
}

const served = mkdtempSync(join(tmpdir(), "munchtown-served-"));
const updateProfile = mkdtempSync(join(tmpdir(), "munchtown-update-"));
const { address, server } = await serveFolder(served);
try {
  const launch = () => chromium.launchPersistentContext(updateProfile, { ...phone, executablePath: chromiumPath, args: browserArgs });
  publish(served, "A");
  const browserA = await launch();
  const first = await startedBuild(browserA, address);
  const keptA = await workerOf(browserA.pages()[0], "A");
  await browserA.close();

  publish(served, "B");
  const browserB = await launch();  // the browser started again: the next start
  const next = await startedBuild(browserB, address);
  check(first === "A" && keptA && next === "B", "a new version on the server is played on the next start",
        `first start ${first}, next start ${next}`);
  const keptB = await workerOf(browserB.pages()[0], "B");
  await browserB.setOffline(true);
  const offline = await startedBuild(browserB, address).catch((e) => "none (" + e.message.split("\n")[0] + ")");
  check(keptB && offline === "B", "and it is the version that then starts offline", `offline ${offline}`);
  await browserB.close();
} finally {
  server.kill();
  rmSync(served, { recursive: true, force: true });
  rmSync(updateProfile, { recursive: true, force: true });
}

console.log(`page: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
