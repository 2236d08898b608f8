// The import wizard inside the shell, with a fake backend: from the open
// library's "Pridať playlist" through naming, the TXT or Spotify list, the
// preview with its progress and the review. The backup, the write and the
// report are tested beside it (import-wizard-write.test.tsx).
import { act, fireEvent, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { errorMessages } from "../errors/error-messages";
import type { ImportPreview, TrackListFile } from "../platform/records";
import { ambiguous, duplicate, invalid, matched, notFound, previewOf, track } from "../test-support/import-records";
import {
  setUpImportWizard,
  root,
  txtFile,
  backend,
  the,
  all,
  button,
  busy,
  eyebrow,
  title,
  wizardError,
  checked,
  summary,
  flush,
  mount,
  nameIt,
  loadTxt,
  firstPreview,
  answerPreviews,
  importCalls,
} from "../test-support/import-wizard-harness";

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

setUpImportWizard();

beforeEach(() => {
  drawn.count = 0;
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
