// The restore dialog in the browser through vaskel-dev-bridge: a real
// backup archive of one library, made by the backend, restored onto
// another library chosen through the scripted dialogs, checked on disk and
// followed by a new detection; then a file that is no backup. Screenshots
// of the dialog's states in Slovak and English are kept under
// test-artifacts/.
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { errorMessages } from "../src/errors/error-messages";
import { makeBackupArchive, makeFixtureLibrary } from "./fixture-libraries";
import { artifacts, type Bridge, type Browser, openBrowser, startBridge } from "./support";

const work = mkdtempSync(join(tmpdir(), "vaskel-restore-e2e-"));
const source = join(work, "source");
const target = join(work, "target");
const archive = join(work, "backups", "Vaskel_source_database_2026-12-16_08-15-00.vaskel-backup");
const garbage = join(work, "backups", "not-a-backup.vaskel-backup");

// Every file below `root`, by relative path, with its content.
function snapshot(root: string): Record<string, string> {
  const files: Record<string, string> = {};
  const walk = (folder: string) => {
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) walk(path);
      else files[relative(root, path)] = readFileSync(path).toString("base64");
    }
  };
  walk(root);
  return files;
}

const within = (files: Record<string, string>, prefix: string) =>
  Object.fromEntries(Object.entries(files).filter(([path]) => path.startsWith(prefix)));
const outside = (files: Record<string, string>, prefix: string) =>
  Object.fromEntries(Object.entries(files).filter(([path]) => !path.startsWith(prefix)));

const kDatabases = "Engine Library/Database2/";

let bridge: Bridge;
let browser: Browser;
let targetBefore: Record<string, string>;

describe("restore dialog", () => {
  beforeAll(async () => {
    mkdirSync(artifacts, { recursive: true });
    mkdirSync(join(work, "backups"));
    makeFixtureLibrary(source, {
      tracks: [{ title: "Source One", artist: "Artist" }, { title: "Source Two", artist: "Artist" }],
      playlists: [{ title: "Source Set", tracks: [1, 2] }],
      files: { "Music/1.mp3": "source audio 1", "Music/2.mp3": "source audio 2" },
    });
    makeFixtureLibrary(target, {
      tracks: [{ title: "Target Track", artist: "Other" }],
      playlists: [{ title: "Target Set", tracks: [1] }, { title: "Second Target Set" }],
      files: {
        "Music/1.mp3": "target audio 1",
        "Music/Only On Target.mp3": "kept audio",
        "Engine Library/Other/settings.json": "{}",
        // Replaced with the rest of the database folder.
        "Engine Library/Database2/notes.txt": "target only",
      },
    });
    makeBackupArchive(source, archive);
    writeFileSync(garbage, "PK\u0003\u0004 this is not a zip archive at all");
    targetBefore = snapshot(target);
    bridge = await startBridge("vaskel-dev-bridge", ["--media-root", target, "--update-stub", "offline"]);
    browser = await openBrowser(bridge.url);
    await browser.page.waitForSelector(".drive-card");
  });

  afterAll(async () => {
    await browser?.close();
    await bridge?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  const page = () => browser.page;
  const dialog = () => page().locator(".restore-dialog");

  const callsOf = async (cmd: string) =>
    (await bridge.get<{ cmd: string; args: unknown }[]>("/__test/calls")).filter((call) => call.cmd === cmd);

  const answerDialogs = (...answers: (string | null)[]) => bridge.post("/__test/dialogs", { answers });

  // The drive screen's first action opens the restore.
  const restoreFromBackup = () => page().locator(".hero-actions button").first().click();

  it("restores the databases of an archive onto the chosen target, leaving its audio, and detects anew", async () => {
    await answerDialogs(archive, target);
    await restoreFromBackup();
    await dialog().locator(".restore-summary").waitFor();
    expect(await dialog().locator(".restore-summary strong").textContent()).toBe("Záloha iba databázy");
    expect(await dialog().locator(".restore-summary span").first().textContent()).toBe(`Pôvodný zdroj: ${source}`);
    expect(await dialog().locator(".restore-confirm").isDisabled()).toBe(true);
    await page().screenshot({ path: join(artifacts, "restore-archive-sk.png") });

    await dialog().locator(".restore-picker").nth(1).click();
    await expect.poll(() => dialog().locator(".restore-picker").nth(1).textContent()).toBe(target);
    await page().screenshot({ path: join(artifacts, "restore-ready-sk.png") });
    expect(await bridge.get<{ kind: string }[]>("/__test/dialogs")).toMatchObject([
      { kind: "openFile", filter: { extension: "vaskel-backup" } },
      { kind: "pickFolder" },
    ]);

    await dialog().locator(".restore-confirm").click();
    await expect.poll(() => dialog().locator("h2").textContent(), { timeout: 20_000 }).toBe("Obsah zdroja bol obnovený");
    expect(await dialog().locator(".restore-result strong").textContent()).toBe("Iba databáza");
    const sourceDatabases = within(snapshot(source), kDatabases);
    const count = Object.keys(sourceDatabases).length;
    expect(await dialog().locator(".restore-result span").first().textContent()).toMatch(
      new RegExp(`^${target}/? · ${count} súborov · \\d+(\\.\\d)? (B|KB|MB)$`),
    );
    await expect.poll(() => page().locator(".global-status").count()).toBe(0);
    await page().screenshot({ path: join(artifacts, "restore-done-sk.png") });

    // On disk: the database folder is the archive's, everything else as it was.
    const after = snapshot(target);
    expect(Object.keys(within(targetBefore, kDatabases)).sort()).toEqual([`${kDatabases}m.db`, `${kDatabases}notes.txt`]);
    expect(within(after, kDatabases)).toEqual(sourceDatabases);
    expect(outside(after, kDatabases)).toEqual(outside(targetBefore, kDatabases));

    // The drives were detected anew after the restore, and the restored
    // library opens with the archive's playlists.
    expect(await callsOf("detect_engine_media")).toHaveLength(2);
    expect(await callsOf("restore_backup_archive")).toEqual([
      { cmd: "restore_backup_archive", args: { archivePath: archive, targetRoot: target } },
    ]);
    await dialog().locator(".modal-close").click();
    expect(await dialog().count()).toBe(0);
    await page().locator(".drive-card").first().click();
    await expect.poll(() => page().locator(".tree-select span").allTextContents()).toEqual(["Source Set"]);
    await page().getByRole("button", { name: "Disky" }).click();
    expect(browser.problems).toEqual([]);
  });

  it("shows the backup message for a file that is no backup", async () => {
    await answerDialogs(garbage);
    await restoreFromBackup();
    await dialog().locator(".restore-error").waitFor();
    expect(await dialog().locator(".restore-error").textContent()).toBe(errorMessages.sk.backup);
    expect(await dialog().locator(".restore-summary").count()).toBe(0);
    await page().screenshot({ path: join(artifacts, "restore-error-sk.png") });
    await dialog().locator(".modal-close").click();
    expect(browser.problems).toEqual([]);
  });

  it("runs the same in English", async () => {
    await page().selectOption(".language-switcher select", "en");
    await answerDialogs(archive, target);
    await restoreFromBackup();
    await dialog().locator(".restore-summary").waitFor();
    await dialog().locator(".restore-picker").nth(1).click();
    await expect.poll(() => dialog().locator(".restore-picker").nth(1).textContent()).toBe(target);
    expect(await dialog().locator("h2").textContent()).toBe("Restore the source’s original contents");
    expect(await dialog().locator(".restore-warning span").textContent()).toBe(
      "A database backup will replace only Engine Library/Database2; tracks will remain unchanged.",
    );
    await page().screenshot({ path: join(artifacts, "restore-ready-en.png") });
    await dialog().locator(".restore-confirm").click();
    await expect.poll(() => dialog().locator("h2").textContent(), { timeout: 20_000 }).toBe("Source contents restored");
    await expect.poll(() => page().locator(".global-status").count()).toBe(0);
    await page().screenshot({ path: join(artifacts, "restore-done-en.png") });
    await dialog().locator(".modal-close").click();

    await answerDialogs(garbage);
    await restoreFromBackup();
    await dialog().locator(".restore-error").waitFor();
    expect(await dialog().locator(".restore-error").textContent()).toBe(errorMessages.en.backup);
    await page().screenshot({ path: join(artifacts, "restore-error-en.png") });
    // The backdrop covers the switcher; the change drops the mapped error and the dialog with it.
    await page().selectOption(".language-switcher select", "sk", { force: true });
    await expect.poll(() => dialog().count()).toBe(0);
    expect(browser.problems).toEqual([]);
  });
});
