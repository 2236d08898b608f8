// The drive screen and the library screen inside the shell, with a fake
// backend: detection, opening a library from a card or a picked folder,
// choosing playlists, going back, and the failures on the way.
import { act, cleanup, fireEvent, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { errorMessages } from "../errors/error-messages";
import type { MediaInspection, PlaylistTrackRange, PlaylistTree } from "../platform/records";
import { FakeBackend } from "../test-support/fake-backend";
import { detectedMedia, inspection, playlist, playlistTrack, playlistTree, trackRanges } from "../test-support/records";
import { AppShell } from "./app-shell";
import { useBusy } from "./use-busy";
import { useGlobalError } from "./use-global-error";
import { useMediaLibrary } from "./use-media-library";
import { kFirstRows } from "./use-playlist-tracks";

const kDrive = "/media/dj/USB";
const kOtherDrive = "/media/dj/SPARE";
const tree = playlistTree([
  playlist(4, "Peak Time", [playlist(7, "Bangers", [], 2)], 3),
  playlist(9, "Warmup", [], 1),
]);
const peakTracks = [playlistTrack(31), playlistTrack(32), playlistTrack(33)];

let backend: FakeBackend;

beforeEach(() => {
  localStorage.setItem("vaskel-language", "sk");
  backend = new FakeBackend()
    .on("detect_engine_media", [detectedMedia(kDrive), detectedMedia(kOtherDrive, false)])
    .on("inspect_engine_media", ({ root }: { root: string }) => inspection(root, { trackCount: 1234, playlistCount: 3 }))
    .on("load_playlist_browser", tree)
    .on(
      "load_playlist_tracks",
      trackRanges((playlistId) => (playlistId === 4 ? peakTracks : [playlistTrack(playlistId * 10)])),
    );
});

afterEach(() => {
  cleanup();
  localStorage.clear();
});

async function boot() {
  render(<AppShell />);
  await waitFor(() => expect(document.querySelector(".topbar")).not.toBeNull());
  await act(async () => {});
}

const cards = () => [...document.querySelectorAll<HTMLButtonElement>(".drive-card")];
const button = (name: string) => screen.getByRole("button", { name });
const errorText = () => document.querySelector(".global-error p")?.textContent ?? null;
const heading = () => document.querySelector(".track-panel-heading h1")!.textContent;
const rowTitles = () => [...document.querySelectorAll(".track-row:not(.track-header) .track-main strong")].map((e) => e.textContent);
const treeTitles = () => [...document.querySelectorAll(".tree-select span")].map((e) => e.textContent);
const commands = () => backend.calls.map((call) => call.cmd);

async function openFirstCard() {
  await act(async () => fireEvent.click(cards()[0]));
}

describe("drive screen", () => {
  it("shows one card per detected drive, in the answer's order", async () => {
    await boot();
    expect(cards().map((card) => card.querySelector("strong")!.textContent)).toEqual([kDrive, kOtherDrive]);
    const [ready, incomplete] = cards();
    expect(ready.querySelector("strong + span")!.textContent).toBe(`${kDrive}/Engine Library`);
    expect(ready.querySelector(".drive-state")!.className).toBe("drive-state ready");
    expect(ready.querySelector(".drive-state")!.textContent).toBe("ENGINE DATABÁZA");
    expect(incomplete.querySelector(".drive-state")!.className).toBe("drive-state incomplete");
    expect(incomplete.querySelector(".drive-state")!.textContent).toBe("NEÚPLNÁ DATABÁZA");
    expect(document.querySelector(".no-drives")).toBeNull();
  });

  // Read out, a card's texts would run its two paths and its badge together.
  it("names each card as sentences in the page's language", async () => {
    localStorage.setItem("vaskel-language", "en");
    await boot();
    expect(cards().map((card) => card.getAttribute("aria-label"))).toEqual([
      `Open the library ${kDrive}/Engine Library on the drive ${kDrive}. Its Engine database is in place.`,
      `Open the library ${kOtherDrive}/Engine Library on the drive ${kOtherDrive}. Its Engine database is incomplete.`,
    ]);
    expect(button(`Open the library ${kDrive}/Engine Library on the drive ${kDrive}. Its Engine database is in place.`)).toBe(cards()[0]);
  });

  it("says nothing was found only once the first detection has answered so", async () => {
    const detection = backend.hold<unknown[]>("detect_engine_media");
    await boot();
    expect(document.querySelector(".no-drives")).toBeNull();
    expect(cards()).toEqual([]);
    expect(document.querySelector(".global-status")!.textContent).toBe("Hľadám pripojené Engine DJ médiá…");
    await act(async () => detection.resolve([]));
    expect(document.querySelector(".no-drives h2")!.textContent).toBe("Nenašlo sa žiadne Engine DJ médium");
    expect(cards()).toEqual([]);
  });

  it("keeps the previous cards, disabled, during a repeated detection", async () => {
    await boot();
    const detection = backend.hold<unknown[]>("detect_engine_media");
    await act(async () => fireEvent.click(button("Znova skontrolovať")));
    expect(cards()).toHaveLength(2);
    expect(cards().every((card) => card.disabled)).toBe(true);
    for (const name of ["Obnoviť zo zálohy", "Vybrať ručne", "Znova skontrolovať"]) {
      expect((button(name) as HTMLButtonElement).disabled).toBe(true);
    }
    await act(async () => detection.resolve([detectedMedia(kOtherDrive)]));
    expect(cards().map((card) => card.querySelector("strong")!.textContent)).toEqual([kOtherDrive]);
    expect(cards()[0].disabled).toBe(false);
  });

  it("empties the cards and shows the mapped error when detection fails", async () => {
    await boot();
    backend.on("detect_engine_media", () => {
      throw "Cannot read the mount table";
    });
    await act(async () => fireEvent.click(button("Znova skontrolovať")));
    expect(cards()).toEqual([]);
    expect(errorText()).toBe(errorMessages.sk.generic);
  });
});

describe("opening a library", () => {
  it("inspects, loads the tree and the first playlist's tracks, all for the card's root", async () => {
    await boot();
    await openFirstCard();
    // What the page asked after the boot's detection.
    const calls = backend.calls;
    expect(calls.slice(calls.findIndex((call) => call.cmd === "detect_engine_media") + 1)).toEqual([
      { cmd: "inspect_engine_media", args: { root: kDrive } },
      { cmd: "load_playlist_browser", args: { root: kDrive } },
      { cmd: "load_playlist_tracks", args: { root: kDrive, playlistId: 4, offset: 0, limit: kFirstRows } },
    ]);
    expect(document.querySelector(".drive-screen")).toBeNull();
    expect(document.querySelector(".selected-drive strong")!.textContent).toBe(kDrive);
    expect(heading()).toBe("Peak Time");
    expect(rowTitles()).toEqual(["Title 31", "Title 32", "Title 33"]);
    expect(document.querySelector(".tree-item.selected .tree-select span")!.textContent).toBe("Peak Time");
    expect(document.querySelector(".mode-badge")!.textContent).toBe("SAFE EDIT READY");
  });

  it("keeps the open library on screen, with the busy line, until the new inspection arrives", async () => {
    await boot();
    const inspected = backend.hold<MediaInspection>("inspect_engine_media");
    await act(async () => fireEvent.click(cards()[0]));
    expect(document.querySelector(".drive-screen")).not.toBeNull();
    expect(screen.getByRole("status").textContent).toBe("Overujem databázu a načítavam playlisty…");
    const browser = backend.hold<PlaylistTree>("load_playlist_browser");
    await act(async () => inspected.resolve(inspection(kDrive)));
    // The inspection is shown; the tree is not loaded yet.
    expect(document.querySelector(".library-screen")).not.toBeNull();
    expect(document.querySelector(".browser-layout")).toBeNull();
    expect(document.querySelector(".database-missing")).toBeNull();
    await act(async () => browser.resolve(tree));
    expect(document.querySelector(".browser-layout")).not.toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("opens a card without m.db on its missing-database panel and loads no tree", async () => {
    backend.on("inspect_engine_media", ({ root }: { root: string }) =>
      inspection(root, {
        mainDatabasePresent: false,
        editable: false,
        trackCount: null,
        playlistCount: null,
        schemaVersion: null,
        warnings: ["Main library database m.db is missing. Tracks and playlists cannot be read or edited from this selection."],
      }),
    );
    await boot();
    await act(async () => fireEvent.click(cards()[1]));
    expect(commands()).not.toContain("load_playlist_browser");
    expect(document.querySelector(".database-missing h2")!.textContent).toBe("Hlavná databáza m.db chýba");
    expect(document.querySelector(".database-missing code")!.textContent).toBe("Engine Library/Database2/m.db");
    expect(document.querySelector(".browser-layout")).toBeNull();
    expect(document.querySelector(".selected-drive small")!.textContent).toBe("— skladieb · — viditeľných playlistov · schéma —");
  });

  it("opens a library without playlists with nothing selected", async () => {
    backend.on("load_playlist_browser", playlistTree([]));
    await boot();
    await openFirstCard();
    expect(commands()).not.toContain("load_playlist_tracks");
    expect(heading()).toBe("Vyber playlist");
    expect(document.querySelector(".tree-empty")!.textContent).toBe("Žiadny playlist sa nenašiel.");
    expect(document.querySelector(".track-empty strong")!.textContent).toBe("Vyber playlist");
    expect(document.querySelector(".track-empty span")!.textContent).toBe("Klikni na položku v strome vľavo.");
  });

  const failures: { name: string; command: string; error: string; message: keyof typeof errorMessages.sk }[] = [
    { name: "the inspection", command: "inspect_engine_media", error: "No Engine DJ Database2 structure found. Expected: Engine Library/Database2 with at least one .db file.", message: "engine" },
    { name: "the tree", command: "load_playlist_browser", error: "Cannot read playlist structure: disk I/O error", message: "generic" },
    { name: "the tracks", command: "load_playlist_tracks", error: "The selected playlist no longer exists.", message: "generic" },
  ];
  for (const { name, command, error, message } of failures) {
    it(`returns to the drives with the mapped error when ${name} fails`, async () => {
      await boot();
      backend.on(command, () => {
        throw error;
      });
      await openFirstCard();
      expect(document.querySelector(".drive-screen")).not.toBeNull();
      expect(cards()).toHaveLength(2);
      expect(errorText()).toBe(errorMessages.sk[message]);
      expect(screen.queryByRole("status")).toBeNull();
    });
  }
});

describe("opening a library with a wanted playlist", () => {
  function useLibrary() {
    const { runBusy } = useBusy();
    return useMediaLibrary(runBusy, useGlobalError({ current: "sk" }), { current: "sk" });
  }

  const cases: { name: string; wanted: number | undefined; selected: number }[] = [
    { name: "selects the wanted playlist, also a nested one", wanted: 7, selected: 7 },
    { name: "selects the first top-level playlist when the wanted one is gone", wanted: 99, selected: 4 },
    { name: "selects the first top-level playlist without a wanted one", wanted: undefined, selected: 4 },
  ];
  for (const { name, wanted, selected } of cases) {
    it(name, async () => {
      const { result } = renderHook(useLibrary);
      await act(() => result.current.openLibrary(kDrive, wanted));
      expect(result.current.selectedPlaylist!.id).toBe(selected);
      expect(backend.callsOf("load_playlist_tracks").map((call) => call.args)).toEqual([
        { root: kDrive, playlistId: selected, offset: 0, limit: kFirstRows },
      ]);
      expect(result.current.playlistList.map((node) => node.id)).toEqual([4, 7, 9]);
    });
  }

  // The search survives openings, but never hides the playlist asked for.
  const searches: { name: string; search: string; wanted: number | undefined; kept: string }[] = [
    { name: "keeps a search that finds the wanted playlist", search: "bang", wanted: 7, kept: "bang" },
    { name: "gives up a search that hides the wanted playlist", search: "warm", wanted: 7, kept: "" },
    { name: "keeps a search that hides the first playlist when none is wanted", search: "warm", wanted: undefined, kept: "warm" },
  ];
  for (const { name, search, wanted, kept } of searches) {
    it(name, async () => {
      const { result } = renderHook(useLibrary);
      act(() => result.current.setPlaylistSearch(search));
      await act(() => result.current.openLibrary(kDrive, wanted));
      expect(result.current.playlistSearch).toBe(kept);
    });
  }
});

describe("picking a folder", () => {
  it("opens the picked folder's library, asking the dialog in the page's language", async () => {
    backend.on("pick_engine_media", "/home/dj/Music");
    await boot();
    fireEvent.change(document.querySelector(".language-switcher select")!, { target: { value: "de" } });
    await act(async () => fireEvent.click(document.querySelectorAll(".hero-actions button")[1]));
    expect(backend.callsOf("pick_engine_media")).toEqual([{ cmd: "pick_engine_media", args: { language: "de" } }]);
    expect(backend.callsOf("inspect_engine_media")).toEqual([{ cmd: "inspect_engine_media", args: { root: "/home/dj/Music" } }]);
    expect(document.querySelector(".selected-drive strong")!.textContent).toBe("/home/dj/Music");
  });

  it("stays on the drives with the engine message for a folder without a library", async () => {
    backend.on("pick_engine_media", "/home/dj/Empty").on("inspect_engine_media", () => {
      throw "No Engine DJ Database2 structure found. Expected: Engine Library/Database2 with at least one .db file.";
    });
    await boot();
    await act(async () => fireEvent.click(button("Vybrať ručne")));
    expect(document.querySelector(".drive-screen")).not.toBeNull();
    expect(errorText()).toBe(errorMessages.sk.engine);
  });

  for (const answer of [null, ""]) {
    it(`changes nothing but the notice when the dialog answers ${JSON.stringify(answer)}`, async () => {
      backend.on("detect_engine_media", () => {
        throw "Cannot open m.db";
      });
      await boot();
      expect(errorText()).toBe(errorMessages.sk.engine);
      backend.on("pick_engine_media", answer);
      await act(async () => fireEvent.click(button("Vybrať ručne")));
      expect(errorText()).toBeNull();
      expect(commands()).not.toContain("inspect_engine_media");
      expect(document.querySelector(".drive-screen")).not.toBeNull();
    });
  }

  it("shows the mapped error when the picker itself fails", async () => {
    backend.on("pick_engine_media", () => {
      throw "Cannot open the folder dialog";
    });
    await boot();
    await act(async () => fireEvent.click(button("Vybrať ručne")));
    expect(errorText()).toBe(errorMessages.sk.generic);
  });
});

describe("library screen", () => {
  it("selects a playlist: the title at once, the old tracks until the new ones arrive", async () => {
    await boot();
    await openFirstCard();
    const tracks = backend.hold<PlaylistTrackRange>("load_playlist_tracks");
    await act(async () => fireEvent.click(screen.getByText("Warmup")));
    expect(heading()).toBe("Warmup");
    expect(rowTitles()).toEqual(["Title 31", "Title 32", "Title 33"]);
    expect(screen.getByRole("status").textContent).toBe("Načítavam skladby playlistu…");
    // The tree stays usable while the tracks load.
    expect(document.querySelector<HTMLButtonElement>(".tree-select")!.disabled).toBe(false);
    await act(async () => tracks.resolve({ total: 1, tracks: [playlistTrack(90)] }));
    expect(rowTitles()).toEqual(["Title 90"]);
    expect(backend.callsOf("load_playlist_tracks").at(-1)!.args).toEqual({
      root: kDrive,
      playlistId: 9,
      offset: 0,
      limit: kFirstRows,
    });
    expect(document.querySelector(".tree-item.selected .tree-select span")!.textContent).toBe("Warmup");
  });

  it("keeps the failed playlist selected, shows it empty and maps the error", async () => {
    await boot();
    await openFirstCard();
    backend.on("load_playlist_tracks", () => {
      throw "Cannot read playlist tracks: database disk image is malformed";
    });
    await act(async () => fireEvent.click(screen.getByText("Warmup")));
    expect(heading()).toBe("Warmup");
    expect(document.querySelector(".track-empty strong")!.textContent).toBe("Playlist je prázdny");
    expect(document.querySelector(".track-empty span")!.textContent).toBe("Neobsahuje žiadne skladby.");
    expect(errorText()).toBe(errorMessages.sk.engine);
  });

  it("goes back to the same cards without detecting again, keeping the search", async () => {
    await boot();
    await openFirstCard();
    fireEvent.change(screen.getByPlaceholderText("Hľadať playlist…"), { target: { value: "warm" } });
    await act(async () => fireEvent.click(button("Disky")));
    expect(cards()).toHaveLength(2);
    expect(backend.callsOf("detect_engine_media")).toHaveLength(1);
    expect(document.querySelector(".mode-badge")!.textContent).toBe("SAFE SCAN");
    await openFirstCard();
    expect((screen.getByPlaceholderText("Hľadať playlist…") as HTMLInputElement).value).toBe("warm");
    expect(treeTitles()).toEqual(["Warmup"]);
  });

  it("names the library's title as a heading and the search field and its clear button by their own words", async () => {
    await boot();
    await openFirstCard();
    // The focus target when a card opens or the wizard closes.
    const name = document.querySelector<HTMLElement>(".library-toolbar strong[tabindex='-1']")!;
    expect(screen.getByRole("heading", { level: 2, name: name.textContent! })).toBe(name);
    expect(name.textContent).not.toBe("");
    const search = screen.getByRole("searchbox", { name: "Hľadať playlist…" });
    expect(screen.queryByRole("button", { name: "Vymazať hľadanie" })).toBeNull();
    fireEvent.change(search, { target: { value: "warm" } });
    expect(screen.getByRole("searchbox", { name: "Hľadať playlist…" })).toBe(search);
    fireEvent.click(screen.getByRole("button", { name: "Vymazať hľadanie" }));
    expect([(search as HTMLInputElement).value, document.activeElement]).toEqual(["", search]);
    expect(treeTitles()).toEqual(["Peak Time", "Warmup"]);
  });

  it("filters the tree as the search text changes, forcing open what it keeps", async () => {
    await boot();
    await openFirstCard();
    expect(treeTitles()).toEqual(["Peak Time", "Warmup"]);
    const search = screen.getByPlaceholderText("Hľadať playlist…");
    fireEvent.change(search, { target: { value: "BANG" } });
    expect(treeTitles()).toEqual(["Peak Time", "Bangers"]);
    expect(document.querySelector(".tree-toggle")!.getAttribute("aria-label")).toBe("Zbaliť");
    fireEvent.change(search, { target: { value: "zzz" } });
    expect(treeTitles()).toEqual([]);
    expect(document.querySelector(".tree-empty")!.textContent).toBe("Žiadny playlist sa nenašiel.");
    // The track panel keeps the selected playlist.
    expect(heading()).toBe("Peak Time");
    fireEvent.change(search, { target: { value: "  " } });
    expect(treeTitles()).toEqual(["Peak Time", "Warmup"]);
  });

  it("shows a read-only library's warnings verbatim and offers no import", async () => {
    const warnings = [
      "Non-empty SQLite transaction files were found. Close Engine DJ and safely eject the media before any future editing operation.",
      "This version edits only the tested Engine DJ schema 3.0.2. The library remains available for read-only browsing.",
    ];
    backend.on("inspect_engine_media", ({ root }: { root: string }) =>
      inspection(root, { editable: false, schemaVersion: "3.0.1", warnings }),
    );
    await boot();
    fireEvent.change(document.querySelector(".language-switcher select")!, { target: { value: "en" } });
    await openFirstCard();
    const notice = document.querySelector(".notice.warning.library-warning")!;
    expect(notice.querySelector("strong")!.textContent).toBe("Editing is not allowed");
    expect(notice.querySelector("p")!.textContent).toBe(warnings.join(" "));
    expect(document.querySelector(".health-pill")!.className).toBe("health-pill warning");
    expect(document.querySelector(".health-pill")!.textContent).toBe("Read only");
    const add = screen.getByRole("button", { name: "Add playlist" }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    expect(add.title).toBe("Editing is blocked by the safety check");
    expect(document.querySelector(".mode-badge")!.textContent).toBe("SAFE SCAN");
  });

  it("clears the error notice on a language switch", async () => {
    await boot();
    await openFirstCard();
    backend.on("load_playlist_tracks", () => {
      throw "Cannot open m.db in read-only mode: unable to open database file";
    });
    await act(async () => fireEvent.click(screen.getByText("Warmup")));
    expect(errorText()).toBe(errorMessages.sk.engine);
    fireEvent.change(document.querySelector(".language-switcher select")!, { target: { value: "en" } });
    expect(errorText()).toBeNull();
    await act(async () => fireEvent.click(screen.getByText("Peak Time")));
    expect(errorText()).toBe(errorMessages.en.engine);
  });

  it("disables the buttons that start operations while one runs, but not the tree or the search", async () => {
    await boot();
    await openFirstCard();
    backend.hold<PlaylistTrackRange>("load_playlist_tracks");
    await act(async () => fireEvent.click(screen.getByText("Warmup")));
    expect((button("Disky") as HTMLButtonElement).disabled).toBe(true);
    expect((button("Pridať playlist") as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByPlaceholderText("Hľadať playlist…") as HTMLInputElement).disabled).toBe(false);
    const toolbar = document.querySelector(".library-toolbar")!;
    expect(within(toolbar as HTMLElement).getByText("Knižnica je pripravená")).toBeTruthy();
  });
});
