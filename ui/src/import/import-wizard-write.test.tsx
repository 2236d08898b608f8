// The import wizard's last steps inside the shell, with a fake backend:
// the backup, the write and the report, and the library opened again on
// the new playlist.
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import { AppShell } from "../app/app-shell";
import { kFirstRows } from "../app/use-playlist-tracks";
import { errorMessages } from "../errors/error-messages";
import type { CreatePlaylistResult } from "../platform/records";
import { ambiguous, invalid, matched, notFound, track } from "../test-support/import-records";
import {
  setUpImportWizard,
  root,
  tree,
  txtFile,
  backend,
  the,
  button,
  busy,
  eyebrow,
  title,
  wizardError,
  summary,
  flush,
  mount,
  nameIt,
  loadTxt,
} from "../test-support/import-wizard-harness";
import { inspection, playlist, playlistTree } from "../test-support/records";

setUpImportWizard();

const report: CreatePlaylistResult = {
  playlistId: 42,
  playlistName: "Wedding",
  requestedCount: 6,
  addedCount: 4,
  notAddedCount: 2,
  duplicateCount: 0,
  added: [matched(1, track(1)), matched(2, track(5)), matched(3, track(7)), matched(4, track(8))],
  notAdded: [notFound(5), invalid(6)],
  duplicates: [],
  backup: null,
  integrity: "ok",
};

describe("backup, creation and report", () => {
  async function toBackup() {
    await mount();
    await nameIt("  Wedding ");
    await loadTxt();
    fireEvent.click(button("Pokračovať"));
  }
  const option = (name: string) => screen.getByRole<HTMLInputElement>("checkbox", { name });

  it("without a backup writes at once with every pick as selection and lock, then shows the splash and the report", async () => {
    backend.on("create_playlist_from_txt", report).on("save_not_found_track_list", "/home/dj/Wedding-nenajdene-skladby.txt");
    await toBackup();
    vi.useFakeTimers();
    expect(eyebrow()).toBe("KROK 4 Z 4");
    expect(option("Bez zálohy").checked).toBe(true);
    fireEvent.click(option("Bez zálohy"));
    expect(option("Bez zálohy").checked).toBe(true);
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    const picks = [
      { lineNumber: 2, databaseUuid: "db-1", originTrackId: 5 },
      { lineNumber: 3, databaseUuid: "db-1", originTrackId: 7 },
      { lineNumber: 4, databaseUuid: "db-1", originTrackId: 8 },
    ];
    expect(backend.callsOf("create_playlist_from_txt")).toEqual([
      {
        cmd: "create_playlist_from_txt",
        args: {
          root,
          playlistName: "Wedding",
          txtPath: txtFile.path,
          backupDestination: null,
          selectedTracks: picks,
          preferences: { preferStems: true, preferMostCuePoints: true },
          lockedTracks: picks,
        },
      },
    ]);
    expect(backend.callsOf("pick_backup_archive_path")).toEqual([]);
    // The library is opened again on the new playlist, behind the wizard.
    expect(backend.callsOf("inspect_engine_media")).toHaveLength(2);
    expect(backend.callsOf("load_playlist_tracks").at(-1)!.args).toEqual({ root, playlistId: 42, offset: 0, limit: kFirstRows });
    expect(document.querySelector(".track-panel-heading h1")!.textContent).toBe("Wedding");
    expect(eyebrow()).toBe("HOTOVO");
    expect(title()).toBe("Playlist bol úspešne vytvorený!");
    expect(the(".creation-success-splash")!.textContent).toBe("Playlist bol úspešne vytvorený!");
    expect(the(".wizard-footer")!.children).toHaveLength(0);
    await act(async () => vi.advanceTimersByTime(1999));
    expect(the(".report-step")).toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(title()).toBe("Playlist bol vytvorený");
    expect(the(".report-success p")!.textContent).toBe(
      "Pridaných 4 skladieb z 6 riadkov TXT. Preskočených duplicít: 0. Integrita databázy: OK.",
    );
    expect(summary()).toEqual(["4", "2", "0", "42"]);
    expect(the(".backup-path.skipped")!.textContent).toBe("Záloha bola na základe tvojej voľby preskočená.");
    fireEvent.click(button("Uložiť nenájdené ako TXT"));
    await flush();
    expect(backend.callsOf("save_not_found_track_list")[0].args).toEqual({
      playlistName: "Wedding",
      tracks: ["Artist 5 - Title 5"],
      language: "sk",
    });
    expect(the(".report-export-status.success span")!.textContent).toBe("/home/dj/Wedding-nenajdene-skladby.txt");
    // A failed later save keeps the earlier path and shows its own notice.
    backend.on("save_not_found_track_list", () => {
      throw "Cannot save the missing-track TXT file: disk full";
    });
    fireEvent.click(button("Uložiť nenájdené ako TXT"));
    await flush();
    expect(the(".report-export-status.success")).not.toBeNull();
    expect(the(".report-export-status.error span")!.textContent).toBe(errorMessages.sk.generic);
    fireEvent.click(button("Zavrieť report"));
    expect(the(".wizard")).toBeNull();
  });

  it("keeps the close buttons disabled while the library opens again after the write", async () => {
    backend.on("create_playlist_from_txt", report);
    await toBackup();
    const reopened = backend.hold("inspect_engine_media");
    vi.useFakeTimers();
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    expect(eyebrow()).toBe("HOTOVO");
    expect(the<HTMLButtonElement>(".modal-close")!.disabled).toBe(true);
    await act(async () => vi.advanceTimersByTime(2000));
    expect(button("Zavrieť report").disabled).toBe(true);
    await act(async () => reopened.resolve(inspection(root)));
    expect(button("Zavrieť report").disabled).toBe(false);
    expect(the<HTMLButtonElement>(".modal-close")!.disabled).toBe(false);
  });

  it("with a database backup leaves everything as it was when the archive dialog is cancelled", async () => {
    backend.on("pick_backup_archive_path", null);
    await toBackup();
    fireEvent.click(option("Zálohovať iba databázu"));
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    expect(backend.callsOf("pick_backup_archive_path")).toEqual([
      { cmd: "pick_backup_archive_path", args: { root, mode: "database", language: "sk" } },
    ]);
    expect(backend.callsOf("create_backup_archive")).toEqual([]);
    expect(backend.callsOf("create_playlist_from_txt")).toEqual([]);
    expect(eyebrow()).toBe("KROK 4 Z 4");
    expect(wizardError()).toBeNull();
    expect(busy()).toBe("idle");
  });

  it("writes the archive under its splash before the playlist and reports its path", async () => {
    const archive = backend.hold("create_backup_archive");
    backend
      .on("pick_backup_archive_path", "/backups/Vaskel_usb_complete.vaskel-backup")
      .on("create_playlist_from_txt", report);
    await toBackup();
    vi.useFakeTimers();
    fireEvent.click(option("Zálohovať databázu aj skladby"));
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    expect(busy()).toBe("backing-up");
    expect(the(".backup-splash h2")!.textContent).toBe("Vytváram bezpečnú zálohu");
    // A modal panel of its own, named by its heading.
    expect(screen.getByRole("dialog", { name: "Vytváram bezpečnú zálohu" })).toBe(the(".backup-splash"));
    expect(backend.callsOf("create_playlist_from_txt")).toEqual([]);
    await act(async () =>
      archive.resolve({ destination: "/backups/Vaskel_usb_complete.vaskel-backup", mode: "complete", fileCount: 3, totalBytes: 9, databaseIntegrity: "ok (1 databases)", createdAt: "2026-12-16T08:00:00+00:00" }),
    );
    expect(backend.callsOf("create_backup_archive")[0].args).toEqual({
      root,
      destination: "/backups/Vaskel_usb_complete.vaskel-backup",
      mode: "complete",
    });
    expect(backend.callsOf("create_playlist_from_txt")[0].args.backupDestination).toBeNull();
    await act(async () => vi.advanceTimersByTime(2000));
    expect(the(".backup-path strong")!.textContent).toBe("/backups/Vaskel_usb_complete.vaskel-backup");
  });

  it("after a failed write names the archive written in this attempt and stays on the step", async () => {
    backend
      .on("pick_backup_archive_path", "/backups/a.vaskel-backup")
      .on("create_backup_archive", { destination: "/backups/a.vaskel-backup", mode: "database", fileCount: 1, totalBytes: 1, databaseIntegrity: "ok (1 databases)", createdAt: "" })
      .on("create_playlist_from_txt", () => {
        throw "A playlist named Wedding already exists at the top level. No changes were committed.";
      });
    await toBackup();
    fireEvent.click(option("Zálohovať iba databázu"));
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    expect(wizardError()).toBe(`${errorMessages.sk.generic} /backups/a.vaskel-backup`);
    expect(eyebrow()).toBe("KROK 4 Z 4");
    expect(backend.callsOf("inspect_engine_media")).toHaveLength(1);
    expect(busy()).toBe("idle");
  });

  // Another reader held the log: the playlist is in the database, only not merged yet.
  it("shows a write kept in the log as a saved playlist, offers no second write and opens the library again", async () => {
    const unmerged =
      "The playlist was committed, but it is not yet merged into m.db (another program is reading the library): it is kept in m.db-wal beside it. Do not delete m.db-wal and do not restore a backup over the library. Free space on the drive, close other programs, then open the library in Engine DJ, which merges it.";
    backend.on("create_playlist_from_txt", () => {
      throw unmerged;
    });
    await toBackup();
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    const notice = the(".wizard-error")!;
    expect(notice.classList).toContain("warning");
    expect(notice.classList).not.toContain("error");
    expect(notice.querySelector("strong")!.textContent).toBe("Playlist bol uložený");
    expect(wizardError()).toBe(errorMessages.sk.writeUnmerged);
    expect(document.body.textContent).not.toContain("Operácia nebola vykonaná");
    expect(eyebrow()).toBe("KROK 4 Z 4");
    expect(button("Vytvoriť playlist").disabled).toBe(true);
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    expect(backend.callsOf("create_playlist_from_txt")).toHaveLength(1);
    // The library as the drive now holds it, the saved playlist in its tree.
    expect(backend.callsOf("inspect_engine_media")).toHaveLength(2);
    await waitFor(() => expect(screen.getAllByText("Wedding").length).toBeGreaterThan(0));
    expect(busy()).toBe("idle");
  });

  // The read-only view of the library does not read the log: the tree
  // lacks the playlist until Engine DJ merges it.
  it("tells on the library screen that the playlist waits in m.db-wal, and lands the focus on the library's name", async () => {
    const heldLibrary = inspection(root, { editable: false, warnings: ["Non-empty SQLite transaction files were found."] });
    backend
      .on("create_playlist_from_txt", () => {
        throw "The playlist was committed, but it is not yet merged into m.db (another program is reading the library): it is kept in m.db-wal beside it.";
      })
      .on("load_playlist_browser", tree);
    // Opened from its button, which a click focuses.
    render(<AppShell />);
    await waitFor(() => expect(the(".drive-card")).not.toBeNull());
    await act(async () => fireEvent.click(the(".drive-card")!));
    await waitFor(() => expect(the(".library-toolbar")).not.toBeNull());
    the(".library-toolbar .button.primary")!.focus();
    await act(async () => fireEvent.click(the(".library-toolbar .button.primary")!));
    await nameIt();
    await loadTxt();
    fireEvent.click(button("Pokračovať"));
    backend.on("inspect_engine_media", heldLibrary);
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    const waiting = () => the(".library-waiting-playlist");
    await waitFor(() => expect(waiting()).not.toBeNull());
    expect([...waiting()!.querySelectorAll("strong, span")].map((piece) => piece.textContent)).toEqual([
      "Nový playlist je uložený v súbore m.db-wal",
      "Wedding",
      "Zobrazí sa tu, keď ho Engine DJ zlúči do databázy knižnice. Súbor m.db-wal nemaž a neobnovuj zálohu.",
    ]);
    expect(the(".library-toolbar .button.primary")!.hasAttribute("disabled")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Zavrieť" }));
    await flush();
    expect(the(".wizard")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("heading", { name: root }));
    // In another language, and gone once the library shows the playlist.
    fireEvent.change(document.querySelector(".language-switcher select")!, { target: { value: "en" } });
    await flush();
    expect(waiting()!.querySelector("strong")!.textContent).toBe("The new playlist is saved in m.db-wal");
    backend.on("load_playlist_browser", playlistTree([...tree.roots, playlist(42, "Wedding")]));
    fireEvent.click(the(".library-toolbar .icon-button")!);
    await waitFor(() => expect(the(".drive-card")).not.toBeNull());
    await act(async () => fireEvent.click(the(".drive-card")!));
    await waitFor(() => expect(the(".tree-item")).not.toBeNull());
    expect(waiting()).toBeNull();
  });

  it("drops a failed save's notice with a change of language; the next failure speaks the new one", async () => {
    backend.on("create_playlist_from_txt", report).on("save_not_found_track_list", () => {
      throw "Cannot save the missing-track TXT file: disk full";
    });
    await toBackup();
    vi.useFakeTimers();
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    await act(async () => vi.advanceTimersByTime(2000));
    fireEvent.click(button("Uložiť nenájdené ako TXT"));
    await flush();
    expect(the(".report-export-status.error span")!.textContent).toBe(errorMessages.sk.generic);
    fireEvent.change(document.querySelector(".language-switcher select")!, { target: { value: "de" } });
    await flush();
    expect(the(".report-export-status.error")).toBeNull();
    expect(title()).toBe("Playlist erstellt");
    fireEvent.click(the(".wizard-footer .button.secondary")!);
    await flush();
    expect(backend.callsOf("save_not_found_track_list").at(-1)!.args).toMatchObject({ language: "de" });
    expect(the(".report-export-status.error span")!.textContent).toBe(errorMessages.de.generic);
  });

  it("offers no save when only invalid lines and unpicked ambiguous lines were not added", async () => {
    backend.on("create_playlist_from_txt", { ...report, notAdded: [invalid(6), ambiguous(3, [track(7)])], notAddedCount: 2 });
    await toBackup();
    vi.useFakeTimers();
    fireEvent.click(button("Vytvoriť playlist"));
    await flush();
    await act(async () => vi.advanceTimersByTime(2000));
    expect(screen.queryByRole("button", { name: "Uložiť nenájdené ako TXT" })).toBeNull();
    expect(button("Zavrieť report").disabled).toBe(false);
  });
});
