// Benchmark: the track panel of a very long playlist in headless chromium,
// served by vaskel-dev-bridge. A real-schema library of 100,000 tracks and
// 5,000 playlists, whose first playlist holds about 25,000 shown tracks and
// the next one 20 (the anchor). For each, the median of five selections:
// from the click on it in the tree to the frame that shows its rows, then,
// for an arrow key pressed at once, from the key's time stamp to the frame
// after the page handled it; and the memory of the page's renderer process
// with the playlist shown; then End, Home and End again in its track list,
// from the key's time stamp to the frame that shows the last or first
// track, and which frame after the key that is: the first End waits for its
// rows to be fetched, Home and the second End find them held. Beside them,
// the backend's own part, run by vaskel-invoke (a whole process): the
// page's first request of load_playlist_tracks, and the whole list.
// Fails when the long playlist takes more than 200 ms to show, its next
// key more than 50 ms, or the renderer 300 MB, or when Home or the second
// End shows its track later than the first frame after the key.
//
//   node bench/library_tracks_bench.mjs [BUILD-DIR]
//
// Needs a built tree (vaskel-dev-bridge, bench/vaskel-make-synthetic-library),
// the page's npm packages in ui/ and Debian's chromium. Not run by the tests.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import {
  failOver,
  jumpTimer,
  keyTimer,
  makeSyntheticLibrary,
  openLibrary,
  openPage,
  startBridge,
  timeToPaint,
} from "./support/page_bench.mjs";

const repo = resolve(import.meta.dirname, "..");
const buildDir = resolve(process.argv[2] ?? join(repo, "build"));

const kTracks = 100_000;
const kPlaylists = 5_000;
// Every 50th track of the library is not available and not shown.
const kLongest = 25_510;
// The other 4,749 playlists hold 20 entries each.
const kEntries = kLongest + 4_749 * 20;
const kRuns = 5;
const kShowLimitMs = 200;
const kKeyLimitMs = 50;
const kMemoryLimitMb = 300;
// The rows of the page's first request for a playlist (use-playlist-tracks.ts).
const kFirstRows = 60;

// The resident memory of the largest renderer process of the browser whose
// profile is `profile`: the page's.
function rendererMb(profile) {
  let largest = 0;
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!command.includes("--type=renderer") || !command.includes(profile)) continue;
      const resident = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (resident) largest = Math.max(largest, Number(resident[1]) / 1024);
    } catch {
      // The process ended meanwhile.
    }
  }
  return Math.round(largest);
}

// Milliseconds that vaskel-invoke takes to load the tracks of `playlistId`,
// those in `range` ({offset, limit}) or all of them.
function invokeMs(playlistId, range = {}) {
  const start = process.hrtime.bigint();
  const args = JSON.stringify({ root, playlistId, ...range });
  const run = spawnSync(join(buildDir, "vaskel-invoke"), ["load_playlist_tracks", args], {
    encoding: "utf8",
    maxBuffer: 1 << 28,
  });
  if (run.status !== 0) throw new Error(`vaskel-invoke failed: ${run.stderr}`);
  return Math.round(Number(process.hrtime.bigint() - start) / 1e6);
}

// Shows the `nth` playlist of the tree (from 0) and times it and the next
// key; answers the times and the number of tracks the panel counts.
async function show(page, nth, profile) {
  const shown = (nth) => {
    const selected = document.querySelectorAll(".tree-select")[nth];
    const heading = document.querySelector(".track-panel-heading h1");
    return (
      heading?.textContent === selected?.querySelector("span")?.textContent &&
      document.querySelector(".global-status") === null &&
      document.querySelector(".track-table .track-row:not(.track-header):not(.track-placeholder)") !== null
    );
  };
  const showMs = await timeToPaint(page, () => page.locator(".tree-select").nth(nth).click(), shown, nth);
  const keyMs = await keyTimer(page, () => page.keyboard.press("ArrowDown"));
  // End and Home in the track list itself: how soon its last and first rows show.
  await page.locator(".track-table").focus();
  const rows = Number(await page.locator(".track-table [aria-setsize]").first().getAttribute("aria-setsize"));
  const jump = (key, position) => jumpTimer(page, () => page.keyboard.press(key), ".track-table", position, ".track-main");
  const fetchedEnd = await jump("End", rows);
  const home = await jump("Home", 1);
  const end = await jump("End", rows);
  const tracks = await page.locator(".track-panel-heading small").textContent();
  const id = await page.evaluate((nth) => document.querySelectorAll(".tree-select")[nth].closest("[id^=tree-item-]")?.id.slice("tree-item-".length), nth);
  return {
    showMs,
    keyMs,
    fetchedEnd,
    end,
    home,
    tracks,
    memoryMb: rendererMb(profile),
    firstRangeMs: invokeMs(Number(id), { offset: 0, limit: kFirstRows }),
    invokeMs: invokeMs(Number(id)),
  };
}

const folder = mkdtempSync(join(tmpdir(), "vaskel-bench-"));
const root = join(folder, "drive");
let bridge;
let browser;
try {
  console.log(`making a library of ${kTracks} tracks and ${kPlaylists} playlists, ${kLongest} entries in one…`);
  makeSyntheticLibrary(buildDir, root, kTracks, kPlaylists, kEntries, kLongest);
  bridge = await startBridge(buildDir, root, folder);
  browser = await openPage(folder, bridge.url, "sk");
  const { page, errors } = browser;
  await openLibrary(page);
  await page.locator(".tree-item").first().locator(".tree-toggle").click();

  // The median of a few runs, each playlist in turn, as the machine's load
  // moves a single one by tens of milliseconds. The first child of the
  // first folder is the long playlist, the second the short one.
  const runs = { long: [], short: [] };
  for (let run = 0; run < kRuns; run += 1) {
    runs.long.push(await show(page, 1, join(folder, "profile")));
    runs.short.push(await show(page, 2, join(folder, "profile")));
  }
  const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
  const summary = (list) => ({
    showMs: median(list.map((r) => r.showMs)),
    keyMs: median(list.map((r) => r.keyMs)),
    memoryMb: Math.max(...list.map((r) => r.memoryMb)),
    firstRangeMs: median(list.map((r) => r.firstRangeMs)),
    invokeMs: median(list.map((r) => r.invokeMs)),
    fetchedEndMs: median(list.map((r) => r.fetchedEnd.ms)),
    fetchedEndFrame: median(list.map((r) => r.fetchedEnd.frame)),
    endMs: median(list.map((r) => r.end.ms)),
    homeMs: median(list.map((r) => r.home.ms)),
    latestFrame: Math.max(...list.flatMap((r) => [r.end.frame, r.home.frame])),
    tracks: list[0].tracks,
  });
  const long = summary(runs.long);
  const short = summary(runs.short);
  for (const [name, figures] of [["long", long], ["short", short]]) {
    console.log(
      `${name} playlist (${figures.tracks}): shown ${figures.showMs} ms after the click, next key ${figures.keyMs} ms, ` +
        `renderer at most ${figures.memoryMb} MB; vaskel-invoke load_playlist_tracks: the first ${kFirstRows} ` +
        `${figures.firstRangeMs} ms, the whole list ${figures.invokeMs} ms; ` +
        `End shows the last track ${figures.fetchedEndMs} ms after the key (frame ${figures.fetchedEndFrame}, fetched), ` +
        `then Home the first ${figures.homeMs} ms and End the last ${figures.endMs} ms after the key, ` +
        `at latest in frame ${figures.latestFrame} after it`,
    );
  }
  if (errors.length > 0) throw new Error(`page errors: ${errors.join("; ")}`);
  failOver([
    long.showMs > kShowLimitMs && `shown in ${long.showMs} ms, the limit is ${kShowLimitMs} ms`,
    long.keyMs > kKeyLimitMs && `the next key took ${long.keyMs} ms, the limit is ${kKeyLimitMs} ms`,
    long.memoryMb > kMemoryLimitMb && `the renderer took ${long.memoryMb} MB, the limit is ${kMemoryLimitMb} MB`,
    long.latestFrame > 1 && `Home or End showed its held track only in frame ${long.latestFrame} after the key`,
  ]);
} finally {
  await browser?.close();
  await bridge?.stop();
  rmSync(folder, { recursive: true, force: true });
}
