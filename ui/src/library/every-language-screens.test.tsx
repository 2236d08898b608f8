// The states of the drive and library screens that the shell's scenes do
// not reach, in all nine languages: the busy lines of opening a library and
// a playlist, an open folder, an empty playlist, a search that finds
// nothing and a library without playlists.
import { act, fireEvent, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import type { FakeBackend } from "../test-support/fake-backend";
import { type Scene, shown, sweepScene } from "../test-support/language-sweep";
import {
  detectedMedia,
  inspection,
  playlist,
  playlistTrack,
  playlistTree,
  trackRange,
  trackRanges,
} from "../test-support/records";

const kDrive = "/media/dj/USB";
const kSpare = "/media/dj/SPARE";
const tree = playlistTree([
  playlist(4, "Peak Time", [playlist(7, "Klúby 2024", [], 2)], 3),
  playlist(9, "Prázdny set", [], 0),
]);
const tracks = [
  playlistTrack(31, { title: "Čierna noc", artist: "Ľahký Beat", album: "Žiara", length: 187 }),
  playlistTrack(32, { title: null, artist: null, album: null, length: null }),
];
// What the library and the drives bring: no table holds these.
const libraryData = [
  kDrive, kSpare, `${kDrive}/Engine Library`, `${kSpare}/Engine Library`, "Peak Time", "Klúby 2024", "Prázdny set", "Čierna noc", "Ľahký Beat", "Žiara",
  "3.0.2",
];

function withLibrary(fields: Parameters<typeof inspection>[1] = {}) {
  return (backend: FakeBackend) =>
    backend
      .on("detect_engine_media", [detectedMedia(kDrive), detectedMedia(kSpare, false)])
      .on("inspect_engine_media", ({ root }: { root: string }) => inspection(root, { trackCount: 12345, playlistCount: 3, ...fields }))
      .on("load_playlist_browser", tree)
      .on("load_playlist_tracks", trackRanges((playlistId) => (playlistId === 4 ? tracks : [])));
}

async function click(selector: string) {
  const element = await shown(selector);
  await act(async () => fireEvent.click(element));
}

async function openFirstDrive() {
  await click(".drive-card");
  await shown(".library-screen");
}

const scenes: Scene[] = [
  {
    name: "the busy line while a library is inspected",
    backend: (backend) => {
      withLibrary()(backend);
      backend.hold("inspect_engine_media");
    },
    reach: async () => {
      await click(".drive-card");
      await shown(".global-status");
    },
    userData: libraryData,
  },
  {
    name: "the library screen with an open folder and a playlist's tracks",
    backend: withLibrary(),
    reach: async () => {
      await openFirstDrive();
      await shown(".track-row:not(.track-header)");
      const before = document.querySelectorAll(".tree-item").length;
      await click(".tree-toggle:not(:disabled)");
      await waitFor(() => expect(document.querySelectorAll(".tree-item").length).toBeGreaterThan(before));
    },
    userData: libraryData,
  },
  {
    name: "the busy line while a playlist's tracks load",
    backend: (backend) => {
      withLibrary()(backend);
      backend.on("load_playlist_tracks", (args: { playlistId: number; offset: number; limit: number }) =>
        args.playlistId === 4 ? trackRange(tracks, args) : new Promise(() => {}),
      );
    },
    reach: async () => {
      await openFirstDrive();
      await shown(".track-row:not(.track-header)");
      const items = document.querySelectorAll(".tree-select");
      await act(async () => fireEvent.click(items[items.length - 1]));
      await shown(".global-status");
    },
    userData: libraryData,
  },
  {
    name: "the library screen with an empty playlist",
    backend: withLibrary(),
    reach: async () => {
      await openFirstDrive();
      await shown(".track-row:not(.track-header)");
      const items = document.querySelectorAll(".tree-select");
      await act(async () => fireEvent.click(items[items.length - 1]));
      await shown(".track-empty");
    },
    userData: libraryData,
  },
  {
    name: "the library screen with a search that finds nothing",
    backend: withLibrary(),
    reach: async () => {
      await openFirstDrive();
      const search = await shown(".search-box input");
      await act(async () => fireEvent.change(search, { target: { value: "nič také" } }));
      await shown(".tree-empty");
    },
    userData: [...libraryData, "nič také"],
  },
  {
    name: "the library screen of a library without a playlist",
    backend: (backend) => {
      withLibrary()(backend);
      backend.on("load_playlist_browser", playlistTree([]));
    },
    reach: async () => {
      await openFirstDrive();
      await shown(".track-empty");
    },
    userData: libraryData,
  },
];

describe("the drive and library screens in every language", () => {
  for (const scene of scenes) {
    it(`show ${scene.name} without Slovak left over`, { timeout: 20_000 }, async () => {
      expect(await sweepScene(scene)).toEqual([]);
    });
  }
});
