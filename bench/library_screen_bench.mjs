// Benchmark: the library screen of a large library in headless chromium,
// served by vaskel-dev-bridge. Opens a real-schema library of 5,000
// playlists (folders of 20) whose first playlist holds 5,000 tracks, shows
// that playlist, then types into the playlist search one key at a time and
// measures each keystroke from the key press to the next painted frame.
// Fails when a keystroke takes 1 s or more.
//
//   node bench/library_screen_bench.mjs [BUILD-DIR] [--language sk|en]
//
// Needs a built tree (vaskel-dev-bridge, bench/vaskel-make-synthetic-library),
// the page's npm packages in ui/ and Debian's chromium. Not run by the tests.
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { makeSyntheticLibrary, openPage, startBridge, timeToPaint } from "./support/page_bench.mjs";

const repo = resolve(import.meta.dirname, "..");

const args = process.argv.slice(2);
const languageAt = args.indexOf("--language");
const language = languageAt >= 0 ? args.splice(languageAt, 2)[1] : "en";
const buildDir = resolve(args[0] ?? join(repo, "build"));

const kTracks = 20_000;
const kPlaylists = 5_000;
const kEntries = 60_000;
// Every 50th track of the library is not available and not shown: 5,102
// entries show as 5,000 rows.
const kLongest = 5_102;
const kShownTracks = 5_000;
const kLimitMs = 1_000;

// The titles of the tree items that the sidebar should show for `search`
// when no folder was opened by hand: every kept node while a search runs,
// else the top-level ones. Written apart from the page, to check it. The
// page draws only the items in and near its view, from the top.
function expectedItems(roots, search) {
  const needle = search.trim().toLocaleLowerCase();
  if (!needle) return roots.map((node) => node.title);
  const shown = [];
  const visit = (node) => {
    const at = shown.length;
    shown.push(node.title);
    const childMatched = node.children.map(visit).some(Boolean);
    if (childMatched || node.title.toLocaleLowerCase().includes(needle)) return true;
    shown.length = at;
    return false;
  };
  roots.forEach(visit);
  return shown;
}

// Each key pressed in the search box, timed in the page from its keydown:
// until the box shows the key (the next painted frame), and until the
// tree shows the right items for the new text (the frame after that).
// Also the longest task that blocked the page meanwhile.
async function typeTimed(page, keys, roots) {
  await page.evaluate(() => {
    const afterPaint = (then) => requestAnimationFrame(() => setTimeout(then, 0));
    window.__longestTask = 0;
    // Arms the timing of the next key: `window.__measured` then resolves
    // once the tree shows `titles`, in order.
    window.__measureKey = (titles) => {
      window.__measured = new Promise((resolve) => {
        const input = document.querySelector(".search-box input");
        // The drawn items are the first of `titles`, enough to fill the
        // view, in a spacer as high as all of them.
        const shows = () => {
          const tree = document.querySelector(".playlist-tree");
          const items = [...document.querySelectorAll(".tree-select span")];
          const spacer = document.querySelector(".tree-rows");
          const full = items.length === titles.length || items.length * 34 >= tree.clientHeight;
          const height = spacer ? spacer.getBoundingClientRect().height : 0;
          return full && Math.abs(height - titles.length * 34) < 1 && items.every((item, i) => item.title === titles[i]);
        };
        input.addEventListener(
          "keydown",
          () => {
            const start = performance.now();
            const times = {};
            afterPaint(() => (times.echo = performance.now() - start));
            const poll = () => {
              if (!shows()) return requestAnimationFrame(poll);
              afterPaint(() => resolve({ ...times, shown: performance.now() - start }));
            };
            requestAnimationFrame(poll);
          },
          { capture: true, once: true },
        );
      });
    };
  });
  const times = [];
  let text = "";
  for (const key of keys) {
    text = key === "Backspace" ? text.slice(0, -1) : text + (key === "Space" ? " " : key);
    await page.evaluate((titles) => window.__measureKey(titles), expectedItems(roots, text));
    await page.keyboard.press(key);
    times.push(await page.evaluate(() => window.__measured));
  }
  return { times, longestTask: await page.evaluate(() => window.__longestTask) };
}

const folder = mkdtempSync(join(tmpdir(), "vaskel-bench-"));
const root = join(folder, "drive");
let bridge;
let browser;
try {
  console.log(`making a library of ${kPlaylists} playlists and ${kTracks} tracks, ${kShownTracks} shown in one playlist…`);
  makeSyntheticLibrary(buildDir, root, kTracks, kPlaylists, kEntries, kLongest);
  bridge = await startBridge(buildDir, root, folder);
  browser = await openPage(folder, bridge.url, language);
  const { page, errors } = browser;

  // The longest task that blocked the page since the last reset.
  await page.evaluate(() => {
    window.__longestTask = 0;
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) window.__longestTask = Math.max(window.__longestTask, task.duration);
    }).observe({ type: "longtask" });
  });
  const longestTask = () => page.evaluate(() => window.__longestTask);
  const idle = () => document.querySelector(".global-status") === null;
  const openMs = await timeToPaint(
    page,
    () => page.locator(".drive-card").click(),
    () => document.querySelector(".playlist-tree .tree-item") !== null && document.querySelector(".global-status") === null,
  );
  await page.locator(".tree-item").first().locator(".tree-toggle").click();
  const tableMs = await timeToPaint(
    page,
    () => page.locator(".tree-select").nth(1).click(),
    (rows) => document.querySelectorAll(".track-row:not(.track-header)").length === rows && document.querySelector(".global-status") === null,
    kShownTracks,
  );
  await page.waitForFunction(idle);
  const tableTask = await longestTask();
  await page.locator(".tree-item").first().locator(".tree-toggle").click();

  await page.locator(".search-box input").focus();
  // "e" matches every playlist ("Set", "Folder"): the whole tree opens.
  const query = ["e", "Backspace", ..."Set 4999".split("").map((c) => (c === " " ? "Space" : c))];
  const clear = Array(8).fill("Backspace");
  const { roots } = JSON.parse(
    spawnSync(join(buildDir, "vaskel-invoke"), ["load_playlist_browser", JSON.stringify({ root })], { encoding: "utf8" }).stdout,
  );
  const { times, longestTask: typingTask } = await typeTimed(page, [...query, ...clear], roots);
  // The last items of the whole tree, once scrolled to the bottom.
  await page.locator(".search-box input").fill("e");
  await page.locator(".playlist-tree").evaluate((tree) => (tree.scrollTop = tree.scrollHeight));
  const allItems = expectedItems(roots, "e");
  await page.waitForFunction(
    (last) => [...document.querySelectorAll(".tree-select span")].at(-1)?.title === last,
    allItems.at(-1),
    { timeout: 10_000 },
  );
  await page.locator(".search-box input").fill("");
  const items = await page.locator(".tree-item").count();
  if (errors.length) throw new Error(`page errors: ${errors.join("; ")}`);

  const labels = [...query, ...clear];
  console.log(`language ${language}; open library ${openMs} ms; show the ${kShownTracks}-track playlist ${tableMs} ms (longest blocking task ${tableTask.toFixed(0)} ms)`);
  console.log("filter keystrokes, ms from the key press until the box shows it / until the tree shows the result:");
  times.forEach(({ echo, shown }, i) => console.log(`  ${labels[i].padEnd(9)} ${echo.toFixed(0).padStart(5)} ${shown.toFixed(0).padStart(6)}`));
  const worst = Math.max(...times.map((t) => t.shown));
  const sorted = times.map((t) => t.shown).sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(`worst ${worst.toFixed(0)} ms, median ${median.toFixed(0)} ms, limit ${kLimitMs} ms; longest blocking task ${typingTask.toFixed(0)} ms; ${items} tree items drawn at the end`);
  process.exitCode = worst < kLimitMs ? 0 : 1;
} finally {
  await browser?.close();
  await bridge?.stop();
  rmSync(folder, { recursive: true, force: true });
}
