// The library screen on its own: the toolbar, the tree items and the
// track table, drawn from given records.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { formatCount } from "../format/number-formats";
import type { MediaInspection, PlaylistTrack, PlaylistTree } from "../platform/records";
import { heldTracks, inspection, playlist, playlistTrack, playlistTree } from "../test-support/records";
import { type HeldTracks, kNoTracks, placeRange } from "./held-tracks";
import { LibraryScreen, type LibraryScreenProps } from "./library-screen";
import { filterPlaylistTree } from "./playlist-tree";

afterEach(() => cleanup());

const kRoot = "/media/dj/USB";
const tree = playlistTree(
  [
    playlist(1, "Peak Time", [playlist(2, "Bangers", [playlist(3, "Klúby 2024", [], 12)], 5)], 40),
    playlist(4, "Warmup", [], 1234),
  ],
  6,
);

type Shown = Partial<Pick<LibraryScreenProps, "playlistBrowser" | "selectedPlaylist" | "busy">> & {
  inspection?: Partial<MediaInspection>;
  // The whole list, or the places held of a longer one.
  playlistTracks?: PlaylistTrack[] | HeldTracks;
};

function draw(shown: Shown = {}) {
  const onOpenPlaylist = vi.fn();
  const onImport = vi.fn();
  const onBack = vi.fn();
  const onShowTrackRows = vi.fn();
  const tracks = shown.playlistTracks ?? [];
  const playlistBrowser: PlaylistTree | null = shown.playlistBrowser === undefined ? tree : shown.playlistBrowser;
  const props = (search: string): LibraryScreenProps => ({
    inspection: inspection(kRoot, { trackCount: 12345, playlistCount: 7, ...shown.inspection }),
    playlistBrowser,
    filteredTree: filterPlaylistTree(playlistBrowser?.roots ?? [], search),
    selectedPlaylist: shown.selectedPlaylist ?? null,
    playlistTracks: Array.isArray(tracks) ? heldTracks(tracks) : tracks,
    onShowTrackRows,
    playlistSearch: search,
    onSearchChange: vi.fn(),
    busy: shown.busy ?? false,
    waitingPlaylist: null,
    onBack,
    onOpenPlaylist,
    onImport,
  });
  const rendered = render(<LibraryScreen {...props("")} />);
  // Draws the screen again as it is after the search text changed.
  const search = (text: string) => rendered.rerender(<LibraryScreen {...props(text)} />);
  return { onOpenPlaylist, onImport, onBack, onShowTrackRows, search };
}

const countsLine = () => document.querySelector(".selected-drive small")!;
const treeTitles = () => [...document.querySelectorAll(".tree-select span")].map((e) => e.textContent);
const toggleOf = (title: string) =>
  screen.getByTitle(title).closest(".tree-item")!.querySelector<HTMLButtonElement>(".tree-toggle")!;

describe("toolbar", () => {
  it("writes the counts in pieces, with digit grouping, the tree's playlist count once loaded", () => {
    draw();
    expect([...countsLine().childNodes].map((node) => node.textContent)).toEqual([
      formatCount(12345), " skladieb ·", " ", "6", " ", "viditeľných playlistov · schéma", " ", "3.0.2",
    ]);
  });

  it("takes the inspection's playlist count before the tree is loaded, and dashes for what is missing", () => {
    draw({ playlistBrowser: null, inspection: { trackCount: null, schemaVersion: null, playlistCount: 1500 } });
    expect(countsLine().textContent).toBe(`— skladieb · ${formatCount(1500)} viditeľných playlistov · schéma —`);
  });

  it("shows the health and offers the import for an editable library", () => {
    const { onImport } = draw();
    expect(document.querySelector(".health-pill")!.className).toBe("health-pill healthy");
    expect(document.querySelector(".health-pill")!.textContent).toBe("Knižnica je pripravená");
    const add = screen.getByRole("button", { name: "Pridať playlist" }) as HTMLButtonElement;
    expect(add.className).toBe("button primary");
    expect(add.title).toBe("Vytvoriť nový playlist z TXT");
    expect(add.disabled).toBe(false);
    fireEvent.click(add);
    expect(onImport).toHaveBeenCalledTimes(1);
    expect(document.querySelector(".library-warning")).toBeNull();
  });

  it("disables going back and the import while busy", () => {
    const { onBack } = draw({ busy: true });
    const back = screen.getByRole("button", { name: "Disky" }) as HTMLButtonElement;
    expect(back.disabled).toBe(true);
    fireEvent.click(back);
    expect(onBack).not.toHaveBeenCalled();
    expect((screen.getByRole("button", { name: "Pridať playlist" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows why a read-only library may not be edited", () => {
    const warnings = ["At least one SQLite database did not pass the read-only integrity check.", "The playlist tree or track-order chains contain logical inconsistencies. Editing is disabled."];
    draw({ inspection: { editable: false, warnings } });
    expect(document.querySelector(".health-pill")!.className).toBe("health-pill warning");
    expect(document.querySelector(".health-pill")!.textContent).toBe("Iba na čítanie");
    const add = screen.getByRole("button", { name: "Pridať playlist" }) as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    expect(add.title).toBe("Editovanie je zablokované bezpečnostnou kontrolou");
    expect(document.querySelector(".library-warning strong")!.textContent).toBe("Editovanie nie je povolené");
    expect(document.querySelector(".library-warning p")!.textContent).toBe(warnings.join(" "));
  });
});

describe("playlist tree", () => {
  it("starts closed, opens and closes by its toggle, and selects any node", () => {
    const { onOpenPlaylist } = draw({ selectedPlaylist: tree.roots[1] });
    expect(treeTitles()).toEqual(["Peak Time", "Warmup"]);
    expect(document.querySelector(".count-pill")!.textContent).toBe("6");
    expect(document.querySelector(".tree-item.selected")!.textContent).toContain("Warmup");
    const peak = toggleOf("Peak Time");
    expect(peak.getAttribute("aria-label")).toBe("Rozbaliť");
    expect(toggleOf("Warmup").disabled).toBe(true);
    fireEvent.click(peak);
    expect(peak.getAttribute("aria-label")).toBe("Zbaliť");
    expect(treeTitles()).toEqual(["Peak Time", "Bangers", "Warmup"]);
    fireEvent.click(toggleOf("Bangers"));
    expect(treeTitles()).toEqual(["Peak Time", "Bangers", "Klúby 2024", "Warmup"]);
    // A folder can be selected too.
    fireEvent.click(screen.getByText("Bangers"));
    expect(onOpenPlaylist).toHaveBeenCalledWith(kRoot, tree.roots[0].children[0]);
    fireEvent.click(peak);
    expect(treeTitles()).toEqual(["Peak Time", "Warmup"]);
  });

  it("draws only the rows near the view of a long tree, in a spacer of the whole tree's height", () => {
    const many = playlistTree(
      Array.from({ length: 3000 }, (_, i) => playlist(100 + i, `Set ${i + 1}`)),
      3000,
    );
    draw({ playlistBrowser: many });
    const drawn = treeTitles();
    expect(drawn.length).toBeGreaterThan(10);
    expect(drawn.length).toBeLessThan(200);
    expect(drawn).toEqual(many.roots.slice(0, drawn.length).map((node) => node.title));
    expect((document.querySelector(".tree-rows") as HTMLElement).style.height).toBe(`${3000 * 34}px`);
  });

  it("draws each item with its icon, its title as a title attribute, and its available entries", () => {
    draw();
    const item = screen.getByTitle("Warmup").closest(".tree-select")!;
    expect(item.querySelector("svg")!.getAttribute("class")).toContain("lucide-list-music");
    expect(item.querySelector("small")!.textContent).toBe("1234");
    expect(screen.getByTitle("Peak Time").closest(".tree-select")!.querySelector("svg")!.getAttribute("class")).toContain("lucide-folder");
  });

  it("forces every kept item open during a search and keeps each item's own state for later", () => {
    const { search } = draw();
    fireEvent.click(toggleOf("Peak Time"));
    search("klúby");
    expect(treeTitles()).toEqual(["Peak Time", "Bangers", "Klúby 2024"]);
    // A toggle during a search only flips the item's own state.
    fireEvent.click(toggleOf("Bangers"));
    expect(treeTitles()).toEqual(["Peak Time", "Bangers", "Klúby 2024"]);
    search("");
    expect(treeTitles()).toEqual(["Peak Time", "Bangers", "Klúby 2024", "Warmup"]);
  });

  it("shows a folder that only its own title matches without its children", () => {
    const { search } = draw();
    search("peak");
    expect(treeTitles()).toEqual(["Peak Time"]);
    expect(toggleOf("Peak Time").disabled).toBe(true);
  });

  it("loses the state of an item that the search hides", () => {
    const { search } = draw();
    fireEvent.click(toggleOf("Peak Time"));
    search("warm");
    expect(treeTitles()).toEqual(["Warmup"]);
    search("");
    expect(treeTitles()).toEqual(["Peak Time", "Warmup"]);
  });
});

describe("track panel", () => {
  const peak = tree.roots[0];

  it("lists the tracks in order with their positions, albums and lengths", () => {
    const tracks = [playlistTrack(8, { length: 187 }), playlistTrack(3, { length: 59 }), playlistTrack(5, { length: 3600 })];
    draw({ selectedPlaylist: peak, playlistTracks: tracks });
    expect(document.querySelector(".track-panel-heading h1")!.textContent).toBe("Peak Time");
    expect(document.querySelector(".track-panel-heading small")!.textContent).toBe("3 aktívnych skladieb");
    const header = document.querySelector(".track-row.track-header")!;
    expect([...header.children].map((cell) => cell.textContent)).toEqual(["#", "Skladba", "Album", "Dĺžka"]);
    const rows = [...document.querySelectorAll(".track-row:not(.track-header)")].map((row) => [
      row.querySelector(".track-number")!.textContent,
      row.querySelector(".track-main strong")!.textContent,
      row.querySelector(".track-main span")!.textContent,
      row.querySelector(".track-album")!.textContent,
      row.querySelector(".track-length")!.textContent,
    ]);
    expect(rows).toEqual([
      ["1", "Title 8", "Artist 8", "Album 8", "3:07"],
      ["2", "Title 3", "Artist 3", "Album 3", "0:59"],
      ["3", "Title 5", "Artist 5", "Album 5", "60:00"],
    ]);
  });

  it("names what a track row does not know", () => {
    const unknown: PlaylistTrack = playlistTrack(1, { title: null, artist: null, album: null, length: null });
    draw({ selectedPlaylist: peak, playlistTracks: [unknown] });
    const row = document.querySelector(".track-row:not(.track-header)")!;
    expect(row.querySelector(".track-main strong")!.textContent).toBe("Neznáma skladba");
    expect(row.querySelector(".track-main span")!.textContent).toBe("Neznámy interpret");
    expect(row.querySelector(".track-album")!.textContent).toBe("—");
    expect(row.querySelector(".track-length")!.textContent).toBe("—");
  });

  it("counts thousands of tracks with digit grouping", () => {
    const tracks = Array.from({ length: 1500 }, (_, i) => playlistTrack(i + 1));
    draw({ selectedPlaylist: peak, playlistTracks: tracks });
    expect(document.querySelector(".track-panel-heading small")!.textContent).toBe(`${formatCount(1500)} aktívnych skladieb`);
    // Only the rows near the view are drawn, each telling its place.
    const rows = [...document.querySelectorAll(".track-table [role=listitem]")];
    expect(rows.length).toBeGreaterThan(0);
    expect(rows.length).toBeLessThan(100);
    expect(rows.map((row) => row.querySelector(".track-number")!.textContent)).toEqual(rows.map((_, i) => String(i + 1)));
    expect([rows[0].getAttribute("aria-posinset"), rows[0].getAttribute("aria-setsize")]).toEqual(["1", "1500"]);
    expect([document.querySelector(".track-table")!.getAttribute("role"), document.querySelector(".track-table")!.getAttribute("aria-label")]).toEqual(["list", peak.title]);
  });

  it("draws the places not fetched yet as numbered rows that tell their place, and tells the rows it draws", () => {
    const held = placeRange(kNoTracks, peak.id, 0, { total: 1500, tracks: [playlistTrack(8), playlistTrack(3)] });
    const { onShowTrackRows } = draw({ selectedPlaylist: peak, playlistTracks: held });
    expect(document.querySelector(".track-panel-heading small")!.textContent).toBe(`${formatCount(1500)} aktívnych skladieb`);
    const rows = [...document.querySelectorAll(".track-table [role=listitem]")];
    expect(rows.slice(0, 3).map((row) => row.querySelector(".track-main strong")?.textContent ?? null)).toEqual(["Title 8", "Title 3", null]);
    expect(rows[2].querySelector(".track-row.track-placeholder .track-number")!.textContent).toBe("3");
    expect([rows[2].getAttribute("aria-posinset"), rows[2].getAttribute("aria-setsize")]).toEqual(["3", "1500"]);
    expect(onShowTrackRows).toHaveBeenLastCalledWith(0, rows.length);
  });

  it("shows an empty selected playlist, and asks for a choice when none is selected", () => {
    draw({ selectedPlaylist: peak });
    expect(document.querySelector(".track-table")).toBeNull();
    expect(document.querySelector(".track-empty strong")!.textContent).toBe("Playlist je prázdny");
    expect(document.querySelector(".track-panel-heading small")!.textContent).toBe("0 aktívnych skladieb");
    cleanup();
    draw();
    expect(document.querySelector(".track-panel-heading h1")!.textContent).toBe("Vyber playlist");
    expect(document.querySelector(".track-empty strong")!.textContent).toBe("Vyber playlist");
  });
});

describe("without m.db", () => {
  it("shows the missing-database panel instead of the browser", () => {
    draw({ playlistBrowser: null, inspection: { mainDatabasePresent: false } });
    expect(document.querySelector(".browser-layout")).toBeNull();
    expect(document.querySelector(".database-missing p")!.textContent).toBe(
      "Toto médium nemožno prehliadať ani upravovať. Očakávaná cesta je Engine Library/Database2/m.db.",
    );
  });
});
