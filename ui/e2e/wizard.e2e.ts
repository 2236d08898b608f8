// The import wizard in the browser through vaskel-dev-bridge, run to the
// end on disk: real-schema libraries with real small audio files, a TXT
// list picked through the scripted dialog, the preview with its progress,
// the review, a backup archive that exists and inspects, the write, the
// report, the library opened again on the new playlist, the not-found
// lines saved; a refusal after the library became read-only; and a
// Spotify capture that shows loaded of expected and goes on into the
// same preview. Screenshots of every step in Slovak and English go to
// test-artifacts/.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { describe, expect, it } from "vitest";

import { errorMessages } from "../src/errors/error-messages";
import { type FixtureLibrary, makeFixtureLibrary } from "./fixture-libraries";
import { type CapturedTrack, captureTitle } from "./spotify/capture-message";
import { artifacts, callOverWire, useSlovakPage } from "./support";

// Two versions of Opus and two of Levels; every track has its audio file.
const kLibrary: FixtureLibrary = {
  schema: "3.0.2",
  tracks: [
    { title: "One More Time", artist: "Daft Punk", album: "Discovery", length: 320, audio: true },
    { title: "Strobe", artist: "deadmau5", album: "For Lack of a Better Name", length: 637, audio: true },
    { title: "Opus", artist: "Eric Prydz", album: "Opus", length: 543, audio: true },
    { title: "Opus", artist: "Eric Prydz", album: "Opus (Remastered)", length: 545, audio: true },
    { title: "Levels (Radio Edit)", artist: "Avicii", album: "Levels", length: 200, audio: true },
    { title: "Levels (Original Mix)", artist: "Avicii", album: "Levels", length: 340, audio: true },
    { title: "Cola", artist: "CamelPhat & Elderbrook", album: "Cola", length: 187, audio: true },
  ],
  playlists: [{ title: "Party", tracks: [1, 2] }, { title: "Warmup", children: [{ title: "Wedding" }] }],
};

// Line 2 finds both Opus by its exact title; line 3 only the second one
// (line 2 holds the first), by similarity; line 4 both Levels, by
// similarity; line 7 repeats line 1.
const kList = [
  "Daft Punk - One More Time",
  "Opus",
  "Eric Prydz - Opuss",
  "Levels",
  "Nobody - Nothing Here",
  "???",
  "Daft Punk - One More Time",
];

const folder = mkdtempSync(join(tmpdir(), "vaskel-wizard-"));
const usbA = join(folder, "USB-A");
const usbB = join(folder, "USB-B");
const usbC = join(folder, "USB-C");
const outside = join(folder, "outside");
const listPath = join(outside, "wedding set.txt");
const archivePath = join(outside, "before-wedding.vaskel-backup");
const missingPath = join(outside, "Wedding-nenajdene-skladby.txt");

const opened = useSlovakPage(folder, [usbA, usbB, usbC], () => {
  for (const root of [usbA, usbB, usbC]) makeFixtureLibrary(root, kLibrary);
  mkdirSync(outside);
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(listPath, kList.join("\n") + "\n");
});
const page = () => opened.browser.page;

const scriptDialogs = (answers: (string | null)[]) => opened.bridge.post("/__test/dialogs", { answers });
type ShownDialog = { kind: string; title: string; filter: { name: string; extension: string } | null; proposedName: string };
const dialogs = () => opened.bridge.get<ShownDialog[]>("/__test/dialogs");
const texts = (selector: string) => page().locator(selector).allTextContents();
const button = (name: string) => page().getByRole("button", { name, exact: true });
const mainDatabase = (root: string) => join(root, "Engine Library", "Database2", "m.db");

// A read-only question to the library on disk, without the product.
function sql(root: string, query: string): string[][] {
  const out = execFileSync("sqlite3", ["-readonly", "-separator", "\t", mainDatabase(root), query], { encoding: "utf8" });
  return out.split("\n").filter((line) => line !== "").map((line) => line.split("\t"));
}

// The titles of a playlist's tracks, following its entry chain from the
// entry that no other entry names.
function playlistTitles(root: string, title: string): string[] {
  const rows = sql(
    root,
    `WITH RECURSIVE list(id) AS (SELECT id FROM Playlist WHERE title = '${title}' AND parentListId = 0),
     chain(entity, next, n) AS (
       SELECT e.id, e.nextEntityId, 1 FROM PlaylistEntity e, list
         WHERE e.listId = list.id AND e.id NOT IN (SELECT nextEntityId FROM PlaylistEntity WHERE listId = list.id)
       UNION ALL SELECT e.id, e.nextEntityId, n + 1 FROM PlaylistEntity e JOIN chain ON e.id = chain.next)
     SELECT t.title || ' (' || t.album || ')' FROM chain
       JOIN PlaylistEntity e ON e.id = chain.entity
       JOIN Track t ON t.originDatabaseUuid = e.databaseUuid AND t.originTrackId = e.trackId
     ORDER BY n;`,
  );
  return rows.map((row) => row[0]);
}

const sha256 = (path: string) => createHash("sha256").update(readFileSync(path)).digest("hex");

// Elements of the wizard or an overlay that stick out of the window or of
// their own box (clipped text), unless they scroll or end in an ellipsis;
// judged in `language` once its layout has settled: the page speaks it, the
// fonts are loaded, no animation that ends is running, and two frames in a
// row draw the judged elements at the same places and sizes.
function layoutProblems(language: string) {
  return page().evaluate(async (language) => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    const judged = () =>
      [...document.querySelectorAll<HTMLElement>(".wizard *, .spotify-loading-splash *, .backup-splash *")].filter(
        // A running bar moves inside its track and a turning ring around its
        // icon on purpose.
        (element) => element.offsetParent !== null && !element.closest("[role=progressbar], [aria-hidden=true]"),
      );
    const drawn = () =>
      judged()
        .map((element) => {
          const box = element.getBoundingClientRect();
          return [box.left, box.top, box.width, box.height, element.scrollWidth, element.textContent].join(" ");
        })
        .join("\n");
    while (!document.documentElement.lang.startsWith(`${language}-`)) await frame();
    await document.fonts.ready;
    for (let before = "", now = drawn(); ; before = now, now = drawn()) {
      const ending = document
        .getAnimations()
        .filter((animation) => animation.playState === "running" && animation.effect?.getComputedTiming().endTime !== Infinity);
      await Promise.all(ending.map((animation) => animation.finished.catch(() => undefined)));
      if (ending.length === 0 && now === before) break;
      await frame();
    }

    const problems: string[] = [];
    for (const element of judged()) {
      const box = element.getBoundingClientRect();
      const name = `${element.className} "${element.textContent?.trim().slice(0, 40)}"`;
      if (box.left < 0 || box.right > window.innerWidth + 0.5) problems.push(`outside the window: ${name}`);
      const style = getComputedStyle(element);
      const scrolls = ["auto", "scroll"].includes(style.overflowX) || ["auto", "scroll"].includes(style.overflowY);
      if (!scrolls && style.textOverflow !== "ellipsis" && element.scrollWidth > element.clientWidth + 1) {
        problems.push(`clipped: ${name}`);
      }
    }
    return problems;
  }, language);
}

// The step as the user sees it, in Slovak and in English, back in Slovak.
// A change of language clears the wizard's notice: `again` brings it back.
async function shoot(name: string, again?: () => Promise<unknown>) {
  for (const language of ["sk", "en"]) {
    await page().selectOption(".language-switcher select", language, { force: true });
    await again?.();
    expect(await layoutProblems(language), `${name} in ${language}`).toEqual([]);
    await page().screenshot({ path: join(artifacts, `wizard-${name}-${language}.png`) });
  }
  await page().selectOption(".language-switcher select", "sk", { force: true });
}

async function openCard(root: string) {
  await page().locator(".drive-card", { hasText: root }).click();
  await page().waitForSelector(".library-screen");
  await expect.poll(() => page().locator(".global-status").count()).toBe(0);
}

async function backToDrives() {
  await page().locator(".library-toolbar .icon-button").click();
  await page().waitForSelector(".drive-screen");
}

async function startWizard(name: string) {
  await button("Pridať playlist").click();
  await page().getByLabel("Názov playlistu").fill(name);
  await button("Pokračovať").click();
  await page().waitForSelector(".source-tabs");
}

async function loadList(path: string) {
  await page().getByRole("tab", { name: "TXT súbor" }).click();
  await scriptDialogs([path]);
  await button("Vybrať TXT").click();
  await page().waitForSelector(".import-summary");
}

const summary = () => texts(".import-summary .summary-box strong");
const checkedPaths = () =>
  page()
    .locator(".ambiguous-candidate")
    .evaluateAll((labels) =>
      labels.filter((l) => l.querySelector("input")!.checked).map((l) => l.querySelector(".candidate-path")!.textContent),
    );
// The candidate check boxes of the review's n-th line (from 0).
const candidates = (n: number) => page().locator(".ambiguous-request").nth(n).locator(".ambiguous-candidate");

describe("the import wizard", () => {
  it("names the playlist, refusing a name in use at the top level", async () => {
    await openCard(usbA);
    await button("Pridať playlist").click();
    await page().waitForSelector(".wizard");
    expect(await page().locator(".wizard-header .eyebrow").textContent()).toBe("KROK 1 Z 4");
    await shoot("1-name");
    await page().getByLabel("Názov playlistu").fill(" PARTY ");
    await page().getByLabel("Názov playlistu").press("Enter");
    expect(await page().locator(".wizard-error span").textContent()).toBe(
      "Playlist s týmto názvom už v koreňovej úrovni existuje.",
    );
    await shoot("1-name-in-use", () => page().locator(".name-step input").press("Enter"));
    // A nested playlist's title is free at the top level.
    await page().getByLabel("Názov playlistu").fill("  Wedding ");
    await button("Pokračovať").click();
    expect(await page().locator(".wizard-header .eyebrow").textContent()).toBe("KROK 2 Z 4");
    expect(await page().locator(".wizard-error").count()).toBe(0);
    await shoot("2-source-spotify");
    await page().getByRole("tab", { name: "TXT súbor" }).click();
    await shoot("2-source-txt");
  });

  it("previews the TXT list picked through the dialog, showing its progress", async () => {
    // The preview waits until the overlay has been looked at; then every
    // drawing of the overlay is recorded as it happens.
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    await page().route("**/__ipc/call", async (route) => {
      if (route.request().postData()?.includes('"cmd":"preview_playlist_import"')) await released;
      await route.continue();
    });
    await scriptDialogs([listPath]);
    await button("Vybrať TXT").click();
    await page().waitForSelector(".import-loading-splash");
    await shoot("3-progress");
    await page().evaluate(() => {
      const drawn: string[] = [];
      (window as any).__overlayDrawings = drawn;
      new MutationObserver(() => {
        const stage = document.querySelector(".import-loading-splash [role=status]")?.textContent;
        const count = document.querySelector(".import-loading-splash .spotify-loading-percent")?.textContent ?? "";
        if (stage && drawn.at(-1) !== `${stage} ${count}`) drawn.push(`${stage} ${count}`);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    release();
    await page().waitForSelector(".import-summary");
    await page().unroute("**/__ipc/call");
    const drawings: string[] = await page().evaluate(() => (window as any).__overlayDrawings);
    expect(drawings).toContain("Overujem súbory na USB… 7 / 7 · 100%");
    expect(drawings).toContain("Párujem skladby s knižnicou… 7 / 7 · 100%");
    expect(drawings.at(-1)).toBe("Pripravujem výsledky… ");
    expect((await dialogs()).at(-1)).toEqual({
      kind: "openFile",
      title: "Vyber TXT zoznam skladieb",
      filter: { name: "TXT", extension: "txt" },
      proposedName: "",
    });
    expect(await page().locator(".wizard-header .eyebrow").textContent()).toBe("KROK 3 Z 4");
    expect(await page().locator(".library-filter-summary").textContent()).toBe(
      "Dostupné lokálne skladby: 7Vynechané streamingové záznamy: 0Nedostupné súbory: 0",
    );
    expect(await texts(".ambiguity-group-heading")).toEqual(["Bez presnej zhody2 skladieb", "Viac alternatív1 skladieb"]);
    expect(await texts(".ambiguous-request .line-number")).toEqual(["3", "4", "2"]);
    expect(await candidates(0).count()).toBe(1);
    expect(await candidates(1).count()).toBe(2);
    expect(await candidates(2).count()).toBe(2);
    // Line 3 takes its one Opus, line 4 its first Levels, line 2 the Opus left.
    expect(await checkedPaths()).toEqual(["../Music/4.mp3", "../Music/5.mp3", "../Music/3.mp3"]);
    expect(await texts(".import-section.not-found .import-row .line-number")).toEqual(["5", "6"]);
    expect(await texts(".import-section.found .import-row .line-number")).toEqual(["1"]);
    expect(await summary()).toEqual(["7", "4", "2", "1"]);
    await shoot("3-preview");
  });

  it("settles the ambiguous lines: pick, unpick, lock, select and clear all", async () => {
    const countLine = () => page().locator(".ambiguous-heading small").textContent();
    expect(await countLine()).toBe("3 riadkov · Vybrané 3 z 5 možností");
    await button("Vybrať všetky").click();
    expect(await checkedPaths()).toHaveLength(5);
    expect(await page().locator(".locked-badge").count()).toBe(5);
    expect(await countLine()).toBe("3 riadkov · Vybrané 5 z 5 možností");
    expect(await summary()).toEqual(["7", "5", "2", "2"]);
    await button("Zrušiť všetky").click();
    expect(await checkedPaths()).toEqual([]);
    expect(await summary()).toEqual(["7", "1", "5", "1"]);
    // Line 3 takes its Opus, line 4 both Levels; line 2's first Opus is
    // picked and unpicked, then the one line 3 has: the same track on two
    // lines is written once and reported as a duplicate.
    await candidates(0).nth(0).click();
    await candidates(1).nth(0).click();
    await candidates(1).nth(1).click();
    await candidates(2).nth(0).click();
    await candidates(2).nth(0).click();
    await candidates(2).nth(1).click();
    expect(await checkedPaths()).toEqual(["../Music/4.mp3", "../Music/5.mp3", "../Music/6.mp3", "../Music/4.mp3"]);
    expect(await page().locator(".ambiguous-candidate .locked-badge").count()).toBe(4);
    expect(await summary()).toEqual(["7", "4", "2", "2"]);
    await shoot("3-review");
  });

  it("makes a backup archive through the save dialog before the write, and reports the playlist", async () => {
    await button("Pokračovať").click();
    expect(await page().locator(".wizard-header .eyebrow").textContent()).toBe("KROK 4 Z 4");
    await page().getByRole("checkbox", { name: "Zálohovať iba databázu" }).check();
    await shoot("4-backup");
    await scriptDialogs([archivePath]);
    await button("Vytvoriť playlist").click();
    await page().waitForSelector(".creation-success-splash");
    await shoot("5-success");
    await page().waitForSelector(".report-step");
    expect(await page().locator(".report-success h3").textContent()).toBe("Wedding");
    expect(await page().locator(".report-success p").textContent()).toBe(
      "Pridaných 4 skladieb z 7 riadkov TXT. Preskočených duplicít: 2. Integrita databázy: OK.",
    );
    expect(await page().locator(".backup-path strong").textContent()).toBe(archivePath);
    await shoot("5-report");
    const saveDialog = (await dialogs()).at(-1)!;
    expect(saveDialog).toMatchObject({ kind: "saveFile", title: "Uložiť zálohu Vaskel mimo zdroja" });
    expect(saveDialog.proposedName).toMatch(/^Vaskel_USB-A_database_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.vaskel-backup$/);

    // The archive is where the dialog said, and inspects as a database backup.
    expect(existsSync(archivePath)).toBe(true);
    const inspected = await callOverWire(opened.bridge, "inspect_backup_archive", { path: archivePath });
    expect(inspected.ok).toBe(true);
    expect(inspected.value).toMatchObject({ path: archivePath, mode: "database", source: usbA });

    // On disk: a new top-level playlist with its tracks in pick order.
    expect(playlistTitles(usbA, "Wedding")).toEqual([
      "One More Time (Discovery)",
      "Opus (Opus (Remastered))",
      "Levels (Radio Edit) (Levels)",
      "Levels (Original Mix) (Levels)",
    ]);
  });

  it("saves the lines that found nothing, and returns to the library on the new playlist", async () => {
    await scriptDialogs([missingPath]);
    await button("Uložiť nenájdené ako TXT").click();
    await page().waitForSelector(".report-export-status.success");
    expect(await page().locator(".report-export-status span").textContent()).toBe(missingPath);
    expect(readFileSync(missingPath)).toEqual(Buffer.from("Nobody - Nothing Here\r\n"));
    expect((await dialogs()).at(-1)).toMatchObject({
      kind: "saveFile",
      title: "Uložiť nenájdené skladby",
      proposedName: "Wedding-nenajdene-skladby.txt",
    });
    await button("Zavrieť report").click();
    expect(await page().locator(".wizard").count()).toBe(0);
    expect(await page().locator(".track-panel-heading h1").textContent()).toBe("Wedding");
    expect(await page().locator(".tree-item.selected").textContent()).toContain("Wedding");
    await expect.poll(() => texts(".track-row:not(.track-header) .track-main strong")).toEqual([
      "One More Time",
      "Opus",
      "Levels (Radio Edit)",
      "Levels (Original Mix)",
    ]);
    expect(opened.browser.problems).toEqual([]);
  });

  it("refuses to write to a library that became read-only after the preview, and writes nothing", async () => {
    await backToDrives();
    await openCard(usbB);
    await startWizard("Late");
    await loadList(listPath);
    await button("Pokračovať").click();
    // Engine DJ opened the library: its transaction file makes it read-only.
    const before = sha256(mainDatabase(usbB));
    writeFileSync(join(usbB, "Engine Library", "Database2", "m.db-wal"), "open in Engine DJ");
    await button("Vytvoriť playlist").click();
    await page().waitForSelector(".wizard-error");
    expect(await page().locator(".wizard-error span").textContent()).toBe(errorMessages.sk.engine);
    expect(await page().locator(".wizard-header .eyebrow").textContent()).toBe("KROK 4 Z 4");
    expect(sha256(mainDatabase(usbB))).toBe(before);
    expect(sql(usbB, "SELECT count(*) FROM Playlist WHERE title = 'Late'")).toEqual([["0"]]);
    await shoot("4-refused", async () => {
      await page().locator(".create-playlist").click();
      await page().waitForSelector(".wizard-error");
    });
    await button("Späť").click();
    await page().locator(".modal-close").click();
  });

  it("captures a Spotify playlist showing loaded of expected, and goes on into the same preview", async () => {
    const message = (kind: "batch" | "done", tracks: CapturedTrack[]) => captureTitle(kind, "Nočná jazda", 4, tracks);
    await backToDrives();
    await openCard(usbC);
    await startWizard("Nočná jazda");
    // The capture window reports the first two of four tracks and waits.
    await opened.bridge.post("/__test/capture-transcript", {
      titles: [message("batch", [[1, "Daft Punk", "One More Time"], [2, "Eric Prydz", "Opus"]])],
      keepOpen: true,
    });
    await page().getByLabel("Spotify odkaz").fill("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M");
    await button("Načítať Spotify").click();
    await expect.poll(() => page().locator(".spotify-loading-splash p").textContent()).toBe("Načítané 2 z 4 skladieb");
    expect(await page().locator(".spotify-loading-splash .spotify-loading-percent").textContent()).toBe("50%");
    expect(await page().locator(".spotify-loading-progress").getAttribute("aria-valuenow")).toBe("2");
    await shoot("2-spotify-progress");
    await opened.bridge.post("/__test/capture-titles", {
      titles: [message("batch", [[3, "Avicii", "Levels"], [4, "Nobody", "Nothing Here"]]), message("done", [])],
    });
    await page().waitForSelector(".import-summary");
    expect(await page().locator(".wizard-header .eyebrow").textContent()).toBe("KROK 3 Z 4");
    expect(await texts(".import-summary .summary-box span")).toEqual(["Spotify skladby", "Budú pridané", "Nebudú pridané", "Duplicity"]);
    expect(await summary()).toEqual(["4", "3", "1", "0"]);
    await shoot("3-preview-spotify");
    await button("Iný zdroj").click();
    expect(await page().locator(".selected-file").textContent()).toBe("Spotify – Nočná jazda4 skladieb");
    expect(opened.browser.problems).toEqual([]);
  });

  it("fits the main window's minimum size on every step", async () => {
    await page().setViewportSize({ width: 760, height: 660 });
    try {
      await shoot("min-2-source");
      await loadList(listPath);
      await shoot("min-3-preview");
      await button("Pokračovať").click();
      await shoot("min-4-backup");
      await button("Vytvoriť playlist").click();
      await page().waitForSelector(".report-step");
      await shoot("min-5-report");
      await button("Zavrieť report").click();
    } finally {
      await page().setViewportSize({ width: 1180, height: 820 });
    }
  });
});
