// The import wizard inside the shell, with a fake backend: from the open
// library's "Pridať playlist" through naming, the TXT or Spotify list, the
// preview with its progress, the review, the backup and the write to the
// report and the library opened again on the new playlist.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { AppShell } from "../app/app-shell";
import { errorMessages } from "../errors/error-messages";
import type { CreatePlaylistResult, ImportPreview, TrackListFile } from "../platform/records";
import { FakeBackend } from "../test-support/fake-backend";
import { ambiguous, duplicate, invalid, matched, notFound, previewOf, track } from "../test-support/import-records";
import { detectedMedia, inspection, playlist, playlistTrack, playlistTree } from "../test-support/records";

// Counts the drawings of the wizard: a memoised wrapper around the real
// one draws exactly when the real one would, for props that changed.
const drawn = vi.hoisted(() => ({ count: 0 }));
vi.mock("./import-wizard", async (importOriginal) => {
  const real = await importOriginal<typeof import("./import-wizard")>();
  const { createElement, memo } = await import("react");
  return {
    ImportWizard: memo((props: Parameters<typeof real.ImportWizard>[0]) => {
      drawn.count += 1;
      return createElement(real.ImportWizard, props);
    }),
  };
});

const root = "/media/usb";
const tree = playlistTree([playlist(1, " Party ", [playlist(2, "Nested")]), playlist(3, "Warmup")]);
const txtFile: TrackListFile = { path: "/home/dj/list.txt", fileName: "list.txt", lineCount: 6, sourceKind: "txt", playlistName: null };

let backend: FakeBackend;

const the = <T extends HTMLElement = HTMLElement>(selector: string) => document.querySelector<T>(selector);
const all = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];
const button = (name: string) => screen.getByRole<HTMLButtonElement>("button", { name });
// The busy state as the page shows it: its overlay, else its busy line.
const busy = () => {
  if (document.querySelector(".import-loading-splash")) return "reading-list";
  if (document.querySelector(".spotify-loading-splash")) return "reading-spotify";
  if (document.querySelector(".backup-splash")) return "backing-up";
  return document.querySelector(".global-status")?.textContent ?? "idle";
};
const eyebrow = () => the(".wizard-header .eyebrow")!.textContent;
const title = () => the(".wizard-header h2")!.textContent;
const wizardError = () => the(".wizard-error span")?.textContent ?? null;
const checked = () =>
  all(".ambiguous-candidate").filter((label) => label.querySelector("input")!.checked).map((label) => label.querySelector(".candidate-path")!.textContent);
const summary = () => all(".import-summary .summary-box strong").map((box) => box.textContent);
const flush = () => act(async () => {});

// Boots the shell, opens the drive's library and starts the import.
async function mount() {
  render(<AppShell />);
  await waitFor(() => expect(document.querySelector(".drive-card")).not.toBeNull());
  await act(async () => fireEvent.click(document.querySelector(".drive-card")!));
  await waitFor(() => expect(document.querySelector(".library-toolbar")).not.toBeNull());
  await act(async () => fireEvent.click(document.querySelector<HTMLElement>(".library-toolbar .button.primary")!));
  // The page's translator follows in a microtask.
  await flush();
}

async function nameIt(name = "Wedding") {
  fireEvent.change(screen.getByLabelText("Názov playlistu"), { target: { value: name } });
  fireEvent.click(button("Pokračovať"));
}

async function loadTxt() {
  fireEvent.click(screen.getByRole("tab", { name: "TXT súbor" }));
  fireEvent.click(button("Vybrať TXT"));
  await flush();
}

// Two similar lines that share their first candidate, one multipleExact
// line, a matched line, a not-found and an invalid line.
const firstPreview = previewOf([
  matched(1, track(1)),
  ambiguous(2, [track(5), track(6)]),
  ambiguous(3, [track(5), track(7)]),
  ambiguous(4, [track(8), track(9)], "multipleExact"),
  notFound(5),
  invalid(6),
]);

function answerPreviews(...previews: (ImportPreview | string)[]) {
  const queue = [...previews];
  backend.on("preview_playlist_import", (args: any) => {
    backend.sendOnChannel(args.onProgress, { stage: "matching", completed: 1, total: 2 });
    const next = queue.length > 1 ? queue.shift()! : queue[0];
    if (typeof next === "string") throw next;
    return next;
  });
}

beforeEach(() => {
  localStorage.setItem("vaskel-language", "sk");
  drawn.count = 0;
  backend = new FakeBackend()
    .on("get_installation_language", null)
    .on("detect_engine_media", [detectedMedia(root)])
    .on("inspect_engine_media", inspection(root))
    // After the write the tree holds the new playlist.
    .on("load_playlist_browser", () =>
      backend.callsOf("create_playlist_from_txt").length === 0
        ? tree
        : playlistTree([...tree.roots, playlist(42, "Wedding")]),
    )
    .on("load_playlist_tracks", ({ playlistId }: { playlistId: number }) => [playlistTrack(playlistId * 10)])
    .on("pick_track_list_file", txtFile);
  answerPreviews(firstPreview);
});

// The commands of the import, without those of the shell and the library.
const importCalls = () =>
  backend.calls.filter(
    (call) => !/^(get_installation_language|check_for_updates|detect_engine_media|inspect_engine_media|load_playlist_(browser|tracks))$/.test(call.cmd),
  );

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("naming", () => {
  const cases = [
    { name: "  Wedding  ", error: null },
    { name: "   ", error: "Zadaj názov nového playlistu." },
    { name: "A/B", error: "Názov playlistu nemôže obsahovať / ani \\." },
    { name: "A\\B", error: "Názov playlistu nemôže obsahovať / ani \\." },
    { name: "PARTY", error: "Playlist s týmto názvom už v koreňovej úrovni existuje." },
    { name: " warmup ", error: "Playlist s týmto názvom už v koreňovej úrovni existuje." },
    { name: "nested", error: null },
  ];
  for (const c of cases) {
    it(`${c.error ? "refuses" : "accepts"} ${JSON.stringify(c.name)}`, async () => {
      await mount();
      expect(eyebrow()).toBe("KROK 1 Z 4");
      expect(title()).toBe("Pomenuj nový playlist");
      expect(document.activeElement).toBe(screen.getByLabelText("Názov playlistu"));
      await nameIt(c.name);
      expect(wizardError()).toBe(c.error);
      expect(eyebrow()).toBe(c.error ? "KROK 1 Z 4" : "KROK 2 Z 4");
      expect(importCalls()).toEqual([]);
    });
  }

  it("accepts with Enter, keeps the trimmed name for going back, and shows its notice in the chosen language", async () => {
    localStorage.setItem("vaskel-language", "en");
    await mount();
    const input = screen.getByLabelText("Playlist name");
    fireEvent.keyDown(input, { key: "Enter" });
    await flush();
    expect(wizardError()).toBe("Enter a name for the new playlist.");
    expect(the(".wizard-error strong")!.textContent).toBe("The operation was not completed");
    fireEvent.change(input, { target: { value: "  Mix  " } });
    fireEvent.keyDown(input, { key: "Enter" });
    await flush();
    expect(eyebrow()).toBe("STEP 2 OF 4");
    expect(wizardError()).toBeNull();
    fireEvent.click(button("Back"));
    await flush();
    expect((screen.getByLabelText("Playlist name") as HTMLInputElement).value).toBe("Mix");
    expect(all(".wizard-progress .active")).toHaveLength(1);
  });
});

describe("the wizard's notice", () => {
  it("goes with a change of language", async () => {
    await mount();
    await nameIt("Party");
    expect(wizardError()).toBe("Playlist s týmto názvom už v koreňovej úrovni existuje.");
    fireEvent.change(document.querySelector(".language-switcher select")!, { target: { value: "en" } });
    await flush();
    expect(wizardError()).toBeNull();
    expect(title()).toBe("Name the new playlist");
  });
});

describe("loading a TXT list", () => {
  it("changes nothing when the dialog is cancelled", async () => {
    backend.on("pick_track_list_file", null);
    await mount();
    await nameIt();
    await loadTxt();
    expect(eyebrow()).toBe("KROK 2 Z 4");
    expect(wizardError()).toBeNull();
    expect(busy()).toBe("idle");
    expect(the(".selected-file")).toBeNull();
    expect(backend.callsOf("pick_track_list_file")).toEqual([{ cmd: "pick_track_list_file", args: { language: "sk" } }]);
    expect(backend.callsOf("preview_playlist_import")).toEqual([]);
  });

  it("previews the chosen list with progress and picks a candidate per line by itself", async () => {
    const answer = backend.hold<ImportPreview>("preview_playlist_import");
    await mount();
    await nameIt();
    await loadTxt();
    expect(busy()).toBe("reading-list");
    const [call] = backend.callsOf("preview_playlist_import");
    expect(call.args).toEqual({
      root,
      txtPath: txtFile.path,
      preferences: { preferStems: true, preferMostCuePoints: true },
      lockedTracks: [],
      onProgress: { __vaskelChannel: expect.any(String) },
    });
    expect(the(".import-loading-splash [role=status]")!.textContent).toBe("Pripravujem lokálnu knižnicu…");
    const drawnBefore = drawn.count;
    act(() => backend.sendOnChannel(call.args.onProgress, { stage: "matching", completed: 1, total: 4 }));
    act(() => backend.sendOnChannel(call.args.onProgress, { stage: "metadata", completed: 3, total: 4 }));
    expect(the(".import-loading-splash [role=status]")!.textContent).toBe("Načítavam SoundSwitch údaje…");
    expect(the(".spotify-loading-percent")!.textContent).toBe("3 / 4 · 75%");
    // Progress redraws the overlay only.
    expect(drawn.count).toBe(drawnBefore);
    await act(async () => answer.resolve(firstPreview));
    expect(busy()).toBe("idle");
    expect(the(".import-loading-splash")).toBeNull();
    expect(eyebrow()).toBe("KROK 3 Z 4");
    expect(title()).toBe("Kontrola pred vytvorením");
    // Line 2 takes the shared track 5, line 3 its next one, line 4 its first.
    expect(checked()).toEqual(["Music/5.mp3", "Music/7.mp3", "Music/8.mp3"]);
    expect(summary()).toEqual(["6", "4", "2", "0"]);
    expect(the(".library-filter-summary")!.textContent).toBe(
      "Dostupné lokálne skladby: 10Vynechané streamingové záznamy: 1Nedostupné súbory: 1",
    );
    // A message after the answer belongs to a finished run: it never
    // reaches the overlay of the next run.
    const rerun = backend.hold<ImportPreview>("preview_playlist_import");
    fireEvent.click(screen.getByRole("checkbox", { name: "Preferencia skladieb so STEMS" }));
    await flush();
    expect(busy()).toBe("reading-list");
    act(() => backend.sendOnChannel(call.args.onProgress, { stage: "results", completed: 9, total: 9 }));
    expect(the(".import-loading-splash [role=status]")!.textContent).toBe("Pripravujem lokálnu knižnicu…");
    expect(the(".spotify-loading-percent")).toBeNull();
    await act(async () => rerun.resolve(firstPreview));
    expect(busy()).toBe("idle");
    fireEvent.click(button("Iný zdroj"));
    expect(the(".selected-file")!.textContent).toBe("list.txt6 neprázdnych riadkov");
  });

  it("keeps the step and the chosen list after a failed preview, with the mapped message", async () => {
    answerPreviews("Cannot open m.db in read-only mode: database is locked");
    await mount();
    await nameIt();
    await loadTxt();
    expect(eyebrow()).toBe("KROK 2 Z 4");
    expect(wizardError()).toBe(errorMessages.sk.engine);
    expect(the(".selected-file")!.textContent).toContain("list.txt");
    expect(busy()).toBe("idle");
  });

  it("forgets the list, the preview and the picks when the source changes", async () => {
    await mount();
    await nameIt();
    await loadTxt();
    fireEvent.click(button("Iný zdroj"));
    fireEvent.click(screen.getByRole("tab", { name: "Spotify odkaz" }));
    expect(the(".selected-file")).toBeNull();
    fireEvent.click(screen.getByRole("tab", { name: "TXT súbor" }));
    expect(the(".selected-file")).toBeNull();
  });
});

describe("the review", () => {
  async function toPreview(preview = firstPreview) {
    answerPreviews(preview);
    await mount();
    await nameIt();
    await loadTxt();
  }
  const candidate = (path: string) =>
    all(".ambiguous-candidate").find((label) => label.querySelector(".candidate-path")!.textContent === path)!;
  const tick = (path: string) => fireEvent.click(candidate(path).querySelector("input")!);
  const countLine = () => the(".ambiguous-heading small")!.textContent;

  it("groups similar lines before multipleExact ones, recommends each line's first candidate and counts picks", async () => {
    await toPreview();
    expect(all(".ambiguity-group-heading").map((h) => h.textContent)).toEqual(["Bez presnej zhody2 skladieb", "Viac alternatív1 skladieb"]);
    expect(all(".ambiguous-request .line-number").map((n) => n.textContent)).toEqual(["2", "3", "4"]);
    expect(all(".candidate-meta .preferred-badge")).toHaveLength(3);
    expect(countLine()).toBe("3 riadkov · Vybrané 3 z 6 možností");
    expect(all(".locked-badge")).toHaveLength(0);
  });

  // Read out, a candidate's label would run both lines and every badge together.
  it("names each candidate's check box as the action on the library's track, its details as its description", async () => {
    await toPreview();
    const box = screen.getByRole<HTMLInputElement>("checkbox", { name: "Pridať do playlistu: Artist 6 – Title 6" });
    expect(box).toBe(candidate("Music/6.mp3").querySelector("input"));
    expect(screen.getAllByRole("checkbox", { name: /^Pridať do playlistu: Artist \d – Title \d$/ })).toHaveLength(6);
    // Every detail on its own, not run together.
    expect(document.getElementById(box.getAttribute("aria-describedby")!)!.textContent).toBe(
      "Názov 100 %, Interpret 100 %, CUE points: 0, Posledné prehratie: —, Stems —, Music/6.mp3",
    );
  });

  it("locks the user's picks, keeps a line's first pick beside a second, and counts a track picked twice as a duplicate", async () => {
    await toPreview();
    tick("Music/6.mp3");
    expect(checked()).toEqual(["Music/5.mp3", "Music/6.mp3", "Music/7.mp3", "Music/8.mp3"]);
    expect(candidate("Music/6.mp3").querySelector(".locked-badge")!.textContent).toBe("Uzamknuté");
    expect(summary()).toEqual(["6", "5", "2", "0"]);
    // Track 5 on line 3 as well: one more duplicate, no more unique tracks.
    tick("Music/7.mp3");
    all(".ambiguous-request")[1].querySelectorAll("input")[0].click();
    expect(checked()).toEqual(["Music/5.mp3", "Music/6.mp3", "Music/5.mp3", "Music/8.mp3"]);
    expect(summary()).toEqual(["6", "4", "2", "1"]);
    tick("Music/6.mp3");
    expect(candidate("Music/6.mp3").querySelector(".locked-badge")).toBeNull();
  });

  it("selects and clears all candidates; lines without a pick count as not added", async () => {
    await toPreview();
    fireEvent.click(button("Vybrať všetky"));
    expect(checked()).toHaveLength(6);
    expect(all(".locked-badge")).toHaveLength(6);
    expect(countLine()).toBe("3 riadkov · Vybrané 6 z 6 možností");
    expect(summary()).toEqual(["6", "6", "2", "1"]);
    fireEvent.click(button("Zrušiť všetky"));
    expect(checked()).toEqual([]);
    expect(button("Zrušiť všetky").disabled).toBe(true);
    expect(summary()).toEqual(["6", "1", "5", "0"]);
  });

  it("shows an all-matched list with both empty labels and never a negative count", async () => {
    await toPreview(previewOf([matched(1, track(1)), duplicate(2, track(1))]));
    expect(all(".import-empty").map((e) => e.textContent)).toEqual([
      "Žiadne nejednoznačné skladby",
      "Všetky požiadavky majú zhodu",
    ]);
    expect(button("Vybrať všetky").disabled).toBe(true);
    expect(summary()).toEqual(["2", "1", "0", "1"]);
  });

  it("draws a long review as one list of both groups, each line one Tab stop whose arrows move between its candidates", async () => {
    const rows = [
      ...Array.from({ length: 300 }, (_, i) => ambiguous(i + 1, [track(1000 + i), track(2000 + i), track(3000 + i)])),
      ...Array.from({ length: 10 }, (_, i) => ambiguous(301 + i, [track(4000 + i)], "multipleExact")),
    ];
    await toPreview(previewOf(rows));
    const list = the(".ambiguous-results")!;
    expect([list.getAttribute("role"), list.getAttribute("aria-label"), list.tabIndex]).toEqual(["list", "Nejednoznačné", -1]);
    const lines = all(".ambiguous-request");
    expect(lines.length).toBeGreaterThan(0);
    expect(lines.length).toBeLessThan(50);
    expect(all(".ambiguity-group-heading").map((h) => h.textContent)).toEqual(["Bez presnej zhody300 skladieb"]);
    expect(list.querySelector("[role=listitem]")!.getAttribute("aria-setsize")).toBe("312");
    expect(lines[0].getAttribute("role")).toBe("group");
    expect(lines[0].getAttribute("aria-labelledby")).toBe(lines[0].querySelector("strong")!.id);
    const boxes = [...lines[0].querySelectorAll("input")];
    expect(boxes.map((box) => box.tabIndex)).toEqual([0, -1, -1]);
    boxes[0].focus();
    fireEvent.keyDown(boxes[0], { key: "ArrowDown" });
    expect(document.activeElement).toBe(boxes[1]);
    expect(boxes.map((box) => box.tabIndex)).toEqual([-1, 0, -1]);
    fireEvent.keyDown(boxes[1], { key: "ArrowRight" });
    fireEvent.keyDown(boxes[2], { key: "ArrowDown" });
    expect(document.activeElement).toBe(boxes[2]);
    fireEvent.keyDown(boxes[2], { key: "ArrowUp" });
    fireEvent.keyDown(boxes[1], { key: "ArrowLeft" });
    fireEvent.keyDown(boxes[0], { key: "ArrowLeft" });
    expect(document.activeElement).toBe(boxes[0]);
  });
});

describe("a preference change", () => {
  const stems = () => screen.getByRole<HTMLInputElement>("checkbox", { name: "Preferencia skladieb so STEMS" });

  it("before any preview only changes the switch", async () => {
    await mount();
    await nameIt();
    fireEvent.click(stems());
    expect(stems().checked).toBe(false);
    expect(backend.callsOf("preview_playlist_import")).toEqual([]);
  });

  it("re-runs the preview with the user's locks, keeps the step and keeps the user's picks", async () => {
    // The re-run prefers track 6 on line 2 and track 9 on line 4.
    const rerun = previewOf([
      matched(1, track(1)),
      ambiguous(2, [track(6), track(5)]),
      ambiguous(3, [track(5), track(7)]),
      ambiguous(4, [track(9), track(8)], "multipleExact"),
      notFound(5),
      invalid(6),
    ]);
    answerPreviews(firstPreview, rerun);
    await mount();
    await nameIt();
    await loadTxt();
    // The user unpicks line 3's automatic pick and picks track 8 again on line 4.
    fireEvent.click(all(".ambiguous-request")[1].querySelectorAll("input")[1]);
    fireEvent.click(all(".ambiguous-request")[2].querySelectorAll("input")[0]);
    fireEvent.click(all(".ambiguous-request")[2].querySelectorAll("input")[0]);
    fireEvent.click(stems());
    await flush();
    const [, second] = backend.callsOf("preview_playlist_import");
    expect(second.args.preferences).toEqual({ preferStems: false, preferMostCuePoints: true });
    expect(second.args.lockedTracks).toEqual([{ lineNumber: 4, databaseUuid: "db-1", originTrackId: 8 }]);
    expect(eyebrow()).toBe("KROK 3 Z 4");
    expect(stems().checked).toBe(false);
    // Line 2 (untouched) takes track 6; line 3 stays without a pick; line 4 keeps track 8.
    expect(checked()).toEqual(["Music/6.mp3", "Music/8.mp3"]);
  });

  it("puts the switch back and keeps the preview and picks when the re-run fails", async () => {
    answerPreviews(firstPreview, "Locked selection on line 4 is no longer available. Review the import again.");
    await mount();
    await nameIt();
    await loadTxt();
    fireEvent.click(stems());
    await flush();
    expect(stems().checked).toBe(true);
    expect(wizardError()).toBe(errorMessages.sk.generic);
    expect(checked()).toEqual(["Music/5.mp3", "Music/7.mp3", "Music/8.mp3"]);
    expect(busy()).toBe("idle");
  });
});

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
    expect(backend.callsOf("load_playlist_tracks").at(-1)!.args).toEqual({ root, playlistId: 42 });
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

describe("loading a Spotify playlist", () => {
  const spotifyFile: TrackListFile = { path: "/tmp/vaskel/spotify-x.txt", fileName: "spotify-x.txt", lineCount: 6, sourceKind: "spotify", playlistName: "Mix" };
  const link = () => screen.getByLabelText<HTMLInputElement>("Spotify odkaz");

  it("needs a non-blank link", async () => {
    await mount();
    await nameIt();
    expect(button("Načítať Spotify").disabled).toBe(true);
    fireEvent.change(link(), { target: { value: "   " } });
    fireEvent.keyDown(link(), { key: "Enter" });
    expect(button("Načítať Spotify").disabled).toBe(true);
    expect(importCalls()).toEqual([]);
    fireEvent.change(link(), { target: { value: " x " } });
    expect(button("Načítať Spotify").disabled).toBe(false);
  });

  it("shows loaded of expected without drawing the wizard again, then continues into the preview", async () => {
    const capture = backend.hold<TrackListFile>("load_spotify_track_list");
    await mount();
    await nameIt();
    fireEvent.change(link(), { target: { value: "  https://open.spotify.com/playlist/abc  " } });
    fireEvent.keyDown(link(), { key: "Enter" });
    await flush();
    expect(backend.callsOf("load_spotify_track_list")[0].args).toEqual({ url: "https://open.spotify.com/playlist/abc", language: "sk" });
    expect(busy()).toBe("reading-spotify");
    expect(the(".spotify-loading-splash p")!.textContent).toBe("Pripravujem verejný playlist…");
    const heading = the(".spotify-loading-splash h2")!.textContent!;
    expect(heading).not.toBe("");
    expect(screen.getByRole("dialog", { name: heading })).toBe(the(".spotify-loading-splash"));
    const drawnBefore = drawn.count;
    act(() => backend.emit("vaskel://spotify-progress", { loaded: 0, expected: 0, playlistName: "Mix" }));
    act(() => backend.emit("vaskel://spotify-progress", { loaded: 120, expected: 480, playlistName: "Mix" }));
    expect(the(".spotify-loading-splash p")!.textContent).toBe("Načítané 120 z 480 skladieb");
    expect(the(".spotify-loading-percent")!.textContent).toBe("25%");
    expect(drawn.count).toBe(drawnBefore);
    await act(async () => capture.resolve(spotifyFile));
    expect(backend.callsOf("preview_playlist_import")[0].args.txtPath).toBe(spotifyFile.path);
    expect(eyebrow()).toBe("KROK 3 Z 4");
    expect(all(".summary-box span")[0].textContent).toBe("Spotify skladby");
    fireEvent.click(button("Iný zdroj"));
    expect(the(".selected-file")!.textContent).toBe("spotify-x.txt6 skladieb");
  });

  it("shows a failed capture as the mapped message and stays", async () => {
    backend.on("load_spotify_track_list", () => {
      throw "SPOTIFY_SCROLL_INCOMPLETE: loaded=12 expected=40";
    });
    await mount();
    await nameIt();
    fireEvent.change(link(), { target: { value: "https://open.spotify.com/playlist/abc" } });
    fireEvent.click(button("Načítať Spotify"));
    await flush();
    expect(wizardError()).toBe(`${errorMessages.sk.spotifyRateLimit} (12/40)`);
    expect(eyebrow()).toBe("KROK 2 Z 4");
    expect(busy()).toBe("idle");
  });
});
