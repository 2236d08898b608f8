// Benchmark: the review and the write of the largest list the page takes,
// in headless chromium served by vaskel-dev-bridge. A real-schema library
// of 100,000 tracks; the TXT list names its available tracks, "artist -
// title", one a line, up to 1 MiB. The same wizard first reviews a list of
// the library's first 20 tracks, the anchor. For each: the longest frame
// between the pick of the list and the progress overlay, the time from the
// click to the frame that shows the review and, for a Tab pressed at once,
// from the key's time stamp to the frame after the page handled it; then
// the write of the whole list and, from the moment the write's answer
// reaches the page, until a Tab pressed then has been handled and painted.
// Then the same on a library of one track, with a 1 MiB list of nothing
// but that track's line: every line after the first is a duplicate, which
// the write's report carries with its track, so its answer is the largest
// one the page can get. Fails when the review of either 1 MiB list takes
// its first key in 100 ms or more, holds a frame before the overlay for
// more than 100 ms, or takes the key after the write's answer in 1 s or
// more.
//
//   node bench/largest_review_bench.mjs [BUILD-DIR]
//
// Needs a built tree (vaskel-dev-bridge, bench/vaskel-make-synthetic-library),
// the sqlite3 program, the page's npm packages in ui/ and Debian's
// chromium. Not run by the tests.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";

import {
  failOver,
  keyTimer,
  longestFrame,
  makeFixtureLibrary,
  makeSyntheticLibrary,
  openLibrary,
  openPage,
  startBridge,
} from "./support/page_bench.mjs";

const repo = resolve(import.meta.dirname, "..");
const buildDir = resolve(process.argv[2] ?? join(repo, "build"));

const kTracks = 100_000;
const kListBytes = 1 << 20;
const kAnchorLines = 20;
const kKeyLimitMs = 100;
const kFrameLimitMs = 100;
const kAfterWriteLimitMs = 1_000;

// The library's available tracks as list lines, in the library's order.
function trackLines(root) {
  const read = spawnSync(
    "sqlite3",
    ["-readonly", join(root, "Engine Library", "Database2", "m.db"), "SELECT artist || ' - ' || title FROM Track WHERE isAvailable = 1 ORDER BY id"],
    { encoding: "utf8", maxBuffer: 1 << 28 },
  );
  if (read.status !== 0) throw new Error(`cannot read the library: ${read.stderr}`);
  return read.stdout.split("\n").filter((line) => line !== "");
}

// The first of `lines` that fit in `bytes` with their line ends.
function listOf(lines, bytes) {
  let text = "";
  for (const line of lines) {
    if (Buffer.byteLength(text) + Buffer.byteLength(line) + 1 > bytes) break;
    text += `${line}\n`;
  }
  return text;
}

// Before the page's own scripts: the time at which each answer of a
// playlist write reaches the page, as the bridge delivers it: an event of
// its stream, or a long message's body.
function watchWrites() {
  const isWrite = (text) => text.slice(0, 400).includes('"requestedCount"');
  const answered = (text) => {
    window.__writeAnsweredAt = performance.now();
    window.__writeAnswerBytes = text.length;
  };
  const Original = window.EventSource;
  window.__writeAnsweredAt = null;
  window.EventSource = class extends Original {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", (event) => {
        if (isWrite(event.data)) answered(event.data);
      });
    }
  };
  const text = Response.prototype.text;
  Response.prototype.text = async function () {
    const body = await text.call(this);
    if (isWrite(body)) answered(body);
    return body;
  };
}

const reviewShown = () =>
  !document.querySelector(".import-loading-splash") && document.querySelector(".import-section.found .import-section-heading") !== null;

// Reviews `list` of `lines` lines; with `write`, goes on to write it.
async function run(page, bridge, list, lines, write) {
  await page.locator(".library-toolbar .button.primary").click();
  await page.locator(".name-step input").fill(`Bench ${lines}`);
  await page.locator(".wizard-footer .button.primary").click();
  await page.locator(".source-tabs button").nth(1).click();
  await bridge.post("/__test/dialogs", { answers: [list] });
  const clicked = Date.now();
  const frameMs = await longestFrame(
    page,
    () => page.locator(".wizard-footer .button.primary").click(),
    () => document.querySelector(".import-loading-splash, .ambiguous-heading") !== null,
  );
  await page.waitForFunction(reviewShown, null, { polling: "raf", timeout: 300_000 });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  const previewMs = Date.now() - clicked;
  const keyMs = await keyTimer(page, () => page.keyboard.press("Tab"));
  let afterWriteMs = null;
  let answerBytes = null;
  if (write) {
    await page.locator(".wizard-footer .button.primary").click();
    await page.waitForSelector(".backup-options");
    await page.evaluate(() => (window.__writeAnsweredAt = null));
    await page.locator(".create-playlist").click();
    await page.waitForFunction(() => window.__writeAnsweredAt !== null, null, { timeout: 300_000 });
    await page.evaluate(() => {
      window.__keyHandledAt = null;
      const onKey = () => requestAnimationFrame(() => (window.__keyHandledAt = performance.now()));
      document.addEventListener("keydown", onKey, { once: true, capture: true });
    });
    await page.keyboard.press("Tab");
    await page.waitForFunction(() => window.__keyHandledAt !== null, null, { timeout: 300_000 });
    afterWriteMs = Math.round(await page.evaluate(() => window.__keyHandledAt - window.__writeAnsweredAt));
    answerBytes = await page.evaluate(() => window.__writeAnswerBytes);
    await page.waitForSelector(".report-step", { timeout: 300_000 });
  }
  await page.locator(".modal-close").click();
  await page.waitForFunction(() => !document.querySelector(".wizard"));
  return { frameMs, previewMs, keyMs, afterWriteMs, answerBytes };
}

// The page of a new bridge on `root`, on the library's screen, with the
// writes watched; `home` holds the bridge's and the browser's folders.
async function openWatched(root, home) {
  const bridge = await startBridge(buildDir, root, home);
  let browser;
  try {
    browser = await openPage(home, bridge.url, "sk");
    await browser.page.context().addInitScript(watchWrites);
    await browser.page.reload();
    await browser.page.waitForSelector(".drive-card");
    await openLibrary(browser.page);
  } catch (error) {
    await browser?.close();
    await bridge.stop();
    throw error;
  }
  return {
    bridge,
    browser,
    close: async () => {
      await browser.close();
      await bridge.stop();
    },
  };
}

const folder = mkdtempSync(join(tmpdir(), "vaskel-bench-"));
const root = join(folder, "drive");
const largest = join(folder, "largest.txt");
const anchor = join(folder, "anchor.txt");
const oneTrackRoot = join(folder, "one-track", "drive");
const repeated = join(folder, "repeated.txt");
const opened = [];
try {
  console.log(`making a library of ${kTracks} tracks…`);
  makeSyntheticLibrary(buildDir, root, kTracks, 1, 1);
  const lines = trackLines(root);
  const largestText = listOf(lines, kListBytes);
  const kLines = largestText.split("\n").length - 1;
  writeFileSync(largest, largestText);
  writeFileSync(anchor, lines.slice(0, kAnchorLines).join("\n") + "\n");
  // A library of one track and a list of nothing but its line: every line
  // after the first is a duplicate, and the report carries each one with
  // its track.
  mkdirSync(dirname(oneTrackRoot));
  makeFixtureLibrary(buildDir, oneTrackRoot, {
    schema: "3.0.2",
    tracks: [{ title: "B", artist: "A", album: "Album", length: 200, audio: true }],
  });
  const kRepeatedLines = Math.floor(kListBytes / "A - B\n".length);
  writeFileSync(repeated, "A - B\n".repeat(kRepeatedLines));

  const first = await openWatched(root, folder);
  opened.push(first);
  const small = await run(first.browser.page, first.bridge, anchor, kAnchorLines, true);
  await first.browser.page.waitForFunction(() => !document.querySelector(".global-status, .import-loading-splash"));
  const large = await run(first.browser.page, first.bridge, largest, kLines, true);
  const second = await openWatched(oneTrackRoot, join(folder, "one-track"));
  opened.push(second);
  const duplicates = await run(second.browser.page, second.bridge, repeated, kRepeatedLines, true);
  for (const [name, figures] of [
    [`${kAnchorLines} lines (anchor)`, small],
    [`${kLines} lines (1 MiB)`, large],
    [`${kRepeatedLines} lines of one track's line (1 MiB, a one-track library)`, duplicates],
  ]) {
    console.log(
      `${name}: longest frame before the overlay ${figures.frameMs} ms, review painted ${figures.previewMs} ms after the click, ` +
        `first key ${figures.keyMs} ms; key handled ${figures.afterWriteMs} ms after the write's answer ` +
        `(${(figures.answerBytes / 1e6).toFixed(1)} MB)`,
    );
  }
  const errors = opened.flatMap(({ browser }) => browser.errors);
  if (errors.length > 0) throw new Error(`page errors: ${errors.join("; ")}`);
  failOver(
    [
      ["the 1 MiB list", large],
      ["the repeated line", duplicates],
    ].flatMap(([name, figures]) => [
      figures.keyMs >= kKeyLimitMs && `${name}: the review's first key took ${figures.keyMs} ms, the limit is ${kKeyLimitMs} ms`,
      figures.frameMs > kFrameLimitMs &&
        `${name}: a frame before the overlay took ${figures.frameMs} ms, the limit is ${kFrameLimitMs} ms`,
      figures.afterWriteMs >= kAfterWriteLimitMs &&
        `${name}: the key after the write was handled ${figures.afterWriteMs} ms after its answer, the limit is ${kAfterWriteLimitMs} ms`,
    ]),
  );
} finally {
  for (const { close } of opened) await close();
  rmSync(folder, { recursive: true, force: true });
}
