// Benchmark: the review of an import with 10,000 candidates in headless
// chromium, served by vaskel-dev-bridge. A real-schema library holds 2,500
// titles in four versions each (10,000 tracks with their audio files); a
// TXT list names the 2,500 titles without an artist, so every line is
// ambiguous with four candidates. Measures, from the click to the next
// painted frame: the preview, select all, clear all, one pick, the jump
// to the last line, and a preference change that re-runs the preview with
// 10,000 locks. Fails when a review action takes 1 s or more.
//
//   node bench/import_review_bench.mjs [BUILD-DIR]
//
// Needs a built tree (vaskel-dev-bridge, tests/vaskel-make-fixture-library),
// the page's npm packages in ui/ and Debian's chromium. Not run by the tests.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { makeFixtureLibrary, openLibrary, openPage, startBridge, timeToPaint } from "./support/page_bench.mjs";

const repo = resolve(import.meta.dirname, "..");
const buildDir = resolve(process.argv[2] ?? join(repo, "build"));

const kTitles = 2_500;
const kVersions = 4;
const kCandidates = kTitles * kVersions;
const kLimitMs = 1_000;

function makeLibrary(root) {
  const tracks = [];
  for (let title = 1; title <= kTitles; title += 1) {
    for (let version = 1; version <= kVersions; version += 1) {
      tracks.push({ title: `Song ${title}`, artist: `Artist ${title}`, album: `Version ${version}`, length: 200, audio: true });
    }
  }
  makeFixtureLibrary(buildDir, root, { schema: "3.0.2", tracks });
}

const countLine = (text) => document.querySelector(".ambiguous-heading small")?.textContent === text;

const folder = mkdtempSync(join(tmpdir(), "vaskel-bench-"));
const root = join(folder, "drive");
const list = join(folder, "list.txt");
let bridge;
let browser;
try {
  console.log(`making a library of ${kCandidates} tracks in ${kTitles} titles…`);
  makeLibrary(root);
  writeFileSync(list, Array.from({ length: kTitles }, (_, i) => `Song ${i + 1}`).join("\n") + "\n");
  bridge = await startBridge(buildDir, root, folder);
  browser = await openPage(folder, bridge.url, "sk");
  const { page, errors } = browser;
  await openLibrary(page);
  await page.locator(".library-toolbar .button.primary").click();
  await page.locator(".name-step input").fill("Bench");
  await page.locator(".wizard-footer .button.primary").click();
  await page.locator(".source-tabs button").nth(1).click();
  await bridge.post("/__test/dialogs", { answers: [list] });

  const all = (selected) => `${kTitles} riadkov · Vybrané ${selected} z ${kCandidates} možností`;
  const previewMs = await timeToPaint(page, () => page.locator(".wizard-footer .button.primary").click(), countLine, all(kTitles));
  const selectAllMs = await timeToPaint(page, () => page.locator(".selection-actions button").nth(0).click(), countLine, all(kCandidates));
  const clearAllMs = await timeToPaint(page, () => page.locator(".selection-actions button").nth(1).click(), countLine, all(0));
  const pickMs = await timeToPaint(page, () => page.locator(".ambiguous-candidate").first().click(), countLine, all(1));
  // The whole review is one list: End on its first line jumps to the last.
  const shown = () => document.querySelectorAll(".ambiguous-request").length;
  await page.locator(".ambiguous-candidate input").first().focus();
  const lastMs = await timeToPaint(
    page,
    () => page.keyboard.press("End"),
    (last) => [...document.querySelectorAll(".ambiguous-request .line-number")].some((n) => n.textContent === last),
    String(kTitles),
  );
  await page.locator(".selection-actions button").nth(0).click();
  await page.waitForFunction(countLine, all(kCandidates));
  // Every candidate goes as a lock; the merge keeps them all.
  const rerunMs = await timeToPaint(
    page,
    () => page.locator(".preference-toggle input").first().click(),
    (text) => !document.querySelector(".import-loading-splash") && document.querySelector(".ambiguous-heading small")?.textContent === text,
    all(kCandidates),
  );
  const lines = await page.evaluate(shown);

  console.log(`preview of ${kTitles} ambiguous lines: ${previewMs} ms`);
  console.log(`select all ${kCandidates}: ${selectAllMs} ms`);
  console.log(`clear all: ${clearAllMs} ms`);
  console.log(`one pick: ${pickMs} ms`);
  console.log(`End to the last line (${lines} lines in the DOM): ${lastMs} ms`);
  console.log(`preference change with ${kCandidates} locks: ${rerunMs} ms`);
  if (errors.length > 0) throw new Error(`page errors: ${errors.join("; ")}`);
  const slow = Object.entries({ selectAllMs, clearAllMs, pickMs, lastMs }).filter(([, ms]) => ms >= kLimitMs);
  if (slow.length > 0) throw new Error(`too slow (${kLimitMs} ms or more): ${slow.map(([name, ms]) => `${name} ${ms}`).join(", ")}`);
} finally {
  await browser?.close();
  await bridge?.stop();
  rmSync(folder, { recursive: true, force: true });
}
