// The capture script: the capture window has the web view run it at the
// start of every document of its top frame. On a public playlist page of
// the Spotify web player it waits for the track list, reads the playlist's
// name and stated count, scrolls the virtualised list step by step and
// reports every row it can read through the document title, one message
// per title, prefixed so the native side can tell them from the page's own
// titles. It never clicks, types, navigates or sends a request: it only
// scrolls one container, dispatches scroll events on it and sets the title.
(() => {
  "use strict";

  const PREFIX = "__VASKEL_SPOTIFY_CAPTURE__:";
  const MAX_TRACKS = 500;
  const MESSAGE_BATCH_SIZE = 8;
  const FALLBACK_NAME = "Spotify playlist";
  const PLACEHOLDER_ARTIST = "Spotify";
  const PLACEHOLDER_TITLE = "Unavailable item #";
  const WEB_PLAYER_HOST = "open.spotify.com";

  const PAGE = '[data-testid="playlist-page"]';
  const TRACK_LIST = '[data-testid="playlist-tracklist"]';
  const GRID = '[data-testid="playlist-tracklist"][role="grid"]';
  const ROWS = '[data-testid="playlist-tracklist"] [role="row"]';
  const TITLE_CELL = '[role="gridcell"][aria-colindex="2"]';
  const TRACK_LINK = '[data-testid="internal-track-link"], a[href^="/track/"]';

  // WebKit reports only the last title set within one task; every message
  // is followed by a wait, so none is lost.
  const MESSAGE_WAIT = 120;
  const POLL_WAIT = 250;
  const POLLS = 80;
  const TOP_WAIT = 450;
  const STEP_WAIT = 430;
  const BOTTOM_STEP_WAIT = 750;
  const SCROLL_STEPS = 240;
  const GAP_PASSES = 4;

  if (window.top !== window) return;
  const host = location.hostname;
  if (host !== WEB_PLAYER_HOST && host !== "www." + WEB_PLAYER_HOST) return;
  if (window.__vaskelSpotifyCaptureStarted) return;
  window.__vaskelSpotifyCaptureStarted = true;

  let sequence = 0;

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // One line of single spaces. A lone surrogate from the page would make
  // the whole message unreadable for the native side, so it is replaced.
  function clean(value) {
    if (value === undefined || value === null) return "";
    let text = String(value);
    if (typeof text.toWellFormed === "function") text = text.toWellFormed();
    return text.replace(/\s+/g, " ").trim();
  }

  async function emit(message) {
    sequence += 1;
    document.title = PREFIX + JSON.stringify({ ...message, sequence });
    await sleep(MESSAGE_WAIT);
  }

  async function emitTracks(base, tracks) {
    for (let start = 0; start < tracks.length; start += MESSAGE_BATCH_SIZE) {
      await emit({ ...base, tracks: tracks.slice(start, start + MESSAGE_BATCH_SIZE) });
    }
  }

  // "1,234 songs" and "1 234" read as 1234: separators between groups of
  // digits are dropped.
  function numberFromText(text) {
    const run = /^[0-9 .,]+/.exec(clean(text));
    if (run === null) return 0;
    const digits = run[0].replace(/[^0-9]/g, "");
    return digits === "" ? 0 : Number(digits);
  }

  function integerAttribute(element, name) {
    const value = element?.getAttribute(name);
    if (value === null || value === undefined || value.trim() === "") return null;
    const number = Number(value);
    return Number.isInteger(number) ? number : null;
  }

  function playlistHeader(page) {
    const titleElement = page.querySelector('[data-testid="entityTitle"]');
    const name = clean(titleElement?.textContent) || FALLBACK_NAME;

    // The count stands in the header as "N songs" followed by ", duration".
    let headerCount = 0;
    if (titleElement !== null) {
      let region = titleElement;
      for (let level = 0; level < 3 && region.parentElement !== null; level += 1) {
        region = region.parentElement;
      }
      for (const span of region.querySelectorAll('span[data-encore-id="text"]')) {
        const next = span.nextSibling;
        if (next === null || !clean(next.textContent).startsWith(",")) continue;
        const count = numberFromText(span.textContent);
        if (count > 0) {
          headerCount = count;
          break;
        }
      }
    }

    const rowCount = integerAttribute(page.querySelector(GRID), "aria-rowcount");
    const gridCount = rowCount === null ? 0 : Math.max(0, rowCount - 1);
    return { name, count: headerCount > 0 ? headerCount : gridCount };
  }

  function scrollViewport(page) {
    for (const element of document.querySelectorAll("[data-overlayscrollbars-viewport]")) {
      if (element.contains(page)) return element;
    }
    // The elements that contain the page are the page and its ancestors;
    // the outermost scrolling one wins.
    const chain = [];
    for (let element = page; element !== null; element = element.parentElement) chain.unshift(element);
    for (const element of chain) {
      const overflow = getComputedStyle(element).overflowY;
      if ((overflow === "auto" || overflow === "scroll") && element.scrollHeight > element.clientHeight) {
        return element;
      }
    }
    return null;
  }

  function renderedRows(page, limit) {
    const tracks = [];
    const observed = [];
    for (const row of page.querySelectorAll(ROWS)) {
      const index = integerAttribute(row, "aria-rowindex");
      if (index === null || index <= 1) continue; // the heading row, or no usable index
      const position = index - 1;
      if (position > limit) continue;
      observed.push(position);

      const cell = row.querySelector(TITLE_CELL) ?? row.querySelectorAll(':scope > [role="gridcell"]')[1];
      if (cell === undefined || cell === null) continue;
      const link = cell.querySelector(TRACK_LINK);
      const lines = String(cell.innerText ?? "")
        .split(/\r?\n/)
        .map(clean)
        .filter((line) => line !== "" && line !== "E"); // "E" marks explicit tracks

      const title = clean(link?.textContent) || lines[0] || "";
      const artistLinks = cell.querySelectorAll('a[href^="/artist/"]');
      let artist;
      if (artistLinks.length > 0) {
        artist = Array.from(artistLinks, (a) => clean(a.textContent))
          .filter((text) => text !== "")
          .join(", ");
      } else {
        artist = lines.length >= 2 ? lines[lines.length - 1] : "";
      }
      if (artist === "" && title !== "") {
        // The cell's label reads like "Title – Artist".
        let label = clean(cell.getAttribute("aria-label"));
        const at = label.indexOf(title);
        if (at >= 0) label = label.slice(0, at) + label.slice(at + title.length);
        artist = label.replace(/^[-\u2013\u2014,\s]+/, "").replace(/[-\u2013\u2014,\s]+$/, "");
      }
      if (title !== "" && artist !== "") tracks.push({ position, title, artist });
    }
    return { tracks, observed };
  }

  async function waitForPage() {
    let page = null;
    for (let poll = 0; poll < POLLS; poll += 1) {
      page = document.querySelector(PAGE);
      if (page !== null && page.querySelector(TRACK_LIST) !== null) return page;
      await sleep(POLL_WAIT);
    }
    return page !== null && page.querySelector(TRACK_LIST) !== null ? page : null;
  }

  async function run() {
    const page = await waitForPage();
    if (page === null) return emit({ kind: "error", error: "SPOTIFY_SCROLL_PAGE_NOT_READY" });
    const header = playlistHeader(page);
    if (!(header.count > 0)) return emit({ kind: "error", error: "SPOTIFY_SCROLL_COUNT_MISSING" });
    const target = Math.min(header.count, MAX_TRACKS);
    const viewport = scrollViewport(page);
    if (viewport === null) return emit({ kind: "error", error: "SPOTIFY_SCROLL_VIEWPORT_MISSING" });

    const base = { kind: "batch", playlistName: header.name, expectedCount: header.count };
    const seen = new Map();
    const observed = new Set();
    const maximum = () => Math.max(0, viewport.scrollHeight - viewport.clientHeight);

    const scrollTo = (top) => {
      viewport.scrollTop = top;
      viewport.dispatchEvent(new Event("scroll", { bubbles: true }));
    };

    // A read step: every rendered row afresh; rows new or changed since
    // they were last sent go out.
    const capture = async () => {
      const rows = renderedRows(page, target);
      for (const position of rows.observed) observed.add(position);
      const fresh = [];
      for (const track of rows.tracks) {
        const sent = seen.get(track.position);
        if (sent !== undefined && sent.title === track.title && sent.artist === track.artist) continue;
        seen.set(track.position, track);
        fresh.push(track);
      }
      if (fresh.length > 0) await emitTracks(base, fresh);
    };

    const moveTo = async (top, wait) => {
      scrollTo(Math.min(Math.max(top, 0), maximum()));
      await sleep(wait);
      await capture();
    };

    scrollTo(0);
    await sleep(TOP_WAIT);
    await capture();

    let lastTarget = -1;
    for (let step = 0; step < SCROLL_STEPS && seen.size < target; step += 1) {
      const bottom = maximum();
      const next = Math.min(bottom, viewport.scrollTop + Math.max(180, 0.38 * viewport.clientHeight));
      if (next <= lastTarget + 1) break;
      lastTarget = next;
      await moveTo(next, next >= bottom - 2 ? BOTTOM_STEP_WAIT : STEP_WAIT);
    }

    // A virtualised list can skip a block of rows even with small steps:
    // the missing positions are revisited where they lie in the whole list,
    // which the stated count measures (the capped target would look far too
    // low down on a playlist longer than the cap).
    for (let pass = 0; pass < GAP_PASSES && seen.size < target; pass += 1) {
      const missing = [];
      for (let position = 1; position <= target; position += 1) {
        if (!seen.has(position)) missing.push(position);
      }
      if (missing.length === 0) break;
      const bottom = maximum();
      const distance = Math.max(120, 0.22 * viewport.clientHeight);
      const buckets = [];
      let previous = -10000;
      for (const position of missing) {
        const ratio = header.count > 1 ? (position - 1) / (header.count - 1) : 0;
        const top = Math.round(bottom * ratio);
        if (Math.abs(top - previous) >= distance) {
          buckets.push(top);
          previous = top;
        }
      }
      for (const top of buckets) {
        await moveTo(top, 620 + 120 * pass);
        if (seen.size >= target) break;
      }
    }

    // Rows the page rendered without usable data (removed, local or
    // unavailable items) stay in the list as placeholders that match
    // nothing, instead of failing the whole playlist.
    const placeholders = [];
    for (let position = 1; position <= target; position += 1) {
      if (!observed.has(position) || seen.has(position)) continue;
      const placeholder = { position, artist: PLACEHOLDER_ARTIST, title: PLACEHOLDER_TITLE + position };
      seen.set(position, placeholder);
      placeholders.push(placeholder);
    }
    if (placeholders.length > 0) await emitTracks(base, placeholders);

    await emit({ kind: "done", playlistName: header.name, expectedCount: header.count, tracks: [] });
  }

  async function main() {
    try {
      await run();
    } catch (failure) {
      let text;
      try {
        text = String(failure);
      } catch {
        text = "unknown failure";
      }
      await emit({ kind: "error", error: "SPOTIFY_SCROLL_SCRIPT: " + clean(text) });
    }
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", () => void main(), { once: true });
  } else {
    void main();
  }
})();
