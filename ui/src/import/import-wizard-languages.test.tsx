// The import wizard in all nine languages: every step, overlay and notice
// rendered through the fake backend, with no text left in Slovak outside
// the library's own data.
import { act, fireEvent } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import type { CreatePlaylistResult, TrackListFile } from "../platform/records";
import type { FakeBackend } from "../test-support/fake-backend";
import { ambiguous, duplicate, invalid, matched, notFound, previewOf, track } from "../test-support/import-records";
import { type Scene, shown, sweepScene } from "../test-support/language-sweep";
import { createAndPassSuccessSplash } from "../test-support/success-splash";
import { differencePieces } from "./difference-marks";
import { detectedMedia, inspection, playlist, playlistTrack, playlistTree, trackRanges } from "../test-support/records";

const root = "/media/usb";
const file: TrackListFile = { path: "/home/dj/set.txt", fileName: "set.txt", lineCount: 6, sourceKind: "txt", playlistName: null };
const rich = track(3, { artist: "Eric Prydz", title: "Opus", album: "Opus", cuePointCount: 8, stems: true, soundSwitch: true, soundSwitchAvailable: true });
const plain = track(4, { artist: "Eric Prydz", title: "Opus Remastered", album: "", path: "", soundSwitch: true });
const preview = previewOf([
  matched(1, track(1, { artist: "Daft Punk", title: "One More Time" })),
  ambiguous(2, [rich, plain], "multipleExact"),
  ambiguous(3, [track(5, { artist: "Avicii", title: "Levels Radio Edit" })]),
  notFound(4),
  invalid(5),
  duplicate(6, track(1)),
]);
const report: CreatePlaylistResult = {
  playlistId: 42,
  playlistName: "Wedding",
  requestedCount: 6,
  addedCount: 3,
  notAddedCount: 2,
  duplicateCount: 1,
  added: [preview.results[0], matched(2, rich), matched(3, track(5))],
  notAdded: [notFound(4), invalid(5)],
  duplicates: [duplicate(6, track(1))],
  backup: null,
  integrity: "ok",
};
// What the library and the user bring, whole and in the pieces that the
// difference marks cut them into: no table holds these. Besides them, the
// unit of the overlay's seconds and the reasons the matcher writes in
// English read the same in every language.
const libraryTexts = [
  root, `${root}/Engine Library`, "Party", "Wedding", "set.txt", "/home/dj/set.txt", "Album 70",
  "/home/dj/Wedding-nenajdene-skladby.txt", "/backups/usb.vaskel-backup", "https://open.spotify.com/playlist/…",
  ...preview.results.flatMap((line) => [line.requested, line.requestedTitle, line.requestedArtist ?? ""]),
  "Daft Punk", "One More Time", "Artist 5 – Title 5",
  ...[rich, plain, track(1), track(5, { artist: "Avicii", title: "Levels Radio Edit" })].flatMap((t) => [t.artist, t.title, t.album, t.path, `${t.artist} – ${t.title}`]),
  "Daft Punk – One More Time",
];
const userData = [
  ...libraryTexts,
  ...libraryTexts.flatMap((text) => differencePieces(text, "").map((piece) => piece.text.trim())),
  "s",
  "OK", // the database's integrity, as its check reports it
  "The line has no track title.",
  "The same Engine track is already planned for this playlist.",
];

function library(backend: FakeBackend) {
  backend
    .on("detect_engine_media", [detectedMedia(root)])
    .on("inspect_engine_media", inspection(root))
    .on("load_playlist_browser", playlistTree([playlist(7, "Party")]))
    .on("load_playlist_tracks", trackRanges(() => [playlistTrack(70, { artist: "Daft Punk", title: "One More Time" })]))
    .on("pick_track_list_file", file)
    .on("preview_playlist_import", preview)
    .on("pick_backup_archive_path", "/backups/usb.vaskel-backup")
    .on("create_playlist_from_txt", report);
}

const click = async (selector: string) => act(async () => fireEvent.click(await shown(selector)));
const type = async (selector: string, value: string) =>
  act(async () => fireEvent.change(await shown(selector), { target: { value } }));

async function toName() {
  await click(".drive-card");
  await shown(".library-toolbar");
  await click(".library-toolbar .button.primary");
  await shown(".wizard .name-step");
}

async function toSource() {
  await toName();
  await type(".name-step input", "Wedding");
  await click(".wizard-footer .button.primary");
  await shown(".source-tabs");
}

async function toPreview() {
  await toSource();
  await click(".source-tabs button:nth-child(2)");
  await click(".wizard-footer .button.primary");
  await shown(".import-summary");
}

async function toBackup() {
  await toPreview();
  await click(".wizard-footer .button.primary");
  await shown(".backup-choice");
}

const scenes: Scene[] = [
  {
    name: "the name step with its notice",
    reach: async () => {
      await toName();
      await click(".wizard-footer .button.primary");
      await shown(".wizard-error");
    },
  },
  {
    name: "the Spotify source with a refused capture",
    backend: (backend) =>
      backend.on("load_spotify_track_list", () => {
        throw "Spotify playlist nie je verejný alebo sa nedá otvoriť.";
      }),
    reach: async () => {
      await toSource();
      await type(".spotify-url-input input", "https://open.spotify.com/playlist/abc");
      await click(".spotify-button");
      await shown(".wizard-error");
    },
  },
  {
    name: "the Spotify overlay with loaded of expected",
    backend: (backend) => void backend.hold("load_spotify_track_list"),
    reach: async (backend) => {
      await toSource();
      await type(".spotify-url-input input", "https://open.spotify.com/playlist/abc");
      await click(".spotify-button");
      await shown(".spotify-loading-splash");
      act(() => backend.emit("vaskel://spotify-progress", { loaded: 120, expected: 480, playlistName: "Mix" }));
    },
  },
  {
    name: "the TXT source with the loaded list",
    reach: async () => {
      await toPreview();
      await click(".wizard-footer .button.secondary");
      await shown(".selected-file");
    },
  },
  {
    name: "the import overlay with its progress",
    backend: (backend) => void backend.hold("preview_playlist_import"),
    reach: async (backend) => {
      await toSource();
      await click(".source-tabs button:nth-child(2)");
      await click(".file-drop");
      await shown(".import-loading-splash");
      const [call] = backend.callsOf("preview_playlist_import");
      act(() => backend.sendOnChannel(call.args.onProgress, { stage: "matching", completed: 2, total: 6 }));
    },
  },
  {
    name: "the preview with its review and lists",
    reach: async () => {
      await toPreview();
      await click(".ambiguous-candidate:nth-child(2) input");
      await shown(".locked-badge");
    },
  },
  { name: "the backup step", reach: toBackup },
  {
    name: "the archive splash",
    backend: (backend) => void backend.hold("create_backup_archive"),
    reach: async () => {
      await toBackup();
      await click(".backup-option:nth-child(3) input");
      await click(".create-playlist");
      await shown(".backup-splash");
    },
  },
  {
    name: "the success splash",
    reach: async () => {
      await toBackup();
      await click(".create-playlist");
      await shown(".creation-success-splash");
    },
  },
  {
    name: "the report with both save notices",
    backend: (backend) => {
      let saves = 0;
      backend.on("save_not_found_track_list", () => {
        saves += 1;
        if (saves > 1) throw "Cannot save the missing-track TXT file: disk full";
        return "/home/dj/Wedding-nenajdene-skladby.txt";
      });
    },
    reach: async () => {
      await toBackup();
      await createAndPassSuccessSplash(() => click(".create-playlist"));
      await click(".wizard-footer .button.secondary");
      await shown(".report-export-status.success");
      await click(".wizard-footer .button.secondary");
      await shown(".report-export-status.error");
    },
  },
];

describe("the import wizard in every language", () => {
  for (const scene of scenes) {
    it(`shows ${scene.name} without Slovak left over`, { timeout: 20_000 }, async () => {
      expect(await sweepScene({ ...scene, userData, backend: (backend) => (library(backend), scene.backend?.(backend)) })).toEqual([]);
    });
  }
});
