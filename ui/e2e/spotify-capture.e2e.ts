// The capture script in Debian's chromium, on stand-in playlist pages served
// at the web player's own address. The titles it sets are recorded in the
// page, then replayed through the real capture loop and command of
// vaskel-dev-bridge, whose capture window replays them: the temporary list
// must hold positions 1 to the expected count, with placeholders only for
// rows the page rendered without data.
import { readFileSync } from "node:fs";
import { type IncomingMessage, request as httpRequest } from "node:http";

import type { BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { kCaptureTitlePrefix } from "./spotify/capture-message";
import {
  expectedLines,
  type FixtureConfig,
  fixturePage,
  generatedRows,
  withUnavailable,
} from "./spotify/fixture";
import { type Bridge, launchChromium, startBridge } from "./support";

const captureScript = readFileSync(new URL("../../src/spotify/capture_script.js", import.meta.url), "utf8");
const PLAYLIST_ID = "37i9dQZF1DXcBWIGoYBM5M";
const PLAYLIST_URL = `https://open.spotify.com/playlist/${PLAYLIST_ID}`;
const PAGE_TITLE = "Spotify – Web Player";

type Message = { kind: string; sequence: number; [key: string]: unknown };
type Track = { position: number; title: string; artist: string };

let bridge: Bridge;

beforeAll(async () => {
  bridge = await startBridge("vaskel-dev-bridge", ["--update-stub", "offline"]);
});

afterAll(async () => {
  // Every replay above went through one bridge process, which must have
  // survived them all.
  expect(bridge.process.exitCode).toBeNull();
  await bridge?.stop();
});

// Every title of every document and frame, recorded from the document's
// start. Each message title is followed by a wait, so every one is seen.
function recordTitles() {
  const titles: string[] = [];
  Object.defineProperty(window, "__titles", { value: titles });
  let last: string | null = null;
  new MutationObserver(() => {
    if (document.title !== last) {
      last = document.title;
      titles.push(last);
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

type Capture = { page: Page; context: BrowserContext; titles: () => Promise<string[]>; close: () => Promise<void> };

// A browser whose requests for `pages` get those documents and every other
// request fails; the capture script runs at the start of every document,
// as the capture window's web view runs it (here in frames too, which the
// script must notice itself). With `clock`, time is the test's: the long
// captures run in moments.
async function openCapture(
  pages: Record<string, string>,
  { clock = false, scriptCopies = 1 }: { clock?: boolean; scriptCopies?: number } = {},
): Promise<Capture> {
  const { context, close } = await launchChromium({ width: 1400, height: 1000 });
  await context.route("**/*", (route) => {
    const html = pages[route.request().url()];
    if (html === undefined) return route.abort();
    return route.fulfill({ status: 200, contentType: "text/html; charset=utf-8", body: html });
  });
  await context.addInitScript(recordTitles);
  for (let copy = 0; copy < scriptCopies; copy += 1) await context.addInitScript({ content: captureScript });
  const page = context.pages()[0] ?? (await context.newPage());
  if (clock) await page.clock.install();
  const titles = () => page.evaluate(() => [...((window as any).__titles as string[])]);
  return { page, context, titles, close };
}

const messagesOf = (titles: string[]): Message[] =>
  titles.filter((title) => title.startsWith(kCaptureTitlePrefix)).map((title) => JSON.parse(title.slice(kCaptureTitlePrefix.length)));

const ended = (titles: string[]) => messagesOf(titles).some((m) => m.kind === "done" || m.kind === "error");

// Runs the page until the script has sent "done" or "error".
async function runToEnd(capture: Capture, url: string, clock: boolean): Promise<string[]> {
  await capture.page.goto(url);
  if (clock) {
    for (let second = 0; second < 400 && !ended(await capture.titles()); second += 1) {
      await capture.page.clock.runFor(1000);
    }
  } else {
    await expect.poll(async () => ended(await capture.titles()), { timeout: 90_000, interval: 250 }).toBe(true);
  }
  return capture.titles();
}

async function capturePlaylist(config: FixtureConfig, clock: boolean, url = PLAYLIST_URL) {
  const capture = await openCapture({ [url]: fixturePage(config) }, { clock });
  try {
    return await runToEnd(capture, url, clock);
  } finally {
    await capture.close();
  }
}

// A request of its own connection: the bridge's event streams and calls
// never share one.
function request(method: string, path: string, body = "", headers: Record<string, string> = {}) {
  return new Promise<IncomingMessage>((resolve, reject) => {
    const sent = httpRequest(
      `${bridge.origin}${path}`,
      { method, headers: { ...headers, "X-Vaskel-Token": bridge.token }, agent: false },
      resolve,
    );
    sent.on("error", reject);
    sent.end(body);
  });
}

// One call of the page over the bridge's wire, as the page's bridge makes
// it, with the events that arrive before its answer.
async function callWithEvents(cmd: string, args: object) {
  const stream = await request("GET", "/__ipc/stream");
  stream.setEncoding("utf8");
  const frames = stream[Symbol.asyncIterator]();
  let buffered = "";
  const next = async () => {
    while (!buffered.includes("\n\n")) buffered += (await frames.next()).value;
    const frame = buffered.slice(0, buffered.indexOf("\n\n"));
    buffered = buffered.slice(frame.length + 2);
    return JSON.parse(/^data: (.*)$/m.exec(frame)![1]);
  };
  const { client } = await next();
  const posted = await request("POST", "/__ipc/call", JSON.stringify({ id: 1, cmd, args }), {
    "X-Vaskel-Client": client,
  });
  expect(posted.statusCode).toBe(200);
  const events: unknown[] = [];
  for (;;) {
    const message = await next();
    if (message.kind === "event") events.push(message.payload);
    if (message.kind === "reply") {
      stream.destroy();
      return { reply: message, events };
    }
  }
}

// The recorded titles through the command: the capture window of the
// bridge replays them into the real capture loop.
async function replay(titles: string[]) {
  const given = await request("POST", "/__test/capture-transcript", JSON.stringify({ titles }));
  expect(given.statusCode).toBe(200);
  return callWithEvents("load_spotify_track_list", { url: PLAYLIST_URL, language: "sk" });
}

// What every run of the script keeps to: one message per title, numbered
// from 1 without a gap, keys in their order, at most 8 tracks per message.
function checkFraming(messages: Message[]) {
  expect(messages.map((m) => m.sequence)).toEqual(messages.map((_, index) => index + 1));
  for (const message of messages) {
    if (message.kind === "error") {
      expect(Object.keys(message)).toEqual(["kind", "error", "sequence"]);
      continue;
    }
    expect(Object.keys(message)).toEqual(["kind", "playlistName", "expectedCount", "tracks", "sequence"]);
    const tracks = message.tracks as Track[];
    if (message.kind === "done") expect(tracks).toEqual([]);
    else expect(tracks.length).toBeGreaterThanOrEqual(1);
    expect(tracks.length).toBeLessThanOrEqual(8);
  }
  expect(messages.filter((m) => m.kind === "done" || m.kind === "error")).toHaveLength(1);
  expect(messages.at(-1)!.kind).toMatch(/^(done|error)$/);
}

const sentTracks = (messages: Message[]) => messages.flatMap((m) => (m.tracks as Track[] | undefined) ?? []);

async function expectCapturedList(titles: string[], config: FixtureConfig, stated: number, name: string) {
  const { reply, events } = await replay(titles);
  const lines = expectedLines(config, stated);
  expect(reply.ok).toBe(true);
  expect(reply.value).toEqual({
    path: expect.stringMatching(new RegExp(`/vaskel/spotify-${PLAYLIST_ID}-\\d+-\\d+\\.txt$`)),
    fileName: `Spotify – ${name}`,
    lineCount: lines.length,
    sourceKind: "spotify",
    playlistName: name,
  });
  expect(readFileSync(reply.value.path, "utf8")).toBe(lines.map((line) => line + "\r\n").join(""));
  // One event once the window is up, one for every message read.
  const messages = messagesOf(titles);
  expect(events).toHaveLength(1 + messages.length);
  expect(events[0]).toEqual({ loaded: 0, expected: 0, playlistName: "Spotify playlist" });
  expect(events.at(-1)).toEqual({ loaded: lines.length, expected: lines.length, playlistName: name });
}

describe("a playlist the script captures", () => {
  it("reads 30 rows of every kind, in real time, with the grid's count", async () => {
    const rows = withUnavailable(generatedRows(30), [9, 30]);
    rows[4] = { kind: "links", title: "Zlomený \ud800 znak", artists: ["Ľ\udc00"] };
    const config: FixtureConfig = {
      name: "  Letná\u00a0 párty   2024 ",
      countText: null,
      rows,
      changing: [20],
    };
    const titles = await capturePlaylist(config, false);
    const messages = messagesOf(titles);
    checkFraming(messages);
    expect(titles[0]).toBe(PAGE_TITLE);
    expect(messages.at(-1)).toEqual({
      kind: "done",
      playlistName: "Letná párty 2024",
      expectedCount: 30,
      tracks: [],
      sequence: messages.length,
    });
    // A row whose data changed between two reads is sent again; the later
    // data wins. (In real time a slow read may find it changed already.)
    const twenty = sentTracks(messages).filter((track) => track.position === 20);
    expect(twenty.at(-1)!.title).toBe("Pieseň č. 20");
    expect(twenty.every((t) => ["Predchádzajúca pieseň", "Pieseň č. 20"].includes(t.title))).toBe(true);
    expect(sentTracks(messages).find((track) => track.position === 5)).toEqual({
      position: 5,
      title: "Zlomený \ufffd znak",
      artist: "Ľ\ufffd",
    });
    // Placeholders for the two rows without data, sent last, before "done".
    expect(messages.at(-2)!.tracks).toEqual([
      { position: 9, artist: "Spotify", title: "Unavailable item #9" },
      { position: 30, artist: "Spotify", title: "Unavailable item #30" },
    ]);
    await expectCapturedList(titles, config, 30, "Letná párty 2024");
  });

  it("reads cells without column indexes by their order", async () => {
    const config: FixtureConfig = { name: "Bez indexov", countText: "12 skladieb", rows: generatedRows(12), noColumnIndex: true };
    const titles = await capturePlaylist(config, true);
    checkFraming(messagesOf(titles));
    await expectCapturedList(titles, config, 12, "Bez indexov");
  });

  it("revisits a block of 500 rows that the list skipped, with rows changing while scrolling", { timeout: 180_000 }, async () => {
    const config: FixtureConfig = {
      name: "Päťsto",
      countText: "500 skladieb",
      rows: withUnavailable(generatedRows(500), [77, 301, 499]),
      skippedBlock: [200, 240],
      changing: [60, 150, 420],
    };
    const titles = await capturePlaylist(config, true);
    const messages = messagesOf(titles);
    checkFraming(messages);
    // Rows first shown with another track's data are sent again once they
    // show their own.
    for (const position of [60, 150, 420]) {
      const sent = sentTracks(messages).filter((track) => track.position === position);
      expect(sent.map((track) => track.title)).toEqual(["Predchádzajúca pieseň", `Pieseň č. ${position}`]);
    }
    await expectCapturedList(titles, config, 500, "Päťsto");
  });

  it("places the revisits of a long playlist by its stated count", { timeout: 300_000 }, async () => {
    // 10,000 rows: the first 500 are captured. Placed by the capped target
    // of 500, the revisits of positions 300 to 345 would land near row
    // 6,000 and never find them.
    const config: FixtureConfig = {
      name: "Desaťtisíc",
      countText: "10,000 songs",
      rows: withUnavailable(generatedRows(10_000), [5, 450]),
      skippedBlock: [300, 345],
    };
    const titles = await capturePlaylist(config, true);
    const messages = messagesOf(titles);
    checkFraming(messages);
    expect(messages.every((m) => m.kind !== "batch" || m.expectedCount === 10_000)).toBe(true);
    expect(sentTracks(messages).every((track) => track.position <= 500)).toBe(true);
    await expectCapturedList(titles, config, 500, "Desaťtisíc");
  });
});

describe("a page the script cannot capture", () => {
  const thirty = generatedRows(30);
  const cases: { name: string; config: FixtureConfig; error: string; url?: string }[] = [
    {
      name: "a track list that never appears",
      config: { name: "N", countText: "30 songs", rows: thirty, noTrackList: true },
      error: "SPOTIFY_SCROLL_PAGE_NOT_READY",
    },
    {
      name: "neither a header count nor a grid count, on the www host",
      config: { name: "N", countText: null, rowCount: null, rows: thirty },
      error: "SPOTIFY_SCROLL_COUNT_MISSING",
      url: `https://www.open.spotify.com/playlist/${PLAYLIST_ID}`,
    },
    {
      name: "a grid count that is no number",
      config: { name: "N", countText: "no count here", rowCount: "many" as unknown as number, rows: thirty },
      error: "SPOTIFY_SCROLL_COUNT_MISSING",
    },
    {
      name: "nothing that scrolls",
      config: { name: "N", countText: "30 songs", rows: thirty, noViewport: true },
      error: "SPOTIFY_SCROLL_VIEWPORT_MISSING",
    },
    {
      name: "a page that refuses to scroll",
      config: { name: "N", countText: "30 songs", rows: thirty, throwOnScroll: true },
      error: "SPOTIFY_SCROLL_SCRIPT: Error: scrolling refused by the page",
    },
  ];
  for (const c of cases) {
    it(`reports ${c.error} for ${c.name}`, async () => {
      const titles = await capturePlaylist(c.config, true, c.url);
      expect(messagesOf(titles)).toEqual([{ kind: "error", error: c.error, sequence: 1 }]);
      const { reply } = await replay(titles);
      expect(reply).toEqual({ kind: "reply", id: 1, ok: false, error: c.error });
    });
  }

  it("waits about 20 seconds for a late track list", async () => {
    const config: FixtureConfig = { name: "Neskoro", countText: "5 songs", rows: generatedRows(5), readyAfterMs: 19_000 };
    const titles = await capturePlaylist(config, true);
    expect(messagesOf(titles).at(-1)!.kind).toBe("done");
  });
});

describe("where the script does nothing", () => {
  const playlist = fixturePage({ name: "N", countText: "30 songs", rows: generatedRows(30) });

  // Runs the pages for a simulated minute and gives every document's titles
  // and whether the script marked it.
  async function quietRun(pages: Record<string, string>, url: string) {
    const capture = await openCapture(pages, { clock: true });
    try {
      await capture.page.goto(url);
      await capture.page.clock.runFor(60_000);
      const seen = [];
      for (const frame of capture.page.frames()) {
        seen.push(
          await frame.evaluate(() => ({
            titles: [...((window as any).__titles as string[])],
            marked: "__vaskelSpotifyCaptureStarted" in window,
          })),
        );
      }
      return seen;
    } finally {
      await capture.close();
    }
  }

  it("on another host", async () => {
    const url = `https://example.com/playlist/${PLAYLIST_ID}`;
    expect(await quietRun({ [url]: playlist }, url)).toEqual([{ titles: [PAGE_TITLE], marked: false }]);
  });

  it("in a frame of a playlist page", async () => {
    const top = "https://example.com/frames";
    const framed = `https://open.spotify.com/playlist/${PLAYLIST_ID}?framed`;
    const pages = { [top]: `<title>Frames</title><iframe src="${framed}"></iframe>`, [framed]: playlist };
    expect(await quietRun(pages, top)).toEqual([
      { titles: ["Frames"], marked: false },
      { titles: [PAGE_TITLE], marked: false },
    ]);
  });

  it("a second time in one document", async () => {
    const config: FixtureConfig = { name: "Raz", countText: "30 songs", rows: generatedRows(30) };
    const capture = await openCapture({ [PLAYLIST_URL]: fixturePage(config) }, { clock: true, scriptCopies: 2 });
    try {
      const titles = await runToEnd(capture, PLAYLIST_URL, true);
      checkFraming(messagesOf(titles));
      await capture.page.evaluate(captureScript);
      await capture.page.clock.runFor(60_000);
      expect(await capture.titles()).toEqual(titles);
      expect(await capture.page.evaluate(() => (window as any).__vaskelSpotifyCaptureStarted)).toBe(true);
      await expectCapturedList(titles, config, 30, "Raz");
    } finally {
      await capture.close();
    }
  });
});
