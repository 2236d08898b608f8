// The long lists of the page in the browser through vaskel-dev-bridge: a
// playlist of thousands of tracks and a review of more than a thousand
// lines. Only the rows in and near the view are drawn; Home and End show
// rows in the very frame after the key; the rows never lie over each other
// after the window narrows, widens or the language changes, which resizes
// them without a render; each ambiguous line is one Tab stop, its arrows
// move between its candidates and Space picks one.
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { describe, expect, it } from "vitest";

import { type FixtureLibrary, makeFixtureLibrary } from "./fixture-libraries";
import { useSlovakPage } from "./support";

const kPlaylistTracks = 3_000;
const kAmbiguous = 30;
const kMissing = 1_500;

// The big playlist's tracks, then each song of the review's ambiguous
// lines twice, on a single and on an album.
const kLibrary: FixtureLibrary = {
  schema: "3.0.2",
  tracks: [
    ...Array.from({ length: kPlaylistTracks }, (_, i) => ({ title: `Track ${i + 1}`, artist: `Artist ${i + 1}`, length: 200 })),
    ...Array.from({ length: kAmbiguous }, (_, i) => [
      { title: `Song ${i + 1}`, artist: `Singer ${i + 1}`, album: "Single", length: 200, audio: true },
      { title: `Song ${i + 1}`, artist: `Singer ${i + 1}`, album: "Album", length: 400, audio: true },
    ]).flat(),
  ],
  playlists: [{ title: "All tracks", tracks: Array.from({ length: kPlaylistTracks }, (_, i) => i + 1) }],
};

// Lines that find nothing, long enough to take a second line in a narrow
// window, each a little longer than the one before.
const kList = [
  ...Array.from({ length: kAmbiguous }, (_, i) => `Song ${i + 1}`),
  ...Array.from(
    { length: kMissing },
    (_, i) => `Nobody ${i + 1} - A request that names no track of the library ${"and more ".repeat(i % 7)}`,
  ),
];

const folder = mkdtempSync(join(tmpdir(), "vaskel-long-lists-"));
const usb = join(folder, "USB");
const listPath = join(folder, "long list.txt");

const opened = useSlovakPage(folder, [usb], () => {
  makeFixtureLibrary(usb, kLibrary);
  writeFileSync(listPath, kList.join("\n") + "\n");
});
const page = () => opened.browser.page;
const button = (name: string) => page().getByRole("button", { name, exact: true });

// After `act`, for each of the next frames until the list's scroll position
// has stayed put for three of them: whether the rows drawn then cover the
// list's view at its top, middle and bottom (with `filled`, rows that show
// their track, not a place still fetched). Read at the frame's animation
// callbacks, the last moment before the browser paints it.
async function framesCovered(list: string, act: () => Promise<void>, filled = false): Promise<boolean[]> {
  await page().evaluate(([selector, filled]) => {
    const area = document.querySelector<HTMLElement>(selector)!;
    const frames: boolean[] = [];
    (window as any).__frames = frames;
    (window as any).__framesDone = false;
    let still = 0;
    let last = -1;
    const covered = () => {
      const box = area.getBoundingClientRect();
      const header = area.querySelector(".track-header")?.getBoundingClientRect().height ?? 0;
      const points = [box.top + header + 4, (box.top + header + box.bottom) / 2, box.bottom - 4];
      return points.every((y) => {
        const row = document.elementFromPoint(box.left + box.width / 2, y)?.closest(".virtual-row");
        return row != null && !(filled && row.querySelector(".track-placeholder"));
      });
    };
    const frame = () => {
      frames.push(covered());
      still = area.scrollTop === last ? still + 1 : 0;
      last = area.scrollTop;
      if (frames.length > 1 && still >= 3) (window as any).__framesDone = true;
      else requestAnimationFrame(frame);
    };
    document.addEventListener("keydown", () => requestAnimationFrame(frame), { capture: true, once: true });
  }, [list, filled] as const);
  await act();
  await page().waitForFunction(() => (window as any).__framesDone);
  return page().evaluate(() => (window as any).__frames);
}

// The places of the track rows drawn, from 1, and the title each shows
// (null for a place not fetched yet).
const drawnRows = () =>
  page()
    .locator(".track-table [role=listitem]:not(.pinned)")
    .evaluateAll((rows) =>
      rows.map((row) => [Number(row.getAttribute("aria-posinset")), row.querySelector(".track-main strong")?.textContent ?? null] as const),
    );
const drawnPlaces = async () => (await drawnRows()).map(([place]) => place);
// The drawn rows that do not show the track of their place, when the first
// `skipped` tracks are gone.
const misplaced = async (skipped = 0) =>
  (await drawnRows()).filter(([place, title]) => title !== `Track ${place + skipped}`).map(([place]) => place);

// Writes `sql` into the library as another program does, beside the page.
const changeLibrary = (sql: string) => execFileSync("sqlite3", [join(usb, "Engine Library", "Database2", "m.db"), sql]);

// Pairs of drawn rows of `list` that lie over each other.
const overlaps = (list: string) =>
  page()
    .locator(`${list} .virtual-row`)
    .evaluateAll((rows) => {
      const boxes = rows.map((row) => ({ index: Number((row as HTMLElement).dataset.index), box: row.getBoundingClientRect() }));
      boxes.sort((a, b) => a.index - b.index);
      return boxes.slice(1).filter((row, i) => row.box.top < boxes[i].box.bottom - 1).map((row) => row.index);
    });

// Two frames, so that what a resize or a translation changed is laid out
// and measured.
const settle = () => page().evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

describe("long lists", () => {
  it("draw a playlist of thousands of tracks near its view, and Home and End show rows in their first frame", async () => {
    await page().locator(".drive-card").click();
    await page().locator(".tree-select").first().click();
    const table = page().locator(".track-table");
    await table.locator("[role=listitem]").first().waitFor();
    const rows = table.locator("[role=listitem]");
    expect(await rows.count()).toBeLessThan(100);
    expect(await rows.first().getAttribute("aria-setsize")).toBe(String(kPlaylistTracks));
    await table.focus();
    expect(await framesCovered(".track-table", () => page().keyboard.press("End"))).not.toContain(false);
    expect(await rows.last().locator(".track-number").textContent()).toBe(String(kPlaylistTracks));
    expect(await framesCovered(".track-table", () => page().keyboard.press("Home"))).not.toContain(false);
    expect(await rows.first().locator(".track-number").textContent()).toBe("1");
    expect(await rows.count()).toBeLessThan(100);
  });

  it("fetch the rows near the view: wherever it is scrolled they are the playlist's own, and once fetched End and Home show them in the first frame", async () => {
    const table = page().locator(".track-table");
    for (const at of [0.5, 1, 0.25]) {
      await table.evaluate((list, at) => (list.scrollTop = (list.scrollHeight - list.clientHeight) * at), at);
      await expect.poll(async () => (await drawnPlaces()).includes(Math.round(kPlaylistTracks * at))).toBe(true);
      await expect.poll(() => misplaced()).toEqual([]);
    }
    expect((await drawnPlaces()).at(-1)).toBeLessThan(kPlaylistTracks);
    await table.focus();
    for (const key of ["End", "Home", "End"]) {
      expect(await framesCovered(".track-table", () => page().keyboard.press(key), true)).not.toContain(false);
      expect(await misplaced()).toEqual([]);
    }
    expect((await drawnPlaces()).at(-1)).toBe(kPlaylistTracks);
    expect(await page().evaluate(() => document.activeElement?.className)).toContain("track-table");
  });

  it("start the playlist over when another program changed its length, from the answer that tells", async () => {
    const table = page().locator(".track-table");
    // Ten tracks at the top are no longer available: each place moves up ten.
    const tenFirst = Array.from({ length: 10 }, (_, i) => `'Track ${i + 1}'`).join(",");
    changeLibrary(`UPDATE Track SET isAvailable = 0 WHERE title IN (${tenFirst})`);
    try {
      // Rows not fetched yet: their answer counts the tracks anew.
      await table.evaluate((list) => (list.scrollTop = (list.scrollHeight - list.clientHeight) * 0.6));
      await expect.poll(() => table.locator("[role=listitem]").first().getAttribute("aria-setsize")).toBe(
        String(kPlaylistTracks - 10),
      );
      await expect.poll(() => misplaced(10)).toEqual([]);
      expect(await page().locator(".track-panel-heading small").textContent()).toMatch(/^2\D?990 /);
      // The rows fetched before the change are fetched again.
      await table.evaluate((list) => (list.scrollTop = 0));
      await expect.poll(async () => (await drawnPlaces())[0]).toBe(1);
      await expect.poll(() => misplaced(10)).toEqual([]);
    } finally {
      changeLibrary("UPDATE Track SET isAvailable = 1");
    }
  });

  const missing = ".import-section.not-found .import-results";
  it("draw a review of more than a thousand lines near its view, and Home and End show rows in their first frame", async () => {
    await button("Pridať playlist").click();
    await page().getByLabel("Názov playlistu").fill("Long");
    await button("Pokračovať").click();
    await page().getByRole("tab", { name: "TXT súbor" }).click();
    await opened.bridge.post("/__test/dialogs", { answers: [listPath] });
    await button("Vybrať TXT").click();
    await page().waitForSelector(".import-summary", { timeout: 120_000 });
    const rows = page().locator(`${missing} [role=listitem]`);
    expect(await rows.count()).toBeLessThan(100);
    await page().locator(missing).focus();
    expect(await framesCovered(missing, () => page().keyboard.press("End"))).not.toContain(false);
    expect(await rows.last().getAttribute("aria-posinset")).toBe(String(kMissing));
    expect(await framesCovered(missing, () => page().keyboard.press("Home"))).not.toContain(false);
    expect(await rows.first().getAttribute("aria-posinset")).toBe("1");
  });

  it("keep the review's rows apart after narrowing, widening and a change of language", async () => {
    // Rows of differing heights in view, some measured, some not yet.
    await page().locator(missing).evaluate((list) => (list.scrollTop = list.scrollHeight / 3));
    await settle();
    const checks: [string, () => Promise<unknown>][] = [
      ["narrowed", () => page().setViewportSize({ width: 760, height: 660 })],
      ["widened", () => page().setViewportSize({ width: 1180, height: 820 })],
      ["narrowed again", () => page().setViewportSize({ width: 760, height: 660 })],
      // The top bar lies under the wizard: its switcher is worked as the
      // keyboard would, past the layer.
      ["in Hungarian", () => page().locator(".language-switcher select").selectOption("hu", { force: true })],
      ["back in Slovak", () => page().locator(".language-switcher select").selectOption("sk", { force: true })],
    ];
    for (const [when, act] of checks) {
      await act();
      await settle();
      expect({ when, overlaps: await overlaps(missing) }).toEqual({ when, overlaps: [] });
      expect({ when, overlaps: await overlaps(".ambiguous-results") }).toEqual({ when, overlaps: [] });
    }
    await page().setViewportSize({ width: 1180, height: 820 });
  });

  it("stop once per ambiguous line, move between its candidates by the arrows and pick one by Space", async () => {
    const focusedCandidate = () =>
      page().evaluate(() => {
        const box = document.activeElement as HTMLInputElement;
        const line = box.closest(".ambiguous-request")?.querySelector(".line-number")?.textContent;
        const boxes = [...(box.closest(".ambiguous-request")?.querySelectorAll("input") ?? [])];
        return { line, candidate: boxes.indexOf(box), checked: box.checked };
      });
    await page().locator(".ambiguous-request input").first().focus();
    expect(await focusedCandidate()).toEqual({ line: "1", candidate: 0, checked: true });
    await page().keyboard.press("ArrowDown");
    expect(await focusedCandidate()).toEqual({ line: "1", candidate: 1, checked: false });
    await page().keyboard.press("Space");
    expect(await focusedCandidate()).toEqual({ line: "1", candidate: 1, checked: true });
    await page().keyboard.press("ArrowUp");
    expect(await focusedCandidate()).toEqual({ line: "1", candidate: 0, checked: true });
    // Tab leaves the line for the next one, however many candidates each
    // has, down the whole review, drawn as the focus goes.
    for (let line = 2; line <= kAmbiguous; line += 1) {
      await page().keyboard.press("Tab");
      expect(await focusedCandidate()).toEqual({ line: String(line), candidate: 0, checked: true });
    }
    await page().keyboard.press("Shift+Tab");
    expect((await focusedCandidate()).line).toBe(String(kAmbiguous - 1));
    await page().locator(".modal-close").click();
  });
});
