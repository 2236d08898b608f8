// The drive screen and the library screen in the browser through
// vaskel-dev-bridge, on real-schema libraries made for the test: drives
// as cards, a folder picked through the scripted dialog, a library with
// its counts, health, warnings and tree, the search, a playlist's tracks,
// a read-only library, a drive without m.db, and an error notice that a
// language switch clears. Screenshots of both screens in Slovak and
// English, at the main window's size and at its minimum, go to
// test-artifacts/.
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { describe, expect, it } from "vitest";

import { errorMessages } from "../src/errors/error-messages";
import {
  type FixtureLibrary,
  makeFixtureLibrary,
} from "./fixture-libraries";
import { artifacts, useSlovakPage } from "./support";

// Playlists are appended in the order given, so the tree's chain order is
// not the order of titles; entries name tracks out of id order.
const kEditable: FixtureLibrary = {
  schema: "3.0.2",
  tracks: [
    { title: "Strobe", artist: "deadmau5", album: "For Lack of a Better Name", length: 637 },
    { title: "Opus", artist: "Eric Prydz", album: "Opus", length: 543 },
    { title: "Gone Track", artist: "Nobody", album: "Lost", length: 200, available: false },
    { title: null, artist: null, album: null, length: null },
    { title: "Cola", artist: "CamelPhat & Elderbrook", album: "Cola", length: 187 },
  ],
  playlists: [
    {
      title: "Wedding",
      tracks: [5, 1],
      children: [
        { title: "Ceremony", tracks: [2] },
        { title: "Dinner", children: [{ title: "Klúby 2024", tracks: [2, 5, 1] }] },
      ],
    },
    { title: "Peak Time", tracks: [2, 3, 4, 5, 1] },
    { title: "Afterhours" },
  ],
};
// A schema this version only reads, with a transaction file left behind
// (another database's log: a log of m.db's own would leave its schema
// unjudged, and an index no program holds is a leftover that withholds
// nothing). Its names are words of the page, which no language may change.
const kReadOnly: FixtureLibrary = {
  schema: "3.0.1",
  tracks: [{ title: "Skladba", artist: "Disky", album: "Album", length: 543 }],
  playlists: [{ title: "Disky", tracks: [1] }],
  files: { "Engine Library/Database2/stray.db-wal": "left behind by an unclean eject" },
};
const kReadOnlyWarnings = [
  "Non-empty SQLite transaction files were found. Close Engine DJ and safely eject the media before any future editing operation.",
  "This version edits only the tested Engine DJ schema 3.0.2. The library remains available for read-only browsing.",
];
const kPicked: FixtureLibrary = {
  schema: "3.0.2",
  tracks: [{ title: "Breathe", artist: "Prodigy", album: "The Fat of the Land", length: 336 }],
  playlists: [{ title: "Picked by hand", tracks: [1] }],
};

// Names longer than any column, to see that they are cut, not spilled.
const kLongName = "Extended Club Mix Collection for the Late Night Warehouse Set and the Closing Hour";
const kLongNames: FixtureLibrary = {
  schema: "3.0.2",
  tracks: [{ title: kLongName, artist: `${kLongName} Orchestra`, album: `${kLongName} Deluxe Edition`, length: 7325 }],
  playlists: [{ title: `Folder: ${kLongName}`, children: [{ title: `Nested: ${kLongName}`, children: [{ title: kLongName, tracks: [1] }] }] }],
};

// More playlists than the sidebar can show at once: 40 folders of 10.
const kManyPlaylists: FixtureLibrary = {
  schema: "3.0.2",
  tracks: [{ title: "Opus", artist: "Eric Prydz", album: "Opus", length: 543 }],
  playlists: Array.from({ length: 40 }, (_, folder) => ({
    title: `Folder ${folder + 1}`,
    children: Array.from({ length: 10 }, (_, set) => ({ title: `Set ${folder + 1}.${set + 1}`, tracks: [1] })),
  })),
};

const folder = mkdtempSync(join(tmpdir(), "vaskel-screens-"));
const editable = join(folder, "USB-A");
const readOnly = join(folder, "USB-B");
const incomplete = join(folder, "USB-C");
const picked = join(folder, "Picked");
const noLibrary = join(folder, "Empty");
const manyPlaylists = join(folder, "Many");
const longNames = join(folder, "A Drive Label Long Enough to Fill the Toolbar of a Narrow Window");

const opened = useSlovakPage(folder, [editable, readOnly, incomplete], () => {
  makeFixtureLibrary(editable, kEditable);
  makeFixtureLibrary(readOnly, kReadOnly);
  makeFixtureLibrary(incomplete, { mainDatabase: false });
  makeFixtureLibrary(picked, kPicked);
  makeFixtureLibrary(longNames, kLongNames);
  makeFixtureLibrary(manyPlaylists, kManyPlaylists);
  mkdirSync(noLibrary);
  mkdirSync(artifacts, { recursive: true });
});

const page = () => opened.browser.page;

const scriptDialogs = (answers: (string | null)[]) => opened.bridge.post("/__test/dialogs", { answers });
const dialogLog = () => opened.bridge.get<{ title: string }[]>("/__test/dialogs");

async function chooseLanguage(code: string) {
  await page().selectOption(".language-switcher select", code);
}

async function texts(selector: string) {
  return page().locator(selector).allTextContents();
}

const treeTitles = () => texts(".tree-select span");
const trackTitles = () => texts(".track-row:not(.track-header) .track-main strong");

async function openCard(root: string) {
  await page().locator(".drive-card", { hasText: root }).click();
  await page().waitForSelector(".library-screen");
  await expect.poll(() => page().locator(".global-status").count()).toBe(0);
}

async function backToDrives() {
  await page().locator(".library-toolbar .icon-button").click();
  await page().waitForSelector(".drive-screen");
}

// Elements of `selector` that stick out of the window or of their own
// box (clipped text), and pairs of them that overlap where they can be
// seen (a part scrolled out of its scrolling box is not).
function layoutProblems(selector: string) {
  return page().evaluate((selector) => {
    const problems: string[] = [];
    const elements = [...document.querySelectorAll<HTMLElement>(selector)].filter((e) => e.offsetParent !== null);
    const seen = (element: HTMLElement) => {
      const box = element.getBoundingClientRect();
      let { left, right, top, bottom } = box;
      for (let above = element.parentElement; above; above = above.parentElement) {
        if (getComputedStyle(above).overflowY === "visible") continue;
        const clip = above.getBoundingClientRect();
        top = Math.max(top, clip.top);
        bottom = Math.max(top, Math.min(bottom, clip.bottom));
      }
      return { left, right, top, bottom };
    };
    const boxes = elements.map(seen);
    elements.forEach((element, i) => {
      const box = boxes[i];
      const name = `${element.className} "${element.textContent?.trim().slice(0, 30)}"`;
      if (box.left < 0 || box.right > window.innerWidth + 0.5) problems.push(`outside the window: ${name}`);
      const ellipsis = getComputedStyle(element).textOverflow === "ellipsis";
      if (!ellipsis && element.scrollWidth > element.clientWidth + 1) problems.push(`clipped: ${name}`);
      for (let j = i + 1; j < elements.length; j++) {
        const other = boxes[j];
        const apart = box.right <= other.left + 0.5 || other.right <= box.left + 0.5 || box.bottom <= other.top + 0.5 || other.bottom <= box.top + 0.5;
        if (!apart && !element.contains(elements[j]) && !elements[j].contains(element)) {
          problems.push(`overlap: ${name} and ${elements[j].className}`);
        }
      }
    });
    if (document.documentElement.scrollWidth > window.innerWidth) problems.push("the page scrolls sideways");
    return problems;
  }, selector);
}

describe("drive and library screens", () => {
  it("shows the detected drives as cards", async () => {
    expect(await texts(".drive-card strong")).toEqual([editable, readOnly, incomplete]);
    expect(await texts(".drive-card strong + span")).toEqual([editable, readOnly, incomplete].map((root) => `${root}/Engine Library`));
    expect(await texts(".drive-card .drive-state")).toEqual(["ENGINE DATABÁZA", "ENGINE DATABÁZA", "NEÚPLNÁ DATABÁZA"]);
    expect(await page().locator(".no-drives").count()).toBe(0);
  });

  it("opens a library with its counts, health and tree in chain order", async () => {
    await openCard(editable);
    expect(await page().locator(".selected-drive strong").textContent()).toBe(editable);
    expect(await page().locator(".selected-drive small").textContent()).toBe("5 skladieb · 6 viditeľných playlistov · schéma 3.0.2");
    expect(await page().locator(".health-pill").getAttribute("class")).toBe("health-pill healthy");
    expect(await page().locator(".health-pill").textContent()).toBe("Knižnica je pripravená");
    expect(await page().locator(".mode-badge").textContent()).toBe("SAFE EDIT READY");
    expect(await page().locator(".library-warning").count()).toBe(0);
    const add = page().getByRole("button", { name: "Pridať playlist" });
    expect(await add.isEnabled()).toBe(true);
    expect(await add.getAttribute("title")).toBe("Vytvoriť nový playlist z TXT");
    expect(await page().locator(".count-pill").textContent()).toBe("6");
    expect(await treeTitles()).toEqual(["Wedding", "Peak Time", "Afterhours"]);
    await page().locator(".tree-item", { hasText: "Wedding" }).locator(".tree-toggle").click();
    await page().locator(".tree-item", { hasText: "Dinner" }).locator(".tree-toggle").click();
    expect(await treeTitles()).toEqual(["Wedding", "Ceremony", "Dinner", "Klúby 2024", "Peak Time", "Afterhours"]);
    // The first top-level playlist is open, with its tracks in entry order.
    expect(await page().locator(".track-panel-heading h1").textContent()).toBe("Wedding");
    expect(await trackTitles()).toEqual(["Cola", "Strobe"]);
    expect(await texts(".tree-select small")).toEqual(["2", "1", "0", "3", "4", "0"]);
    expect(opened.browser.problems).toEqual([]);
  });

  it("shows a playlist's available tracks in chain order", async () => {
    await page().locator(".tree-select", { hasText: "Peak Time" }).click();
    await expect.poll(trackTitles).toEqual(["Opus", "Neznáma skladba", "Cola", "Strobe"]);
    expect(await page().locator(".tree-item.selected").textContent()).toContain("Peak Time");
    expect(await page().locator(".track-panel-heading small").textContent()).toBe("4 aktívnych skladieb");
    const rows = await page().locator(".track-row:not(.track-header)").evaluateAll((rows) =>
      rows.map((row) => [...row.children].map((cell) => cell.textContent)),
    );
    expect(rows).toEqual([
      ["1", "OpusEric Prydz", "Opus", "9:03"],
      ["2", "Neznáma skladbaNeznámy interpret", "—", "—"],
      ["3", "ColaCamelPhat & Elderbrook", "Cola", "3:07"],
      ["4", "Strobedeadmau5", "For Lack of a Better Name", "10:37"],
    ]);
    await page().locator(".tree-select", { hasText: "Afterhours" }).click();
    await expect.poll(() => page().locator(".track-empty strong").textContent()).toBe("Playlist je prázdny");
  });

  it("searches the tree, keeping the ancestors of what it finds", async () => {
    const search = page().getByPlaceholder("Hľadať playlist…");
    await search.fill("KLÚBY");
    expect(await treeTitles()).toEqual(["Wedding", "Dinner", "Klúby 2024"]);
    // Hiding an item forgets that it was open.
    await search.fill("kluby");
    expect(await treeTitles()).toEqual([]);
    expect(await page().locator(".tree-empty").textContent()).toBe("Žiadny playlist sa nenašiel.");
    await search.fill("wedding");
    expect(await treeTitles()).toEqual(["Wedding"]);
    expect(await page().locator(".tree-toggle").first().isDisabled()).toBe(true);
    await search.fill("");
    expect(await treeTitles()).toEqual(["Wedding", "Peak Time", "Afterhours"]);
  });

  it("shows why a read-only library may not be edited, and offers no import", async () => {
    await backToDrives();
    expect(await texts(".drive-card strong")).toEqual([editable, readOnly, incomplete]);
    await openCard(readOnly);
    expect(await page().locator(".library-warning strong").textContent()).toBe("Editovanie nie je povolené");
    expect(await page().locator(".library-warning p").textContent()).toBe(kReadOnlyWarnings.join(" "));
    expect(await page().locator(".health-pill").textContent()).toBe("Iba na čítanie");
    expect(await page().locator(".mode-badge").textContent()).toBe("SAFE SCAN");
    const add = page().getByRole("button", { name: "Pridať playlist" });
    expect(await add.isDisabled()).toBe(true);
    expect(await add.getAttribute("title")).toBe("Editovanie je zablokované bezpečnostnou kontrolou");
    expect(await page().locator(".selected-drive small").textContent()).toBe("1 skladieb · 1 viditeľných playlistov · schéma 3.0.1");
    // Still browsable.
    expect(await trackTitles()).toEqual(["Skladba"]);
    // The warnings stay English in every language.
    await chooseLanguage("en");
    expect(await page().locator(".library-warning strong").textContent()).toBe("Editing is not allowed");
    expect(await page().locator(".library-warning p").textContent()).toBe(kReadOnlyWarnings.join(" "));
    expect(await page().getByRole("button", { name: "Add playlist" }).getAttribute("title")).toBe("Editing is blocked by the safety check");
    // The library's own names are not the page's words.
    expect(await treeTitles()).toEqual(["Disky"]);
    expect(await page().locator(".tree-select span").getAttribute("title")).toBe("Disky");
    expect(await page().locator(".track-panel-heading h1").textContent()).toBe("Disky");
    expect(await texts(".track-row:not(.track-header) > *")).toEqual(["1", "SkladbaDisky", "Album", "9:03"]);
    expect(await page().locator(".library-toolbar .icon-button").textContent()).toBe("Drives");
    await chooseLanguage("sk");
  });

  it("shows the missing-database panel for a drive without m.db", async () => {
    await backToDrives();
    await openCard(incomplete);
    expect(await page().locator(".database-missing h2").textContent()).toBe("Hlavná databáza m.db chýba");
    expect(await page().locator(".database-missing code").textContent()).toBe("Engine Library/Database2/m.db");
    expect(await page().locator(".browser-layout").count()).toBe(0);
    expect(await page().locator(".library-warning p").textContent()).toBe(
      "Main library database m.db is missing. Tracks and playlists cannot be read or edited from this selection.",
    );
    const calls = await opened.bridge.get<{ cmd: string; args: { root?: string } }[]>("/__test/calls");
    expect(calls.filter((call) => call.cmd === "load_playlist_browser" && call.args.root === incomplete)).toEqual([]);
  });

  it("opens a folder picked through the dialog", async () => {
    await backToDrives();
    await scriptDialogs([picked]);
    await page().getByRole("button", { name: "Vybrať ručne" }).click();
    await page().waitForSelector(".library-screen");
    await expect.poll(treeTitles).toEqual(["Picked by hand"]);
    expect(await page().locator(".selected-drive strong").textContent()).toBe(picked);
    await expect.poll(trackTitles).toEqual(["Breathe"]);
    expect((await dialogLog()).at(-1)!.title).toBe("Vyber Engine DJ USB disk alebo priečinok Engine Library");
  });

  it("maps an error into the page's language and clears it on a language switch", async () => {
    await backToDrives();
    await scriptDialogs([noLibrary]);
    await page().getByRole("button", { name: "Vybrať ručne" }).click();
    await expect.poll(() => page().locator(".global-error p").textContent()).toBe(errorMessages.sk.engine);
    expect(await page().locator(".global-error strong").textContent()).toBe("Operácia bola bezpečne zastavená");
    expect(await page().locator(".drive-screen").count()).toBe(1);
    await chooseLanguage("en");
    expect(await page().locator(".global-error").count()).toBe(0);
    await scriptDialogs([noLibrary]);
    await page().getByRole("button", { name: "Choose manually" }).click();
    await expect.poll(() => page().locator(".global-error p").textContent()).toBe(errorMessages.en.engine);
    expect((await dialogLog()).at(-1)!.title).toBe("Select the Engine DJ USB drive or Engine Library folder");
    // A cancelled dialog only removes the notice.
    await scriptDialogs([null]);
    await page().getByRole("button", { name: "Choose manually" }).click();
    await expect.poll(() => page().locator(".global-error").count()).toBe(0);
    await chooseLanguage("sk");
  });

  it("scrolls a tree longer than the sidebar to its last playlist", async () => {
    if (await page().locator(".library-screen").count()) await backToDrives();
    await scriptDialogs([manyPlaylists]);
    await page().getByRole("button", { name: "Vybrať ručne" }).click();
    await expect.poll(() => page().locator(".tree-item").count()).toBeGreaterThan(0);
    const search = page().getByPlaceholder("Hľadať playlist…");
    await search.fill("set");
    const tree = page().locator(".playlist-tree");
    // 440 items, far fewer of them drawn.
    expect(await tree.evaluate((element) => element.scrollHeight)).toBe(440 * 34);
    expect(await page().locator(".tree-item").count()).toBeLessThan(100);
    await tree.evaluate((element) => (element.scrollTop = element.scrollHeight));
    await expect.poll(() => treeTitles().then((titles) => titles.at(-1))).toBe("Set 40.10");
    await page().locator(".tree-select", { hasText: "Set 40.10" }).click();
    await expect.poll(() => page().locator(".track-panel-heading h1").textContent()).toBe("Set 40.10");
    // The heading changes at once; the tracks follow.
    await expect.poll(trackTitles).toEqual(["Opus"]);
    // The items in view follow the scrolling back up.
    await tree.evaluate((element) => (element.scrollTop = 0));
    await expect.poll(() => treeTitles().then((titles) => titles.slice(0, 3))).toEqual(["Folder 1", "Set 1.1", "Set 1.2"]);
    await search.fill("");
    expect(await treeTitles()).toEqual(kManyPlaylists.playlists!.map((playlist) => playlist.title).slice(0, (await treeTitles()).length));
    await backToDrives();
  });

  const sizes = [
    { width: 1180, height: 820 },
    { width: 760, height: 660 },
  ];
  for (const { width, height } of sizes) {
    for (const language of ["sk", "en"]) {
      it(`fits both screens at ${width} x ${height} in ${language}`, async () => {
        await page().setViewportSize({ width, height });
        await chooseLanguage(language);
        await page().waitForSelector(".drive-card");
        expect(await layoutProblems(".topbar > *, .drive-hero > *, .hero-actions .button, .drive-card, .drive-card > *")).toEqual([]);
        await page().screenshot({ path: join(artifacts, `drive-screen-${language}-${width}x${height}.png`) });

        await openCard(editable);
        await page().locator(".tree-select", { hasText: "Peak Time" }).click();
        await expect.poll(trackTitles).toHaveLength(4);
        // A new opening draws the tree closed.
        await page().locator(".tree-item", { hasText: "Wedding" }).locator(".tree-toggle").click();
        expect(
          await layoutProblems(
            ".library-toolbar > *, .selected-drive strong, .selected-drive small, .panel-heading > *, .search-box, .tree-item, .track-panel-heading h1, .track-panel-heading small, .track-row > *",
          ),
        ).toEqual([]);
        await page().screenshot({ path: join(artifacts, `library-screen-${language}-${width}x${height}.png`) });

        await backToDrives();
        await openCard(readOnly);
        expect(await layoutProblems(".library-toolbar > *, .library-warning, .browser-layout, .app-shell > footer")).toEqual([]);
        await page().screenshot({ path: join(artifacts, `library-screen-read-only-${language}-${width}x${height}.png`) });
        await backToDrives();
        await openCard(incomplete);
        expect(await layoutProblems(".library-toolbar > *, .library-warning, .database-missing, .database-missing > *, .app-shell > footer")).toEqual([]);
        await page().screenshot({ path: join(artifacts, `library-screen-no-database-${language}-${width}x${height}.png`) });
        await backToDrives();

        // Long names are cut with an ellipsis inside their own boxes.
        await scriptDialogs([longNames]);
        await page().locator(".hero-actions .button.secondary").nth(1).click();
        await expect.poll(treeTitles).toEqual([`Folder: ${kLongName}`]);
        await page().locator(".tree-toggle").first().click();
        await page().locator(".tree-toggle").nth(1).click();
        await page().locator(".tree-select").nth(2).click();
        await expect.poll(trackTitles).toEqual([kLongName]);
        expect(
          await layoutProblems(
            ".library-toolbar > *, .selected-drive strong, .tree-item, .tree-select > *, .track-panel-heading h1, .track-row > *, .track-main > *",
          ),
        ).toEqual([]);
        // Icons keep their size beside a long name.
        expect(await page().locator(".selected-drive svg, .tree-select svg").evaluateAll((icons) => icons.map((icon) => icon.getBoundingClientRect().width))).toEqual([18, 16, 16, 16]);
        await page().screenshot({ path: join(artifacts, `library-screen-long-names-${language}-${width}x${height}.png`) });
        await backToDrives();
        expect(opened.browser.problems).toEqual([]);
      });
    }
  }
});
