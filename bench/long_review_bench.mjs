// Benchmark: how soon the page takes a key once the review of a long list
// is painted, in headless chromium served by vaskel-dev-bridge. A real-
// schema library holds 5,000 tracks with their audio files; a TXT list of
// 5,000 lines finds 4,200 of them (found rows with their badges) and 800
// lines nothing. The same wizard then reviews a list of 19 lines of the
// same library, the anchor. For each: the longest frame between the pick
// of the list and the progress overlay, the time from the click to the
// frame that shows the review, then, for a Tab pressed at once, from the
// key's time stamp to the frame after the page handled it; each the median
// of five runs. Fails when the long review's first key takes 100 ms or
// more, or a frame before the overlay is held for more than 100 ms.
//
//   node bench/long_review_bench.mjs [BUILD-DIR]
//
// Needs a built tree (vaskel-dev-bridge, tests/vaskel-make-fixture-library),
// the page's npm packages in ui/ and Debian's chromium. Not run by the tests.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { keyTimer, longestFrame, makeFixtureLibrary, openLibrary, openPage, startBridge, timeToPaint } from "./support/page_bench.mjs";

const repo = resolve(import.meta.dirname, "..");
const buildDir = resolve(process.argv[2] ?? join(repo, "build"));

const kTracks = 5_000;
const kFound = 4_200;
const kLongLines = 5_000;
const kShortLines = 19;
const kLimitMs = 100;
const kRuns = 5;

function makeLibrary(root) {
  const tracks = Array.from({ length: kTracks }, (_, i) => ({
    title: `Song ${i + 1}`,
    artist: `Artist ${i + 1}`,
    album: "Album",
    length: 200,
    audio: true,
  }));
  makeFixtureLibrary(buildDir, root, { schema: "3.0.2", tracks });
}

// `lines` lines of which the first `found` name a track and the rest none.
function writeList(path, lines, found) {
  const text = Array.from({ length: lines }, (_, i) =>
    i < found ? `Artist ${i + 1} - Song ${i + 1}` : `Nobody - Missing ${i + 1}`,
  );
  writeFileSync(path, text.join("\n") + "\n");
}

const reviewShown = (count) =>
  document.querySelector(".import-section.found .import-section-heading small")?.textContent === `${count} riadkov`;

// Opens the wizard on the TXT source, has the dialog answer `list` and
// measures the review of its `found` lines and the first key after it.
async function review(page, bridge, list, found) {
  await page.locator(".library-toolbar .button.primary").click();
  await page.locator(".name-step input").fill("Bench");
  await page.locator(".wizard-footer .button.primary").click();
  await page.locator(".source-tabs button").nth(1).click();
  await bridge.post("/__test/dialogs", { answers: [list] });
  // From the first frame that shows the review to the first frame after
  // the wizard's heading took the focus, as a screen reader hears it.
  await page.evaluate((count) => {
    window.__review = { shown: null, focused: null };
    const tick = () => {
      const now = performance.now();
      const heading = document.querySelector(".import-section.found .import-section-heading small");
      if (window.__review.shown === null && heading?.textContent === `${count} riadkov`) window.__review.shown = now;
      if (window.__review.shown !== null && document.activeElement?.matches(".wizard h2")) {
        window.__review.focused = now;
        return;
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }, found);
  let previewMs;
  const clicked = Date.now();
  const frameMs = await longestFrame(
    page,
    () => page.locator(".wizard-footer .button.primary").click(),
    () => document.querySelector(".import-loading-splash") !== null || document.querySelector(".import-section.found") !== null,
  );
  await page.waitForFunction(reviewShown, found, { polling: "raf", timeout: 120_000 });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  previewMs = Date.now() - clicked;
  await page.waitForFunction(() => window.__review.focused !== null, null, { timeout: 120_000 });
  const focusMs = Math.round(await page.evaluate(() => window.__review.focused - window.__review.shown));
  const keyMs = await keyTimer(page, () => page.keyboard.press("Tab"));
  await page.locator(".modal-close").click();
  await page.waitForFunction(() => !document.querySelector(".wizard"));
  return { frameMs, previewMs, focusMs, keyMs };
}

const folder = mkdtempSync(join(tmpdir(), "vaskel-bench-"));
const root = join(folder, "drive");
const longList = join(folder, "long.txt");
const shortList = join(folder, "short.txt");
let bridge;
let browser;
try {
  console.log(`making a library of ${kTracks} tracks…`);
  makeLibrary(root);
  writeList(longList, kLongLines, kFound);
  writeList(shortList, kShortLines, kShortLines - 4);
  bridge = await startBridge(buildDir, root, folder);
  browser = await openPage(folder, bridge.url, "sk");
  const { page, errors } = browser;
  await openLibrary(page);

  // The median of a few runs, each list in turn, as the machine's load
  // moves a single one by tens of milliseconds.
  const runs = { long: [], short: [] };
  for (let run = 0; run < kRuns; run += 1) {
    runs.long.push(await review(page, bridge, longList, kFound));
    runs.short.push(await review(page, bridge, shortList, kShortLines - 4));
  }
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  const medians = (list) => ({
    frameMs: median(list.map((r) => r.frameMs)),
    previewMs: median(list.map((r) => r.previewMs)),
    focusMs: median(list.map((r) => r.focusMs)),
    keyMs: median(list.map((r) => r.keyMs)),
  });
  const long = medians(runs.long);
  const short = medians(runs.short);
  for (const [lines, figures] of [[kLongLines, long], [kShortLines, short]]) {
    console.log(
      `review of ${lines} lines: longest frame before the overlay ${figures.frameMs} ms, ` +
        `painted ${figures.previewMs} ms after the click, heading focused ${figures.focusMs} ms after that, ` +
        `first key ${figures.keyMs} ms`,
    );
  }
  if (errors.length > 0) throw new Error(`page errors: ${errors.join("; ")}`);
  if (long.keyMs >= kLimitMs) throw new Error(`the first key took ${long.keyMs} ms, the limit is ${kLimitMs} ms`);
  if (long.frameMs > kLimitMs) throw new Error(`a frame before the overlay took ${long.frameMs} ms, the limit is ${kLimitMs} ms`);
} finally {
  await browser?.close();
  await bridge?.stop();
  rmSync(folder, { recursive: true, force: true });
}
