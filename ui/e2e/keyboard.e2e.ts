// The page by keyboard and on a large library, in the browser through
// vaskel-dev-bridge: every modal layer keeps Tab and Shift+Tab inside
// itself, makes the page behind it inert and gives the focus back when it
// closes; Escape closes the About and restore dialogs but not the wizard;
// the playlist tree is one Tab stop worked by the arrow keys; the search
// box keeps its height beside 300 playlists; and a playlist just written
// is in the tree's view, with or without a search.
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { describe, expect, it } from "vitest";

import {
  type FixtureLibrary,
  makeBackupArchive,
  makeFixtureLibrary,
} from "./fixture-libraries";
import { type CapturedTrack, captureTitle } from "./spotify/capture-message";
import { artifacts, useSlovakPage } from "./support";

// 300 playlists: 30 folders of 5 sets, then 120 top-level gigs, so that
// the tree holds 150 top-level rows, far more than its view shows.
const kLarge: FixtureLibrary = {
  schema: "3.0.2",
  tracks: [{ title: "Opus", artist: "Eric Prydz", album: "Opus", length: 543, audio: true }],
  playlists: [
    ...Array.from({ length: 30 }, (_, f) => ({
      title: `Folder ${f + 1}`,
      children: Array.from({ length: 5 }, (_, s) => ({ title: `Set ${f + 1}.${s + 1}`, tracks: [1] })),
    })),
    ...Array.from({ length: 120 }, (_, g) => ({ title: `Gig ${g + 1}`, tracks: [1] })),
  ],
};

const folder = mkdtempSync(join(tmpdir(), "vaskel-keyboard-"));
const usb = join(folder, "USB");
const outside = join(folder, "outside");
const listPath = join(outside, "list.txt");
const archivePath = join(outside, "before.vaskel-backup");
const heldArchivePath = join(outside, "held.vaskel-backup");

const opened = useSlovakPage(folder, [usb], () => {
  makeFixtureLibrary(usb, kLarge);
  mkdirSync(outside);
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(listPath, "Eric Prydz - Opus\n");
  makeBackupArchive(usb, archivePath);
});
const page = () => opened.browser.page;

const scriptDialogs = (answers: (string | null)[]) => opened.bridge.post("/__test/dialogs", { answers });
const button = (name: string) => page().getByRole("button", { name, exact: true });

// The focused element as a user tells it: its role or tag and its name,
// marked when it lies outside `container`.
function focused(container: string) {
  return page().evaluate((container) => {
    const element = document.activeElement;
    if (!element || element === document.body) return "outside: nothing";
    const name = (element.getAttribute("aria-label") ?? element.textContent ?? "").trim().slice(0, 40);
    const what = `${element.getAttribute("role") ?? element.tagName.toLowerCase()} ${name}`.trim();
    return element.closest(container) ? what : `outside: ${what}`;
  }, container);
}

async function press(key: string, times: number, container: string) {
  const seen: string[] = [];
  for (let i = 0; i < times; i++) {
    await page().keyboard.press(key);
    seen.push(await focused(container));
  }
  return seen;
}

// Tab goes round the layer's stops and Shift+Tab the other way round,
// never leaving it; answers the stops in Tab order.
async function expectFocusCycle(container: string) {
  const forward = await press("Tab", 14, container);
  expect(forward.filter((what) => what.startsWith("outside"))).toEqual([]);
  const stops = [...new Set(forward)];
  forward.forEach((what, i) => expect(what).toBe(forward[i % stops.length]));
  const backward = await press("Shift+Tab", 14, container);
  expect(backward.filter((what) => what.startsWith("outside"))).toEqual([]);
  expect(new Set(backward)).toEqual(new Set(stops));
  const order = forward.slice(0, stops.length);
  for (let i = 1; i < backward.length; i++) {
    expect(order.indexOf(backward[i])).toBe((order.indexOf(backward[i - 1]) + stops.length - 1) % stops.length);
  }
  return order;
}

const pageBehindInert = () =>
  page().evaluate(() => ["header.topbar", "footer", ".drive-screen, .library-screen"].map((s) => document.querySelector(s)!.closest("[inert]") !== null));

// Holds the next call of `command` until the answered function is
// called; that function waits until the call has gone on.
async function holdCommand(command: string) {
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  let passed!: () => void;
  const gone = new Promise<void>((resolve) => (passed = resolve));
  await page().route("**/__ipc/call", async (route) => {
    const held = route.request().postData()?.includes(`"cmd":"${command}"`);
    if (held) await released;
    await route.continue();
    if (held) passed();
  });
  return async () => {
    release();
    await gone;
    await page().unroute("**/__ipc/call");
  };
}

async function openLibrary() {
  await page().locator(".drive-card").click();
  await page().waitForSelector(".tree-item");
  await expect.poll(() => page().locator(".global-status").count()).toBe(0);
}

async function toPreview(name: string) {
  await page().getByLabel("Názov playlistu").fill(name);
  await button("Pokračovať").click();
  await page().getByRole("tab", { name: "TXT súbor" }).click();
  await scriptDialogs([listPath]);
  await button("Vybrať TXT").click();
  await page().waitForSelector(".import-summary");
}

const treeRow = (title: string) => page().locator(".tree-item", { has: page().getByTitle(title, { exact: true }) });

describe("the page by keyboard", () => {
  it("goes round the page's own controls, Tab after the last one to the first, never to nothing", async () => {
    await page().locator(".drive-card").last().focus();
    const first = await page().evaluate(() => document.querySelector<HTMLElement>(".brand-mark, a[href], button")!.outerHTML);
    await page().keyboard.press("Tab");
    expect(await page().evaluate(() => document.activeElement!.outerHTML)).toBe(first);
    await page().keyboard.press("Shift+Tab");
    expect(await focused(".drive-grid")).toMatch(/^button Otvoriť knižnicu/);
  });

  it("rings the keyboard's focus in the accent, the logo's ring whole inside the shell", async () => {
    await page().locator(".language-switcher select").focus();
    await page().keyboard.press("Shift+Tab");
    const ring = await page().evaluate(() => {
      const logo = document.activeElement!;
      const style = getComputedStyle(logo);
      const reach = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
      const shell = document.querySelector(".app-shell")!.getBoundingClientRect();
      return {
        focused: logo.className,
        outline: `${style.outlineStyle} ${style.outlineColor}`,
        room: logo.getBoundingClientRect().left - reach - shell.left,
      };
    });
    expect(ring.focused).toBe("brand-mark");
    expect(ring.outline).toBe("solid rgb(117, 241, 193)");
    expect(ring.room).toBeGreaterThanOrEqual(0);
    await page().keyboard.press("Tab");
    expect(await page().evaluate(() => getComputedStyle(document.activeElement!).outlineColor)).toBe("rgb(117, 241, 193)");
    await page().screenshot({ path: join(artifacts, "keyboard-logo-focus.png"), clip: { x: 0, y: 0, width: 500, height: 90 } });
  });

  it("keeps the keyboard in the About dialog, closes it by Escape and gives the focus back to the logo", async () => {
    await page().locator(".brand-mark").focus();
    await page().keyboard.press("Enter");
    await page().waitForSelector(".about-dialog");
    expect(await pageBehindInert()).toEqual([true, true, true]);
    // The close button has the focus first; then the author and the two
    // sites.
    const stops = await expectFocusCycle(".about-dialog");
    expect(stops.at(-1)).toBe("button Zavrieť");
    expect(stops.length).toBe(4);
    await page().keyboard.press("Escape");
    await expect.poll(() => page().locator(".about-dialog").count()).toBe(0);
    expect(await focused("header")).toBe("button O aplikácii Vaskel");
    expect(await pageBehindInert()).toEqual([false, false, false]);
  });

  it("keeps the keyboard in the restore dialog, closes it by Escape and gives the focus back", async () => {
    await scriptDialogs([archivePath]);
    await button("Obnoviť zo zálohy").focus();
    await page().keyboard.press("Enter");
    await page().waitForSelector(".restore-summary");
    expect(await pageBehindInert()).toEqual([true, true, true]);
    // The confirm button waits for a target: no stop yet.
    expect(await expectFocusCycle(".restore-dialog")).toEqual([
      "button Vybrať inú zálohu",
      "button Vybrať zdroj na obnovenie",
      "button Zavrieť",
    ]);
    await page().keyboard.press("Escape");
    await expect.poll(() => page().locator(".restore-dialog").count()).toBe(0);
    expect(await focused(".drive-screen")).toBe("button Obnoviť zo zálohy");
    expect(await pageBehindInert()).toEqual([false, false, false]);
  });

  it("keeps the keyboard in the wizard, which Escape does not close, and gives the focus back on closing", async () => {
    await openLibrary();
    await button("Pridať playlist").focus();
    await page().keyboard.press("Enter");
    await page().waitForSelector(".wizard");
    expect(await focused(".wizard")).toBe("input");
    expect(await pageBehindInert()).toEqual([true, true, true]);
    expect(await expectFocusCycle(".wizard")).toEqual(["button Zrušiť", "button Pokračovať", "button Zavrieť", "input"]);
    await page().keyboard.press("Escape");
    expect(await page().locator(".wizard").count()).toBe(1);
    await button("Zrušiť").focus();
    await page().keyboard.press("Enter");
    await expect.poll(() => page().locator(".wizard").count()).toBe(0);
    expect(await focused(".library-toolbar")).toBe("button Pridať playlist");
    expect(await pageBehindInert()).toEqual([false, false, false]);
  });

  // The library screen scrolls, so it clips what its buttons draw beyond it.
  it("draws the ring of the toolbar's last button whole inside the library screen", async () => {
    await button("Pridať playlist").focus();
    await page().keyboard.press("Shift+Tab");
    await page().keyboard.press("Tab");
    const room = await page().evaluate(() => {
      const add = document.activeElement!;
      const style = getComputedStyle(add);
      const reach = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
      const screen = document.querySelector(".library-screen")!.getBoundingClientRect();
      return { focused: add.textContent, room: screen.right - (add.getBoundingClientRect().right + reach) };
    });
    expect(room.focused).toBe("Pridať playlist");
    expect(room.room).toBeGreaterThanOrEqual(0);
    await page().screenshot({ path: join(artifacts, "keyboard-add-playlist-focus.png"), clip: { x: 900, y: 60, width: 500, height: 120 } });
  });

  it("holds the focus in the progress overlays and the backup splash, and gives it back to the wizard", async () => {
    await button("Pridať playlist").click();
    await page().getByLabel("Názov playlistu").fill("Overlay Test");
    await button("Pokračovať").click();
    const wizardInert = () => page().evaluate(() => document.querySelector(".wizard")!.closest("[inert]") !== null);

    // The capture window reports one of two tracks and waits.
    const message = (kind: "batch" | "done", tracks: CapturedTrack[] = []) => captureTitle(kind, "Held", 2, tracks);
    await opened.bridge.post("/__test/capture-transcript", {
      titles: [message("batch", [[1, "Eric Prydz", "Opus"]])],
      keepOpen: true,
    });
    await page().getByLabel("Spotify odkaz").fill("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M");
    await page().keyboard.press("Enter");
    await expect.poll(() => page().locator(".spotify-loading-splash p").textContent()).toBe("Načítané 1 z 2 skladieb");
    expect(await wizardInert()).toBe(true);
    expect(await press("Tab", 3, ".spotify-loading-splash")).toEqual(Array(3).fill(expect.stringMatching(/^dialog /)));
    expect(await press("Shift+Tab", 2, ".spotify-loading-splash")).toEqual(Array(2).fill(expect.stringMatching(/^dialog /)));
    await opened.bridge.post("/__test/capture-titles", { titles: [message("batch", [[2, "Nobody", "Nothing"]]), message("done")] });
    await page().waitForSelector(".import-summary");
    expect(await wizardInert()).toBe(false);
    expect(await focused(".wizard")).not.toMatch(/^outside/);
    await button("Iný zdroj").click();
    await page().getByRole("tab", { name: "TXT súbor" }).click();

    const releasePreview = await holdCommand("preview_playlist_import");
    await scriptDialogs([listPath]);
    await button("Vybrať TXT").focus();
    await page().keyboard.press("Enter");
    await page().waitForSelector(".import-loading-splash");
    expect(await wizardInert()).toBe(true);
    expect(await press("Tab", 3, ".import-loading-splash")).toEqual(Array(3).fill(expect.stringMatching(/^dialog /)));
    expect(await press("Shift+Tab", 2, ".import-loading-splash")).toEqual(Array(2).fill(expect.stringMatching(/^dialog /)));
    await releasePreview();
    await page().waitForSelector(".import-summary");
    expect(await wizardInert()).toBe(false);
    expect(await focused(".wizard")).not.toMatch(/^outside/);

    await button("Pokračovať").click();
    await page().getByRole("checkbox", { name: "Zálohovať iba databázu" }).check();
    const releaseBackup = await holdCommand("create_backup_archive");
    await scriptDialogs([heldArchivePath]);
    await button("Vytvoriť playlist").focus();
    await page().keyboard.press("Enter");
    await page().waitForSelector(".backup-splash");
    expect(await wizardInert()).toBe(true);
    expect(await press("Tab", 3, ".backup-splash")).toEqual(Array(3).fill(expect.stringMatching(/^dialog /)));
    await releaseBackup();
    await page().waitForSelector(".report-step");
    expect(await focused(".wizard")).not.toMatch(/^outside/);
    await button("Zavrieť report").click();
    await expect.poll(() => page().locator(".wizard").count()).toBe(0);
  });

  it("keeps the search box's height beside the tree, closed or opened by a search", async () => {
    for (const search of ["", "Set", "Gig"]) {
      await page().locator(".search-box input").fill(search);
      await expect.poll(() => page().locator(".tree-item").count()).toBeGreaterThan(10);
      const heights = await page().evaluate(() =>
        [".search-box", ".panel-heading"].map((s) => document.querySelector(s)!.getBoundingClientRect().height),
      );
      expect(heights[0], `with the search "${search}"`).toBe(38);
      expect(heights[1]).toBeGreaterThan(15);
    }
    await page().locator(".search-box input").fill("");
    await page().screenshot({ path: join(artifacts, "keyboard-search-box.png") });
  });

  // From the foot of the whole tree, a search's few rows would lie above the view.
  it("shows a search's results from their first row, wherever the tree was scrolled", async () => {
    const tree = page().locator(".playlist-tree");
    await page().locator(".search-box input").fill("");
    await tree.evaluate((element) => (element.scrollTop = element.scrollHeight));
    await expect.poll(() => tree.evaluate((element) => element.scrollTop)).toBeGreaterThan(1000);
    // Every set, with its folder: more rows than the view holds.
    await page().locator(".search-box input").fill("Set");
    await expect.poll(() => treeRow("Folder 1").count()).toBe(1);
    expect(await tree.evaluate((element) => element.scrollHeight > 2 * element.clientHeight)).toBe(true);
    expect(await tree.evaluate((element) => element.scrollTop)).toBe(0);
    const [row, view] = await Promise.all([treeRow("Folder 1").boundingBox(), tree.boundingBox()]);
    expect(row!.y).toBeGreaterThanOrEqual(view!.y);
    expect(row!.y + row!.height).toBeLessThanOrEqual(view!.y + view!.height);
    await page().locator(".search-box input").fill("");
  });

  it("is one Tab stop, worked by the arrow keys as a desktop tree", async () => {
    await page().locator(".playlist-tree").evaluate((tree) => (tree.scrollTop = 0));
    await treeRow("Folder 1").locator(".tree-select").click();
    await expect.poll(() => page().locator(".track-panel-heading h1").textContent()).toBe("Folder 1");
    await page().locator(".search-box input").focus();
    await page().keyboard.press("Tab");
    const current = () =>
      page().evaluate(() => {
        const element = document.activeElement!;
        const title = element.querySelector(".tree-select span")?.textContent;
        return `${element.getAttribute("role")} ${title} level ${element.getAttribute("aria-level")} expanded ${element.getAttribute("aria-expanded")}`;
      });
    expect(await current()).toBe("treeitem Folder 1 level 1 expanded false");
    expect(await page().locator(".tree-rows[role=tree] [tabindex='0']").count()).toBe(1);

    const steps: { keys: string[]; focused: string; heading?: string }[] = [
      { keys: ["ArrowDown"], focused: "treeitem Folder 2 level 1 expanded false" },
      { keys: ["ArrowRight"], focused: "treeitem Folder 2 level 1 expanded true" },
      { keys: ["ArrowRight"], focused: "treeitem Set 2.1 level 2 expanded null" },
      { keys: ["ArrowDown", "ArrowDown"], focused: "treeitem Set 2.3 level 2 expanded null" },
      { keys: ["Enter"], focused: "treeitem Set 2.3 level 2 expanded null", heading: "Set 2.3" },
      { keys: ["ArrowLeft"], focused: "treeitem Folder 2 level 1 expanded true" },
      { keys: ["ArrowLeft"], focused: "treeitem Folder 2 level 1 expanded false" },
      // The last row: the playlist the overlay test wrote, after the gigs.
      { keys: ["End"], focused: "treeitem Overlay Test level 1 expanded null" },
      { keys: [" "], focused: "treeitem Overlay Test level 1 expanded null", heading: "Overlay Test" },
      { keys: ["ArrowUp"], focused: "treeitem Gig 120 level 1 expanded null" },
      { keys: ["Home"], focused: "treeitem Folder 1 level 1 expanded false" },
      { keys: ["ArrowUp"], focused: "treeitem Folder 1 level 1 expanded false" },
    ];
    for (const { keys, focused: wanted, heading } of steps) {
      for (const key of keys) await page().keyboard.press(key);
      expect(await current(), keys.join(" ")).toBe(wanted);
      // The focused row is in the tree's view, however far it is.
      const inView = await page().evaluate(() => {
        const tree = document.querySelector(".playlist-tree")!.getBoundingClientRect();
        const row = document.activeElement!.getBoundingClientRect();
        return row.top >= tree.top - 1 && row.bottom <= tree.bottom + 1;
      });
      expect(inView, keys.join(" ")).toBe(true);
      if (heading) {
        await expect.poll(() => page().locator(".track-panel-heading h1").textContent()).toBe(heading);
        expect(await page().locator(".tree-item[aria-selected=true]").textContent()).toContain(heading);
      }
    }
    // Tab leaves the tree at once: its rows are one stop.
    await page().keyboard.press("Tab");
    expect(await page().evaluate(() => document.activeElement!.closest(".playlist-tree"))).toBeNull();
  });

  // A search that would hide the new playlist is given up; one that finds
  // it stays. Either way its row is in the tree's view.
  const writes: { name: string; search: string; kept: string }[] = [
    { name: "Zz Closing Set", search: "", kept: "" },
    { name: "Gig 1 Encore", search: "gig 1", kept: "gig 1" },
    { name: "Zz After Hours", search: "Folder", kept: "" },
  ];
  for (const { name, search, kept } of writes) {
    it(`shows the playlist just written in the tree's view, searched "${search}"`, async () => {
      await page().locator(".search-box input").fill(search);
      await button("Pridať playlist").click();
      await toPreview(name);
      await button("Pokračovať").click();
      await button("Vytvoriť playlist").click();
      await page().waitForSelector(".report-step");
      await button("Zavrieť report").click();
      await expect.poll(() => page().locator(".global-status").count()).toBe(0);
      expect(await page().locator(".search-box input").inputValue()).toBe(kept);
      expect(await page().locator(".tree-item.selected").textContent()).toContain(name);
      const inView = await page().evaluate(() => {
        const tree = document.querySelector(".playlist-tree")!.getBoundingClientRect();
        const row = document.querySelector(".tree-item.selected")!.getBoundingClientRect();
        return row.top >= tree.top - 1 && row.bottom <= tree.bottom + 1;
      });
      expect(inView).toBe(true);
      await page().screenshot({ path: join(artifacts, `keyboard-written-${search || "no-search"}.png`) });
    });
  }
});
