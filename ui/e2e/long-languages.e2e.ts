// The page in the languages with the longest texts (German, Hungarian,
// Polish) in the browser through vaskel-dev-bridge, on real-schema
// libraries made for the test, at the main window's size and at its
// minimum: no text may be cut off, spill out of its box
// or be drawn over another. Screenshots of every view go to
// test-artifacts/ to be looked at.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  type FixtureLibrary,
  makeBackupArchive,
  makeFixtureLibrary,
} from "./fixture-libraries";
import { layoutProblems } from "./layout-problems";
import { captureTitle } from "./spotify/capture-message";
import { artifacts, type Bridge, type Browser, openBrowser, startBridge } from "./support";

const kNotes = "Faster matching of long lists.\nStems shown in the review.";

const kLongTitle = "Svadobná hostina – hlavný večerný playlist s prídavkami";
const kLibrary: FixtureLibrary = {
  schema: "3.0.2",
  tracks: [
    { title: "Strobe", artist: "deadmau5", album: "For Lack of a Better Name", length: 637 },
    { title: "Opus", artist: "Eric Prydz", album: "Opus", length: 543 },
    { title: null, artist: null, album: null, length: null },
    { title: "Cola", artist: "CamelPhat & Elderbrook", album: "Cola", length: 187 },
  ],
  playlists: [
    { title: kLongTitle, tracks: [1, 2, 3, 4], children: [{ title: "Obrad", tracks: [2] }] },
    { title: "Peak Time", tracks: [4, 1] },
    { title: "Prázdny" },
  ],
};
// A schema this version only reads: the read-only toolbar and its warning.
const kReadOnly: FixtureLibrary = {
  schema: "3.0.1",
  tracks: [{ title: "Opus", artist: "Eric Prydz", album: "Opus", length: 543 }],
  playlists: [{ title: "Archív", tracks: [1] }],
};

const folder = mkdtempSync(join(tmpdir(), "vaskel-long-languages-"));
const editable = join(folder, "USB-A");
const readOnly = join(folder, "USB-B");
const incomplete = join(folder, "USB-C");
// A backup of the editable library, restored onto itself.
const archive = join(folder, "USB-A database.vaskel-backup");
// The library's names and paths, which may be cut with an ellipsis.
const kNames = [
  kLongTitle, "Obrad", "Peak Time", "Prázdny", "Archív", "Strobe", "Opus", "Cola", "deadmau5", "Eric Prydz",
  "CamelPhat & Elderbrook", "For Lack of a Better Name", archive,
  ...[editable, readOnly, incomplete, join(folder, "USB-W")].flatMap((drive) => [drive, join(drive, "Engine Library")]),
];
// The wizard on a library of its own with audio files, a TXT list picked
// through the scripted dialog: each language writes one playlist.
const kWizardLibrary: FixtureLibrary = {
  schema: "3.0.2",
  tracks: [
    { title: "One More Time", artist: "Daft Punk", album: "Discovery", length: 320, audio: true },
    { title: "Opus", artist: "Eric Prydz", album: "Opus", length: 543, audio: true },
    { title: "Opus", artist: "Eric Prydz", album: "Opus (Remastered)", length: 545, audio: true },
    { title: "Levels (Radio Edit)", artist: "Avicii", album: "Levels", length: 200, audio: true },
    { title: "Levels (Original Mix)", artist: "Avicii", album: "Levels", length: 340, audio: true },
  ],
  playlists: [{ title: "Party", tracks: [1] }],
};
const kList = ["Daft Punk - One More Time", "Opus", "Levels", "Nobody - Nothing Here", "???", "Daft Punk - One More Time"];
const wizardDrive = join(folder, "USB-W");
const listPath = join(folder, "set.txt");
const kPlaylistNames: Record<Language, string> = { de: "Hochzeit", hu: "Esküvő", pl: "Wesele" };
const kWizardNames = [
  wizardDrive, join(wizardDrive, "Engine Library"), "Party", "set.txt", listPath, ...Object.values(kPlaylistNames),
  ...kList, "One More Time", "Daft Punk", "Opus", "Eric Prydz", "Opus (Remastered)", "Levels (Radio Edit)",
  "Levels (Original Mix)", "Avicii", "Discovery", "Levels",
];

const sizes = [
  { width: 1180, height: 820 },
  { width: 760, height: 660 },
];
const languages = ["de", "hu", "pl"] as const;
type Language = (typeof languages)[number];

let bridge: Bridge;
let browser: Browser;
const page = () => browser.page;

beforeAll(async () => {
  mkdirSync(artifacts, { recursive: true });
  makeFixtureLibrary(editable, kLibrary);
  makeFixtureLibrary(readOnly, kReadOnly);
  makeFixtureLibrary(incomplete, { schema: "3.0.2", mainDatabase: false });
  makeFixtureLibrary(wizardDrive, kWizardLibrary);
  makeBackupArchive(editable, archive);
  writeFileSync(listPath, kList.join("\n") + "\n");
  const drives = ["--media-root", editable, "--media-root", readOnly, "--media-root", incomplete, "--media-root", wizardDrive];
  bridge = await startBridge("vaskel-dev-bridge", [...drives, "--update-stub", `available:1.6.0:${kNotes}`]);
  browser = await openBrowser(bridge.url);
  await page().waitForSelector(".update-panel.available");
});

afterAll(async () => {
  await browser?.close();
  await bridge?.stop();
  rmSync(folder, { recursive: true, force: true });
});

// Measures the view at both sizes and keeps a screenshot of each;
// `root` is the part to measure, `names` the texts that may be cut with
// an ellipsis.
async function checkLayout(view: string, language: string, root = "body", names: string[] = []) {
  const found: string[] = [];
  for (const size of sizes) {
    await page().setViewportSize(size);
    await page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await page().screenshot({ path: join(artifacts, `${view}-${language}-${size.width}.png`) });
    const problems = await page().evaluate(layoutProblems, { root, ellipsisAllowed: names });
    found.push(...problems.map((problem) => `${view} ${language} ${size.width}×${size.height}: ${problem}`));
  }
  await page().setViewportSize(sizes[0]);
  return found;
}

// Goes back to the drives when a library is open, then opens `root`.
async function openLibrary(root: string) {
  if (await page().locator(".library-toolbar").count()) await page().click(".library-toolbar .icon-button");
  await page().locator(".drive-card", { has: page().locator("strong", { hasText: root }) }).click();
  await page().waitForSelector(".library-screen");
  await page().waitForFunction(() => !document.querySelector(".global-status"));
}

const scriptDialogs = (answers: string[]) => bridge.post("/__test/dialogs", { answers });

async function switchTo(language: string) {
  await page().selectOption(".language-switcher select", language);
  await expect.poll(() => page().evaluate(() => document.documentElement.lang)).toMatch(new RegExp(`^${language}-`));
}

describe("the page in the longest languages", () => {
  for (const language of languages) {
    it(`fits in ${language}: the shell with an update offered and the About box`, async () => {
      await switchTo(language);
      const problems: string[] = [];
      await page().click(".update-panel summary");
      problems.push(...(await checkLayout("shell-update", language, "body", kNames)));
      await page().click(".update-panel summary");

      await page().click(".brand-mark");
      await page().waitForSelector(".about-dialog");
      problems.push(...(await checkLayout("about", language, ".about-dialog")));
      await page().click(".about-dialog .modal-close");

      expect(problems).toEqual([]);
      expect(browser.problems).toEqual([]);
    });

    it(`fits in ${language}: the drive screen and the library screen`, async () => {
      await switchTo(language);
      const problems: string[] = [];
      if (await page().locator(".library-toolbar").count()) await page().click(".library-toolbar .icon-button");
      await page().waitForSelector(".drive-card");
      problems.push(...(await checkLayout("drives", language, "body", kNames)));

      await openLibrary(editable);
      await page().waitForSelector(".track-row:not(.track-header)");
      await page().click(".tree-toggle:not(:disabled)");
      await page().locator(".tree-select", { hasText: "Obrad" }).waitFor();
      problems.push(...(await checkLayout("library", language, "body", kNames)));

      await page().locator(".tree-select", { hasText: "Prázdny" }).click();
      await page().waitForSelector(".track-empty");
      problems.push(...(await checkLayout("library-empty-playlist", language, "body", kNames)));

      await page().fill(".search-box input", "nič také");
      await page().waitForSelector(".tree-empty");
      problems.push(...(await checkLayout("library-search-nothing", language, "body", kNames)));
      await page().fill(".search-box input", "");

      await openLibrary(readOnly);
      await page().waitForSelector(".library-warning");
      problems.push(...(await checkLayout("library-read-only", language, "body", kNames)));

      await openLibrary(incomplete);
      await page().waitForSelector(".database-missing");
      problems.push(...(await checkLayout("library-without-database", language, "body", kNames)));

      await page().click(".library-toolbar .icon-button");
      expect(problems).toEqual([]);
      expect(browser.problems).toEqual([]);
    });

    it(`fits in ${language}: the restore dialog, chosen, ready and done`, async () => {
      await switchTo(language);
      const problems: string[] = [];
      const step = async (view: string) => problems.push(...(await checkLayout(`restore-${view}`, language, ".restore-dialog", kNames)));
      if (await page().locator(".library-toolbar").count()) await page().click(".library-toolbar .icon-button");
      await scriptDialogs([archive, editable]);
      await page().locator(".hero-actions button").first().click();
      await page().waitForSelector(".restore-summary");
      await step("archive");

      await page().locator(".restore-picker").nth(1).click();
      await page().waitForSelector(".restore-warning");
      await step("ready");

      await page().click(".restore-confirm");
      await page().waitForSelector(".restore-result", { timeout: 30_000 });
      await page().waitForFunction(() => !document.querySelector(".global-status"));
      await step("done");
      await page().click(".restore-dialog .modal-close");
      await page().waitForSelector(".drive-card");

      expect(problems).toEqual([]);
      expect(browser.problems).toEqual([]);
    });

    it(`fits in ${language}: every step of the import wizard`, { timeout: 120_000 }, async () => {
      await switchTo(language);
      const problems: string[] = [];
      const names = [...kNames, ...kWizardNames];
      const step = async (view: string) => problems.push(...(await checkLayout(`wizard-${view}`, language, ".wizard", names)));
      await openLibrary(wizardDrive);
      await page().click(".library-toolbar .button.primary");
      await page().waitForSelector(".wizard .name-step");
      await page().press(".name-step input", "Enter");
      await page().waitForSelector(".wizard-error");
      await step("name");

      await page().fill(".name-step input", kPlaylistNames[language]);
      await page().press(".name-step input", "Enter");
      await page().waitForSelector(".spotify-source");
      await step("source-spotify");

      // The capture window reports one of two tracks and waits: the
      // overlay with its count; then the second and the end, and back.
      const kSpotifyName = "Nočná jazda";
      await bridge.post("/__test/capture-transcript", {
        titles: [captureTitle("batch", kSpotifyName, 2, [[1, "Daft Punk", "One More Time"]])],
        keepOpen: true,
      });
      await page().fill(".spotify-url-input input", "https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M");
      await page().click(".spotify-button");
      await page().waitForSelector(".spotify-loading-splash .spotify-loading-percent");
      await expect.poll(() => page().locator(".spotify-loading-percent").textContent()).toBe("50%");
      problems.push(...(await checkLayout("wizard-spotify-capture", language, ".spotify-loading-splash", [kSpotifyName])));
      await bridge.post("/__test/capture-titles", {
        titles: [captureTitle("batch", kSpotifyName, 2, [[2, "Eric Prydz", "Opus"]]), captureTitle("done", kSpotifyName, 2)],
      });
      await page().waitForSelector(".import-summary");
      await page().waitForFunction(() => !document.querySelector(".import-loading-splash"));
      await page().click(".wizard-footer .button.secondary");
      await page().waitForSelector(".selected-file");

      await page().click(".source-tabs [role=tab]:nth-child(2)");
      await page().waitForSelector(".file-drop");
      await step("source-txt");

      await scriptDialogs([listPath]);
      await page().click(".wizard-footer .button.primary");
      await page().waitForSelector(".import-summary");
      await page().waitForFunction(() => !document.querySelector(".import-loading-splash"));
      await step("review");

      await page().click(".wizard-footer .button.primary");
      await page().waitForSelector(".backup-options");
      await step("backup");

      await page().click(".create-playlist");
      await page().waitForSelector(".report-step", { timeout: 30_000 });
      await page().waitForFunction(() => !document.querySelector(".global-status"));
      await step("report");
      await page().click(".wizard-footer .button.primary");
      await page().waitForFunction(() => !document.querySelector(".wizard"));
      await page().click(".library-toolbar .icon-button");
      await page().waitForSelector(".drive-card");

      expect(problems).toEqual([]);
      expect(browser.problems).toEqual([]);
    });
  }
});

describe("the layout measure", () => {
  it("finds a text cut off, one spilling out of its button, one cut with an ellipsis and two drawn over each other", async () => {
    const probe = await browser.context.newPage();
    try {
      await probe.setContent(`<body style="margin:0;font:16px sans-serif">
        <div style="width:60px;overflow:hidden;white-space:nowrap"><span>Abgeschnittener Text</span></div>
        <button style="width:50px;white-space:nowrap;display:block">Sehr langer Knopf</button>
        <div style="width:60px;overflow:hidden;white-space:nowrap;text-overflow:ellipsis">Gekürzter Text</div>
        <div style="width:60px;overflow:hidden;white-space:nowrap;text-overflow:ellipsis">Peak Time Extended</div>
        <div style="position:relative;height:40px"><b style="position:absolute;left:0">Erster</b><i style="position:absolute;left:20px">Zweiter</i></div>
        <div style="height:30px;overflow:auto"><p style="margin:0">Sichtbar</p><p style="margin:0">Weggescrollt</p><p style="margin:0">Weggescrollt</p></div>
        <details><summary>Mehr</summary><p style="margin-top:-20px">Zugeklappt</p></details>
        <p>Passt</p></body>`);
      expect(await probe.evaluate(layoutProblems, { root: "body", ellipsisAllowed: ["Peak Time Extended"] })).toEqual([
        'span "Abgeschnittener Text" is cut off by div',
        'button "Sehr langer Knopf" spills out of button',
        'div "Gekürzter Text" is cut with an ellipsis',
        'b "Erster" overlaps i "Zweiter"',
      ]);
    } finally {
      await probe.close();
    }
  });
});
