// The restore dialog inside the shell, with a fake backend: choosing an
// archive and a target, the warning of what is replaced, the restore under
// its busy state with the detection after it, and every failure on the way.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { AppShell } from "../app/app-shell";
import { errorMessages } from "../errors/error-messages";
import { formatDateTime } from "../format/number-formats";
import type { BackupInspection, BackupMode, DetectedMedia, RestoreResult } from "../platform/records";
import { FakeBackend } from "../test-support/fake-backend";
import { detectedMedia } from "../test-support/records";

const kArchive = "/home/dj/Backups/USB-database-20261216-081500.zip";
const kOtherArchive = "/home/dj/Backups/USB-complete-20261201-200000.zip";
const kTarget = "/media/dj/USB";
const kCreatedAt = "2026-12-16T08:15:00+01:00";
const kNotABackup = "The selected file is not a valid Vaskel backup: Not a zip archive";

function backupInspection(path: string, mode: BackupMode, fields: Partial<BackupInspection> = {}): BackupInspection {
  return {
    path,
    mode,
    createdAt: kCreatedAt,
    source: "/media/dj/USB",
    sourceName: "USB",
    fileCount: 12345,
    totalBytes: 1536 * 1024,
    databaseIntegrity: "ok (2 databases)",
    ...fields,
  };
}

function restoreResult(target: string, mode: BackupMode): RestoreResult {
  return { target, mode, restoredFileCount: 3, restoredBytes: 2048, databaseIntegrity: "ok (2 databases)" };
}

let backend: FakeBackend;

beforeEach(() => {
  localStorage.setItem("vaskel-language", "sk");
  backend = new FakeBackend()
    .on("detect_engine_media", [detectedMedia(kTarget)])
    .on("pick_backup_archive", kArchive)
    .on("inspect_backup_archive", ({ path }: { path: string }) =>
      backupInspection(path, path === kOtherArchive ? "complete" : "database"),
    )
    .on("pick_restore_target", kTarget)
    .on("restore_backup_archive", ({ targetRoot }: { targetRoot: string }) => restoreResult(`${targetRoot}/`, "database"));
});

afterEach(() => {
  cleanup();
  localStorage.clear();
});

async function boot() {
  render(<AppShell />);
  await waitFor(() => expect(document.querySelector(".drive-screen")).not.toBeNull());
  await act(async () => {});
}

const dialog = () => document.querySelector<HTMLElement>(".restore-dialog");
const buttons = () => [...dialog()!.querySelectorAll("button")];
const closeButton = () => dialog()!.querySelector<HTMLButtonElement>(".modal-close")!;
const [archiveButton, targetButton] = [0, 1].map((i) => () => dialog()!.querySelectorAll<HTMLButtonElement>(".restore-picker")[i]);
const confirmButton = () => dialog()!.querySelector<HTMLButtonElement>(".restore-confirm")!;
const text = (selector: string) => dialog()!.querySelector(selector)?.textContent ?? null;
const summaryLines = () => [...dialog()!.querySelectorAll(".restore-summary > *")].map((line) => line.textContent);
const kept = () => [...dialog()!.querySelectorAll("[translate=no]")].map((element) => element.textContent);
const busyLine = () => document.querySelector(".global-status")?.textContent ?? null;

async function click(element: Element) {
  await act(async () => fireEvent.click(element));
}

async function chooseArchive() {
  await click(screen.getByRole("button", { name: "Obnoviť zo zálohy" }));
}

async function chooseArchiveAndTarget() {
  await chooseArchive();
  await click(targetButton());
}

describe("choosing an archive", () => {
  for (const answer of [null, ""]) {
    it(`opens no dialog when the choice answers ${JSON.stringify(answer)}`, async () => {
      backend.on("pick_backup_archive", answer);
      await boot();
      await chooseArchive();
      expect(dialog()).toBeNull();
      expect(backend.callsOf("inspect_backup_archive")).toEqual([]);
    });
  }

  it("asks in the page's language, inspects the choice and shows what it holds", async () => {
    await boot();
    fireEvent.change(document.querySelector(".language-switcher select")!, { target: { value: "de" } });
    fireEvent.change(document.querySelector(".language-switcher select")!, { target: { value: "sk" } });
    await chooseArchive();
    expect(backend.callsOf("pick_backup_archive")).toEqual([{ cmd: "pick_backup_archive", args: { language: "sk" } }]);
    expect(backend.callsOf("inspect_backup_archive")).toEqual([{ cmd: "inspect_backup_archive", args: { path: kArchive } }]);
    expect(screen.getByRole("dialog").getAttribute("aria-modal")).toBe("true");
    expect(document.querySelector(".restore-backdrop")!.getAttribute("role")).toBe("presentation");
    expect(text(".eyebrow")).toBe("OBNOVENIE ZO ZÁLOHY");
    expect(text("h2")).toBe("Obnoviť pôvodný obsah zdroja");
    // Counts without digit grouping; the size in binary units.
    expect(summaryLines()).toEqual([
      "Záloha iba databázy",
      "Pôvodný zdroj: /media/dj/USB",
      `12345 súborov · 1.5 MB · ${formatDateTime(new Date(kCreatedAt))}`,
    ]);
    expect(archiveButton().textContent).toBe("Vybrať inú zálohu");
    expect(targetButton().textContent).toBe("Vybrať zdroj na obnovenie");
    expect(text(".restore-warning strong")).toBe("Existujúci obsah vo vybranom rozsahu bude nahradený");
    expect(text(".restore-warning span")).toBe(
      "Databázová záloha nahradí iba priečinok Engine Library/Database2; skladby zostanú bez zmeny.",
    );
    expect(confirmButton().textContent).toBe("Potvrdiť a obnoviť");
    expect(confirmButton().disabled).toBe(true);
    expect(text(".restore-error")).toBeNull();
    // No busy state while the native dialogs are open.
    expect(backend.callsOf("detect_engine_media")).toHaveLength(1);
    expect(busyLine()).toBeNull();
  });

  it("names a complete archive and warns that the whole content is replaced", async () => {
    backend.on("pick_backup_archive", kOtherArchive);
    await boot();
    await chooseArchive();
    expect(summaryLines()[0]).toBe("Kompletná záloha vrátane skladieb");
    expect(text(".restore-warning span")).toBe("Kompletná záloha nahradí celý obsah zdroja.");
  });

  it("shows a creation time that is no date as it stands", async () => {
    backend.on("inspect_backup_archive", backupInspection(kArchive, "database", { createdAt: "yesterday" }));
    await boot();
    await chooseArchive();
    expect(summaryLines()[2]).toBe("12345 súborov · 1.5 MB · yesterday");
  });

  it("opens with the backup message only for a file that is no backup", async () => {
    backend.on("inspect_backup_archive", () => {
      throw kNotABackup;
    });
    await boot();
    await chooseArchive();
    expect(text(".restore-error")).toBe(errorMessages.sk.backup);
    expect(dialog()!.querySelector(".restore-summary")).toBeNull();
    expect(dialog()!.querySelector(".restore-warning")).toBeNull();
    expect(confirmButton().disabled).toBe(true);
  });

  it("keeps the previous archive and target when another choice fails", async () => {
    await boot();
    await chooseArchiveAndTarget();
    backend.on("pick_backup_archive", "/home/dj/notes.txt").on("inspect_backup_archive", () => {
      throw kNotABackup;
    });
    await click(archiveButton());
    expect(text(".restore-error")).toBe(errorMessages.sk.backup);
    expect(summaryLines()[0]).toBe("Záloha iba databázy");
    expect(targetButton().textContent).toBe(kTarget);
    expect(confirmButton().disabled).toBe(false);
    // The paths are the user's own names, left untranslated.
    expect(kept()).toEqual(["/media/dj/USB", kTarget]);
  });

  it("clears the target when another archive is chosen", async () => {
    await boot();
    await chooseArchiveAndTarget();
    expect(targetButton().textContent).toBe(kTarget);
    backend.on("pick_backup_archive", kOtherArchive);
    await click(archiveButton());
    expect(summaryLines()[0]).toBe("Kompletná záloha vrátane skladieb");
    expect(targetButton().textContent).toBe("Vybrať zdroj na obnovenie");
    expect(confirmButton().disabled).toBe(true);
  });

  it("keeps everything when another choice is cancelled", async () => {
    await boot();
    await chooseArchiveAndTarget();
    backend.on("pick_backup_archive", null);
    await click(archiveButton());
    expect(summaryLines()[0]).toBe("Záloha iba databázy");
    expect(targetButton().textContent).toBe(kTarget);
  });
});

describe("choosing the target", () => {
  it("asks in the page's language and enables the confirmation", async () => {
    await boot();
    await chooseArchive();
    await click(targetButton());
    expect(backend.callsOf("pick_restore_target")).toEqual([{ cmd: "pick_restore_target", args: { language: "sk" } }]);
    expect(targetButton().textContent).toBe(kTarget);
    expect(confirmButton().disabled).toBe(false);
  });

  for (const answer of [null, ""]) {
    it(`keeps the chosen target when the choice answers ${JSON.stringify(answer)}`, async () => {
      await boot();
      await chooseArchiveAndTarget();
      backend.on("pick_restore_target", answer);
      await click(targetButton());
      expect(targetButton().textContent).toBe(kTarget);
    });
  }

  it("shows the mapped error when the folder dialog fails", async () => {
    await boot();
    await chooseArchive();
    backend.on("pick_restore_target", () => {
      throw "Cannot open the folder dialog";
    });
    await click(targetButton());
    expect(text(".restore-error")).toBe(errorMessages.sk.generic);
    expect(summaryLines()[0]).toBe("Záloha iba databázy");
  });
});

describe("restoring", () => {
  it("restores under the busy state with every button disabled, then detects the drives anew", async () => {
    await boot();
    await chooseArchiveAndTarget();
    const restored = backend.hold<RestoreResult>("restore_backup_archive");
    await click(confirmButton());
    expect(backend.callsOf("restore_backup_archive")).toEqual([
      { cmd: "restore_backup_archive", args: { archivePath: kArchive, targetRoot: kTarget } },
    ]);
    expect(busyLine()).toBe("Obnovujem pôvodný obsah zdroja zo zálohy…");
    expect(buttons().map((button) => button.disabled)).toEqual([true, true, true, true]);
    expect(confirmButton().querySelector(".spin")).not.toBeNull();
    // The backdrop does not close it.
    await click(document.querySelector(".restore-backdrop")!);
    expect(dialog()).not.toBeNull();

    const detection = backend.hold<DetectedMedia[]>("detect_engine_media");
    await act(async () => restored.resolve(restoreResult("/media/dj/USB-canonical", "database")));
    expect(busyLine()).toBe("Hľadám pripojené Engine DJ médiá…");
    expect(text("h2")).toBe("Obsah zdroja bol obnovený");
    expect(text(".restore-result strong")).toBe("Iba databáza");
    expect(text(".restore-result span")).toBe("/media/dj/USB-canonical · 3 súborov · 2.0 KB");
    expect(kept()).toEqual(["/media/dj/USB-canonical"]);
    // Only the success notice and the close button remain.
    expect(buttons()).toEqual([closeButton()]);
    expect(dialog()!.querySelector(".restore-summary, .restore-warning")).toBeNull();

    await act(async () => detection.resolve([detectedMedia(kTarget), detectedMedia("/media/dj/SPARE")]));
    expect(backend.callsOf("detect_engine_media")).toHaveLength(2);
    expect(document.querySelectorAll(".drive-card")).toHaveLength(2);
    expect(busyLine()).toBeNull();
    expect(closeButton().disabled).toBe(false);
    await click(closeButton());
    expect(dialog()).toBeNull();
  });

  it("names a complete restore", async () => {
    backend.on("restore_backup_archive", restoreResult("/media/dj/USB", "complete"));
    await boot();
    await chooseArchiveAndTarget();
    await click(confirmButton());
    expect(text(".restore-result strong")).toBe("Kompletná záloha");
  });

  it("keeps archive and target after a failed restore, detects nothing, and can confirm again", async () => {
    await boot();
    await chooseArchiveAndTarget();
    backend.on("restore_backup_archive", () => {
      throw "Close Engine DJ before restoring a backup.";
    });
    await click(confirmButton());
    expect(text(".restore-error")).toBe(errorMessages.sk.backup);
    expect(summaryLines()[0]).toBe("Záloha iba databázy");
    expect(targetButton().textContent).toBe(kTarget);
    expect(backend.callsOf("detect_engine_media")).toHaveLength(1);
    expect(busyLine()).toBeNull();
    expect(buttons().every((button) => !button.disabled)).toBe(true);

    backend.on("restore_backup_archive", restoreResult(kTarget, "database"));
    await click(confirmButton());
    expect(text(".restore-error")).toBeNull();
    expect(text("h2")).toBe("Obsah zdroja bol obnovený");
  });

  it("clears an earlier outcome when a new archive is chosen from the drive screen", async () => {
    await boot();
    await chooseArchiveAndTarget();
    await click(confirmButton());
    await click(closeButton());
    await chooseArchive();
    expect(text("h2")).toBe("Obnoviť pôvodný obsah zdroja");
    expect(targetButton().textContent).toBe("Vybrať zdroj na obnovenie");
  });
});

describe("closing", () => {
  it("clears archive, target, outcome and error", async () => {
    await boot();
    await chooseArchiveAndTarget();
    backend.on("restore_backup_archive", () => {
      throw "Cannot create restore staging folder: Permission denied";
    });
    await click(confirmButton());
    await click(closeButton());
    expect(dialog()).toBeNull();
    backend.on("inspect_backup_archive", () => {
      throw kNotABackup;
    });
    await chooseArchive();
    // Nothing of the earlier archive is left.
    expect(dialog()!.querySelector(".restore-summary")).toBeNull();
    expect(targetButton().textContent).toBe("Vybrať zdroj na obnovenie");
  });

  it("drops the error on a language change, since it was mapped in the old one", async () => {
    backend.on("inspect_backup_archive", () => {
      throw kNotABackup;
    });
    await boot();
    await chooseArchive();
    expect(dialog()).not.toBeNull();
    await act(async () => fireEvent.change(document.querySelector(".language-switcher select")!, { target: { value: "en" } }));
    expect(dialog()).toBeNull();
    await click(screen.getByRole("button", { name: "Restore from backup" }));
    expect(text(".restore-error")).toBe(errorMessages.en.backup);
  });
});
