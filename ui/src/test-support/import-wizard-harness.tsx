// The import wizard inside the shell with a fake backend, as its tests
// drive it: the shell booted on one drive's library, the wizard opened, and
// readers of what the wizard shows.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, vi } from "vitest";

import { AppShell } from "../app/app-shell";
import type { ImportPreview, TrackListFile } from "../platform/records";
import { FakeBackend } from "./fake-backend";
import { ambiguous, invalid, matched, notFound, previewOf, track } from "./import-records";
import { detectedMedia, inspection, playlist, playlistTrack, playlistTree, trackRanges } from "./records";

export const root = "/media/usb";
export const tree = playlistTree([playlist(1, " Party ", [playlist(2, "Nested")]), playlist(3, "Warmup")]);
export const txtFile: TrackListFile = { path: "/home/dj/list.txt", fileName: "list.txt", lineCount: 6, sourceKind: "txt", playlistName: null };

export let backend: FakeBackend;

export const the = <T extends HTMLElement = HTMLElement>(selector: string) => document.querySelector<T>(selector);
export const all = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];
export const button = (name: string) => screen.getByRole<HTMLButtonElement>("button", { name });
// The busy state as the page shows it: its overlay, else its busy line.
export const busy = () => {
  if (document.querySelector(".import-loading-splash")) return "reading-list";
  if (document.querySelector(".spotify-loading-splash")) return "reading-spotify";
  if (document.querySelector(".backup-splash")) return "backing-up";
  return document.querySelector(".global-status")?.textContent ?? "idle";
};
export const eyebrow = () => the(".wizard-header .eyebrow")!.textContent;
export const title = () => the(".wizard-header h2")!.textContent;
export const wizardError = () => the(".wizard-error span")?.textContent ?? null;
export const checked = () =>
  all(".ambiguous-candidate").filter((label) => label.querySelector("input")!.checked).map((label) => label.querySelector(".candidate-path")!.textContent);
export const summary = () => all(".import-summary .summary-box strong").map((box) => box.textContent);
export const flush = () => act(async () => {});

// Boots the shell, opens the drive's library and starts the import.
export async function mount() {
  render(<AppShell />);
  await waitFor(() => expect(document.querySelector(".drive-card")).not.toBeNull());
  await act(async () => fireEvent.click(document.querySelector(".drive-card")!));
  await waitFor(() => expect(document.querySelector(".library-toolbar")).not.toBeNull());
  await act(async () => fireEvent.click(document.querySelector<HTMLElement>(".library-toolbar .button.primary")!));
  // The page's translator follows in a microtask.
  await flush();
}

export async function nameIt(name = "Wedding") {
  fireEvent.change(screen.getByLabelText("Názov playlistu"), { target: { value: name } });
  fireEvent.click(button("Pokračovať"));
}

export async function loadTxt() {
  fireEvent.click(screen.getByRole("tab", { name: "TXT súbor" }));
  fireEvent.click(button("Vybrať TXT"));
  await flush();
}

// Two similar lines that share their first candidate, one multipleExact

// line, a matched line, a not-found and an invalid line.
export const firstPreview = previewOf([
  matched(1, track(1)),
  ambiguous(2, [track(5), track(6)]),
  ambiguous(3, [track(5), track(7)]),
  ambiguous(4, [track(8), track(9)], "multipleExact"),
  notFound(5),
  invalid(6),
]);

export function answerPreviews(...previews: (ImportPreview | string)[]) {
  const queue = [...previews];
  backend.on("preview_playlist_import", (args: any) => {
    backend.sendOnChannel(args.onProgress, { stage: "matching", completed: 1, total: 2 });
    const next = queue.length > 1 ? queue.shift()! : queue[0];
    if (typeof next === "string") throw next;
    return next;
  });
}

// The commands of the import, without those of the shell and the library.
export const importCalls = () =>
  backend.calls.filter(
    (call) => !/^(get_installation_language|check_for_updates|detect_engine_media|inspect_engine_media|load_playlist_(browser|tracks))$/.test(call.cmd),
  );

// Each test starts in Slovak on a fresh backend that answers the shell's
// and the library's commands and previews `firstPreview`.
export function setUpImportWizard() {
  beforeEach(() => {
    localStorage.setItem("vaskel-language", "sk");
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
      .on("load_playlist_tracks", trackRanges((playlistId) => [playlistTrack(playlistId * 10)]))
      .on("pick_track_list_file", txtFile);
    answerPreviews(firstPreview);
  });

  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });
}
