// The states of the import wizard and its overlays that the wizard's own
// language scenes do not reach, in all nine languages: the other name
// notices, both sources before and after a failure, the overlays before
// their first progress, the review cleared, paged, all matched and from
// Spotify, the write under its busy line and after a failure, and the
// report with a backup and from Spotify.
import { act, fireEvent } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { formatLastPlayed } from "../format/number-formats";
import type { CreatePlaylistResult, ImportPreview, TrackListFile } from "../platform/records";
import type { FakeBackend } from "../test-support/fake-backend";
import { ambiguous, duplicate, invalid, matched, notFound, previewOf, track } from "../test-support/import-records";
import { type Scene, shown, sweepScene } from "../test-support/language-sweep";
import { createAndPassSuccessSplash } from "../test-support/success-splash";
import { detectedMedia, inspection, playlist, playlistTrack, playlistTree, trackRanges } from "../test-support/records";

const kRoot = "/media/usb";
const txtFile: TrackListFile = { path: "/home/dj/list.txt", fileName: "list.txt", lineCount: 7, sourceKind: "txt", playlistName: null };
const spotifyFile: TrackListFile = {
  path: "/tmp/vaskel/spotify-x.txt", fileName: "spotify-x.txt", lineCount: 7, sourceKind: "spotify", playlistName: "Mix",
};
const kArchive = "/backups/Vaskel_usb_complete.vaskel-backup";
const kLastPlayed = 1796072400;
const kSaved = "/home/dj/Svadba-nenajdene-skladby.txt";

// Every kind of line and candidate: a match, similar and exact
// alternatives with STEMS, SoundSwitch, an album and a missing path, a
// line not found, an invalid one and a duplicate.
const preview = previewOf([
  matched(1, track(1, { album: "Žiara", stems: true, cuePointCount: 8 })),
  ambiguous(2, [track(5, { stems: true, soundSwitchAvailable: true, soundSwitch: true, album: "Čierna" }), track(6, { path: "" })]),
  ambiguous(3, [track(5), track(7, { soundSwitchAvailable: true, titleSimilarity: 0.8 })]),
  ambiguous(4, [track(8, { lastPlayed: kLastPlayed }), track(9)], "multipleExact"),
  notFound(5),
  invalid(6),
  duplicate(7, track(1)),
]);
// More alternatives than one page of the review shows.
const longPreview = previewOf(Array.from({ length: 30 }, (_, i) => ambiguous(i + 1, [track(100 + i)])));
const report: CreatePlaylistResult = {
  playlistId: 42,
  playlistName: "Svadba",
  requestedCount: 7,
  addedCount: 4,
  notAddedCount: 2,
  duplicateCount: 1,
  added: [matched(1, track(1)), matched(2, track(5)), matched(3, track(7)), matched(4, track(8))],
  notAdded: [notFound(5), invalid(6)],
  duplicates: [duplicate(7, track(1))],
  backup: null,
  integrity: "ok",
};
const archive = {
  destination: kArchive, mode: "complete", fileCount: 3, totalBytes: 9, databaseIntegrity: "ok (1 databases)",
  createdAt: "2026-12-16T08:00:00+00:00",
};

// What the library, the list and the backend bring: no table holds these.
const importData: (string | RegExp)[] = [
  kRoot, `${kRoot}/Engine Library`, "Party", "Warmup", "Svadba", "Mix", "list.txt", "spotify-x.txt", "Žiara", "Čierna",
  "OK", kArchive, kSaved, "https://open.spotify.com/playlist/abc", "Album:",
  // The made-up tracks and lines, whole or in the pieces that mark what
  // differs between a line and a candidate.
  /^(Title|Artist|Album)( [0-9]+)?$/, /^Music\/[0-9]+\.mp3$/, /^Artist [0-9]+ [–-] Title [0-9]+$/,
  // A last play, in the system's own date format.
  formatLastPlayed(kLastPlayed),
  // The matcher's English reasons, shown as the backend sends them.
  "The line has no track title.", "The same Engine track is already planned for this playlist.", "-",
];

function withImport(answers: { preview?: ImportPreview; file?: TrackListFile } = {}) {
  return (backend: FakeBackend) =>
    backend
      .on("detect_engine_media", [detectedMedia(kRoot)])
      .on("inspect_engine_media", inspection(kRoot, { trackCount: 12, playlistCount: 2 }))
      .on("load_playlist_browser", playlistTree([playlist(1, "Party"), playlist(3, "Warmup")]))
      .on("load_playlist_tracks", trackRanges((playlistId) => [playlistTrack(playlistId * 10)]))
      .on("pick_track_list_file", answers.file ?? txtFile)
      .on("load_spotify_track_list", spotifyFile)
      .on("preview_playlist_import", (args: any) => {
        backend.sendOnChannel(args.onProgress, { stage: "matching", completed: 1, total: 2 });
        return answers.preview ?? preview;
      })
      .on("pick_backup_archive_path", kArchive)
      .on("create_backup_archive", archive)
      .on("create_playlist_from_txt", report)
      .on("save_not_found_track_list", kSaved);
}

const flush = () => act(async () => {});

async function click(selector: string, index = 0) {
  await shown(selector);
  const element = document.querySelectorAll<HTMLElement>(selector)[index];
  await act(async () => fireEvent.click(element));
  await flush();
}

async function type(selector: string, value: string, enter = false) {
  const input = await shown(selector);
  await act(async () => fireEvent.change(input, { target: { value } }));
  if (enter) await act(async () => fireEvent.keyDown(input, { key: "Enter" }));
  await flush();
}

async function startImport() {
  await click(".drive-card");
  await click(".library-toolbar .button.primary");
  await shown(".wizard .name-step");
}

async function toSource(name = "Svadba") {
  await startImport();
  await type(".name-step input", name, true);
  await shown(".source-tabs");
}

async function toPreview() {
  await toSource();
  await click(".source-tabs [role=tab]", 1);
  await click(".wizard-footer .button.primary");
  await shown(".import-summary");
}

async function toBackup() {
  await toPreview();
  await click(".wizard-footer .button.primary");
  await shown(".backup-options");
}

// Creates the playlist with the given backup option (0 none, 1 complete,
// 2 database) and waits out the success splash.
async function toReport(option = 0) {
  await toBackup();
  await createAndPassSuccessSplash(async () => {
    await click(".backup-option input", option);
    await click(".create-playlist");
  });
}

const scenes: Scene[] = [
  {
    name: "the name step refusing a name that the top level holds",
    backend: withImport(),
    reach: async () => {
      await startImport();
      await type(".name-step input", "party", true);
      await shown(".wizard-error");
    },
    userData: importData,
  },
  {
    name: "the name step refusing a slash",
    backend: withImport(),
    reach: async () => {
      await startImport();
      await type(".name-step input", "A/B", true);
      await shown(".wizard-error");
    },
    userData: [...importData, "A/B"],
  },
  {
    name: "the Spotify source with a link",
    backend: withImport(),
    reach: async () => {
      await toSource();
      await type(".spotify-url-input input", "https://open.spotify.com/playlist/abc");
    },
    userData: importData,
  },
  {
    name: "the TXT source",
    backend: withImport(),
    reach: async () => {
      await toSource();
      await click(".source-tabs [role=tab]", 1);
      await shown(".file-drop");
    },
    userData: importData,
  },
  {
    name: "the TXT source after a failed preview, with the chosen list",
    backend: (backend) => {
      withImport()(backend);
      backend.on("preview_playlist_import", () => {
        throw "Cannot open m.db in read-only mode: database is locked";
      });
    },
    reach: async () => {
      await toSource();
      await click(".source-tabs [role=tab]", 1);
      await click(".wizard-footer .button.primary");
      await shown(".wizard-error");
      await shown(".selected-file");
    },
    userData: importData,
  },
  {
    name: "the Spotify source after a capture that stopped early",
    backend: (backend) => {
      withImport()(backend);
      backend.on("load_spotify_track_list", () => {
        throw "SPOTIFY_SCROLL_INCOMPLETE: loaded=12 expected=40";
      });
    },
    reach: async () => {
      await toSource();
      await type(".spotify-url-input input", "https://open.spotify.com/playlist/abc", true);
      await shown(".wizard-error");
    },
    userData: importData,
  },
  {
    name: "the overlay before the first progress of a preview",
    backend: (backend) => {
      withImport()(backend);
      backend.hold("preview_playlist_import");
    },
    reach: async () => {
      await toSource();
      await click(".source-tabs [role=tab]", 1);
      await click(".wizard-footer .button.primary");
      await shown(".import-loading-splash");
    },
    userData: importData,
  },
  {
    name: "the Spotify overlay while the public playlist is prepared",
    backend: (backend) => {
      withImport()(backend);
      backend.hold("load_spotify_track_list");
    },
    reach: async () => {
      await toSource();
      await type(".spotify-url-input input", "https://open.spotify.com/playlist/abc", true);
      await shown(".spotify-loading-splash");
    },
    userData: importData,
  },
  {
    name: "the review with every candidate cleared",
    backend: withImport(),
    reach: async () => {
      await toPreview();
      await click(".selection-actions button", 1);
    },
    userData: importData,
  },
  {
    name: "the review of a list with more lines than a page",
    backend: withImport({ preview: longPreview }),
    reach: toPreview,
    userData: importData,
  },
  {
    name: "the review of a list where everything matched",
    backend: withImport({ preview: previewOf([matched(1, track(1)), duplicate(2, track(1))]) }),
    reach: toPreview,
    userData: importData,
  },
  {
    name: "the review of a Spotify playlist",
    backend: withImport(),
    reach: async () => {
      await toSource();
      await type(".spotify-url-input input", "https://open.spotify.com/playlist/abc", true);
      await shown(".import-summary");
    },
    userData: importData,
  },
  {
    name: "the source step with a loaded Spotify list",
    backend: withImport(),
    reach: async () => {
      await toSource();
      await type(".spotify-url-input input", "https://open.spotify.com/playlist/abc", true);
      await shown(".import-summary");
      await click(".wizard-footer .button.secondary");
      await shown(".selected-file");
    },
    userData: importData,
  },
  {
    name: "the busy line while the playlist is written",
    backend: (backend) => {
      withImport()(backend);
      backend.hold("create_playlist_from_txt");
    },
    reach: async () => {
      await toBackup();
      await click(".create-playlist");
      await shown(".global-status");
    },
    userData: importData,
  },
  {
    name: "the backup step after a failed write that made an archive",
    backend: (backend) => {
      withImport()(backend);
      backend.on("create_playlist_from_txt", () => {
        throw "A playlist named Svadba already exists at the top level. No changes were committed.";
      });
    },
    reach: async () => {
      await toBackup();
      await click(".backup-option input", 2);
      await click(".create-playlist");
      await shown(".wizard-error");
    },
    userData: importData,
  },
  {
    name: "the report with a backup and a failed save of the missing tracks",
    backend: (backend) => {
      withImport()(backend);
      backend.on("save_not_found_track_list", () => {
        throw "Cannot save the missing-track TXT file: disk full";
      });
    },
    reach: async () => {
      await toReport(1);
      await click(".wizard-footer .button.secondary");
      await shown(".report-export-status.error");
    },
    userData: importData,
  },
  {
    name: "the report of a Spotify playlist",
    backend: withImport(),
    reach: async () => {
      await toSource();
      await type(".spotify-url-input input", "https://open.spotify.com/playlist/abc", true);
      await shown(".import-summary");
      await click(".wizard-footer .button.primary");
      await createAndPassSuccessSplash(() => click(".create-playlist"));
    },
    userData: importData,
  },
];

afterEach(() => {
  vi.useRealTimers();
});

describe("the import wizard in every language", () => {
  for (const scene of scenes) {
    // Nine renderings of a scene deep in the wizard take a while.
    it(`shows ${scene.name} without Slovak left over`, { timeout: 30_000 }, async () => {
      expect(await sweepScene(scene)).toEqual([]);
    });
  }
});
