// The page in all nine languages: every scene is rendered through the fake
// backend in Slovak and in each other language, and no text may be left in
// Slovak outside the library's own data. A new screen or dialog adds its
// scenes to the list.
import { fireEvent, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { errorMessages } from "../errors/error-messages";
import { formatBytes } from "../format/format-bytes";
import { formatDateTime } from "../format/number-formats";
import type { FakeBackend } from "../test-support/fake-backend";
import { type PageText, type Scene, missingKeys, shown, sweepScene, untranslated } from "../test-support/language-sweep";
import { detectedMedia, inspection, playlist, playlistTrack, playlistTree, trackRanges } from "../test-support/records";

const kDrive = "/media/dj/SVADBA";
const kDrives = [detectedMedia(kDrive), detectedMedia("/media/dj/NEÚPLNÝ", false)];
const kWarnings = [
  "This version edits only the tested Engine DJ schema 3.0.2. The library remains available for read-only browsing.",
];
const kTree = playlistTree(
  [playlist(1, "Svadba – hlavný playlist", [playlist(2, "Obrad", [], 1)], 2), playlist(3, "Prázdny")],
  3,
);
const kTracks = [
  playlistTrack(10, { title: "Čerešňa", artist: "Kľúčik", album: "Ďaleko", length: 245 }),
  playlistTrack(11, { title: null, artist: null, album: null, length: null }),
];
const kLibraryData = [
  kDrive,
  `${kDrive}/Engine Library`,
  "/media/dj/NEÚPLNÝ",
  "/media/dj/NEÚPLNÝ/Engine Library",
  ...kWarnings,
  "Svadba – hlavný playlist",
  "Obrad",
  "Prázdny",
  "Čerešňa",
  "Kľúčik",
  "Ďaleko",
];

// Opens the first drive card and waits for the library to settle.
async function openFirstDrive(ready: string) {
  fireEvent.click(await shown(".drive-card"));
  await shown(ready);
}

function libraryBackend(fields: Parameters<typeof inspection>[1] = {}) {
  return (backend: FakeBackend) =>
    backend
      .on("detect_engine_media", kDrives)
      .on("inspect_engine_media", inspection(kDrive, { trackCount: 1234, playlistCount: 3, ...fields }))
      .on("load_playlist_browser", kTree)
      .on("load_playlist_tracks", trackRanges(() => kTracks));
}

const scenes: Scene[] = [
  {
    name: "the shell over no detected drive",
  },
  {
    name: "the busy line while the drives are detected",
    backend: (backend) => void backend.hold("detect_engine_media"),
    reach: async () => void (await shown(".global-status")),
  },
  {
    name: "the global error notice after a failed detection",
    backend: (backend) =>
      backend.on("detect_engine_media", () => {
        throw "The selected drive no longer contains an Engine DJ library.";
      }),
    reach: async () => void (await shown(".global-error")),
  },
  {
    name: "the drive cards",
    backend: (backend) => void backend.on("detect_engine_media", kDrives),
    reach: async () => void (await shown(".drive-card")),
    userData: kLibraryData,
  },
  {
    name: "an editable library with its tree and tracks",
    backend: libraryBackend(),
    reach: () => openFirstDrive(".track-table"),
    userData: kLibraryData,
  },
  {
    name: "a read-only library with its warnings",
    backend: libraryBackend({ editable: false, warnings: kWarnings }),
    reach: () => openFirstDrive(".track-table"),
    userData: kLibraryData,
  },
  {
    name: "a library without m.db",
    backend: libraryBackend({ mainDatabasePresent: false, trackCount: null, playlistCount: null, schemaVersion: null }),
    reach: () => openFirstDrive(".database-missing"),
    userData: kLibraryData,
  },
];

const kNewerRelease = {
  version: "1.6.0",
  notes: "Rýchlejšie párovanie dlhých zoznamov.\nStems v kontrole zhôd.",
  downloadUrl: "https://download.vaskel.example/vaskel_1.6.0_amd64.deb",
  available: true,
};
const kCurrentRelease = { ...kNewerRelease, version: "1.5.4", notes: "", available: false };
const kArchive = "/home/dj/Zálohy/Vaskel_SVADBA_database_2026-12-16_08-15-00.vaskel-backup";
const kCreatedAt = "2026-12-16T08:15:00+01:00";
// Names and formatted values: the same in every language.
const kRestoreData = [
  kArchive,
  kDrive,
  `${kDrive}/`,
  "DJ Vaskel",
  "vaskel.example/author",
  "vaskel.example",
  formatBytes(155648),
  formatDateTime(new Date(kCreatedAt)),
];

function restoreBackend(restore: (backend: FakeBackend) => void = () => {}) {
  return (backend: FakeBackend) => {
    backend
      .on("pick_backup_archive", kArchive)
      .on("inspect_backup_archive", {
        path: kArchive,
        mode: "database",
        createdAt: kCreatedAt,
        source: kDrive,
        sourceName: "SVADBA",
        fileCount: 3,
        totalBytes: 155648,
        databaseIntegrity: "ok (3 databases)",
      })
      .on("pick_restore_target", kDrive)
      .on("restore_backup_archive", {
        target: `${kDrive}/`,
        mode: "database",
        restoredFileCount: 3,
        restoredBytes: 155648,
        databaseIntegrity: "ok (3 databases)",
      });
    restore(backend);
  };
}

// Opens the restore from the drive screen and chooses the archive and the target.
async function chooseArchiveAndTarget() {
  fireEvent.click(await shown(".hero-actions button"));
  await shown(".restore-summary");
  fireEvent.click(document.querySelectorAll(".restore-picker")[1]);
  await waitFor(() => expect(document.querySelector(".restore-confirm:not(:disabled)")).not.toBeNull());
}

// Asks for an update check once the automatic one has ended.
async function checkForUpdatesAgain() {
  const button = await shown(".update-panel button:last-of-type");
  await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false));
  fireEvent.click(button);
  await shown(".update-panel [role=status]");
}

scenes.push(
  {
    name: "the update panel offering a newer release",
    backend: (backend) => void backend.on("check_for_updates", kNewerRelease),
    reach: async () => void (await shown(".update-panel.available")),
    userData: [kNewerRelease.notes],
  },
  {
    name: "the update panel after a check that found nothing newer",
    backend: (backend) => void backend.on("check_for_updates", kCurrentRelease),
    reach: checkForUpdatesAgain,
  },
  {
    name: "the update panel after a check that failed",
    backend: (backend) =>
      void backend.on("check_for_updates", () => {
        throw "Update check is temporarily unavailable. Try again later.";
      }),
    reach: checkForUpdatesAgain,
  },
  {
    name: "the About dialog",
    reach: async () => {
      fireEvent.click(await shown(".brand-mark"));
      await shown(".about-dialog");
    },
    userData: kRestoreData,
  },
  {
    name: "the restore dialog with an archive and a target",
    backend: restoreBackend(),
    reach: chooseArchiveAndTarget,
    userData: kRestoreData,
  },
  {
    name: "the restore dialog after a restore",
    backend: restoreBackend(),
    reach: async () => {
      await chooseArchiveAndTarget();
      fireEvent.click(document.querySelector(".restore-confirm")!);
      await shown(".restore-result");
    },
    userData: kRestoreData,
  },
  {
    name: "the restore dialog with the backup message",
    backend: restoreBackend((backend) =>
      backend.on("inspect_backup_archive", () => {
        throw "The selected file is not a valid Vaskel backup: Not a zip archive";
      }),
    ),
    reach: async () => {
      fireEvent.click(await shown(".hero-actions button"));
      await shown(".restore-error");
    },
  },
);

describe("every language", () => {
  for (const scene of scenes) {
    it(`shows ${scene.name} without Slovak left over`, async () => {
      expect(await sweepScene(scene)).toEqual([]);
    });
  }
});

describe("the language sweep", () => {
  const scene: Scene = { name: "a page", userData: ["Svadba – hlavný playlist"] };
  const texts = (...values: string[]): PageText[] => values.map((text) => ({ where: "p", text }));

  it("finds Slovak texts that no table holds", () => {
    expect(
      missingKeys(scene, texts("Disky", "Neznámy text", "Vaskel", "Svadba – hlavný playlist", "12", "Slovenčina", "KROK 2 Z 4")),
    ).toEqual(['a page: p: no key for "Neznámy text"']);
  });

  it("finds keys left in Slovak, Slovak letters and texts not built in the language", () => {
    const slovak = texts("Disky", "Zrušiť", "Svadba – hlavný playlist", "Neznámy text", "Operáciu sa nepodarilo dokončiť. Skontroluj vybrané súbory a skús to znova.");
    const german = texts("Laufwerke", "Zrušiť", "Svadba – hlavný playlist", "Neznámy text", "Operáciu sa nepodarilo dokončiť. Skontroluj vybrané súbory a skús to znova.");
    expect(untranslated(scene, "de", slovak, german)).toEqual([
      'a page (de): p: "Zrušiť" shows "Zrušiť", not its translation',
      'a page (de): p: "Zrušiť" is left in Slovak',
      'a page (de): p: "Zrušiť" shows Slovak letters in "Zrušiť"',
      'a page (de): p: "Neznámy text" shows Slovak letters in "Neznámy text"',
      'a page (de): p: "Operáciu sa nepodarilo dokončiť. Skontroluj vybrané súbory a skús to znova." is not built in the language',
    ]);
  });

  it("accepts texts that read the same by nature and Czech words spelt as in Slovak", () => {
    expect(untranslated(scene, "cs", texts("Disky", "Album", "KROK 1 Z 4"), texts("Disky", "Album", "KROK 1 ZE 4"))).toEqual([]);
    expect(untranslated(scene, "pl", texts("KROK 1 Z 4", "z"), texts("KROK 1 Z 4", "z"))).toEqual([]);
  });

  it("finds a translation whose numbers or places differ from the Slovak text", () => {
    const slovak = texts("Načíta sa najviac prvých 500 skladieb.", "Ahoj {name}");
    const german = texts("Es werden höchstens die ersten 50 Titel geladen.", "Hallo {nom}");
    expect(untranslated(scene, "de", slovak, german)).toEqual([
      'a page (de): p: "Načíta sa najviac prvých 500 skladieb." shows "Es werden höchstens die ersten 50 Titel geladen.", not its translation',
      'a page (de): p: "Načíta sa najviac prvých 500 skladieb." shows "Es werden höchstens die ersten 50 Titel geladen.", whose numbers or places differ',
      'a page (de): p: "Ahoj {name}" shows "Hallo {nom}", not its translation',
      'a page (de): p: "Ahoj {name}" shows "Hallo {nom}", whose numbers or places differ',
    ]);
  });

  it("takes a mapped message with its counts or a path behind it as built, when the language's message carries the same", () => {
    const slovak = texts(`${errorMessages.sk.spotifyRateLimit} (12/40)`, `${errorMessages.sk.generic} /backups/a.vaskel-backup`);
    expect(untranslated(scene, "de", slovak, texts(`${errorMessages.de.spotifyRateLimit} (12/40)`, `${errorMessages.de.generic} /backups/a.vaskel-backup`))).toEqual([]);
    expect(untranslated(scene, "de", slovak, texts(`${errorMessages.de.spotifyRateLimit} (12/41)`, `${errorMessages.sk.generic} /backups/a.vaskel-backup`))).toEqual([
      `a page (de): p: ${JSON.stringify(slovak[0].text)} is not built in the language`,
      `a page (de): p: ${JSON.stringify(slovak[1].text)} is not built in the language`,
    ]);
  });

  it("takes texts that match a pattern of the scene as user data", () => {
    const withPattern: Scene = { name: "a page", userData: [/^Title [0-9]+$/] };
    expect(missingKeys(withPattern, texts("Title 12", "Titul"))).toEqual(['a page: p: no key for "Titul"']);
  });

  it("wants the library's and the user's own texts, marked translate=no, shown as they are in any letters", () => {
    const own = (text: string): PageText => ({ where: "span", text, own: true });
    expect(missingKeys(scene, [own("Čerešňa"), own("Disky")])).toEqual([]);
    expect(untranslated(scene, "de", [own("Čerešňa"), own("Disky")], [own("Čerešňa"), own("Laufwerke")])).toEqual([
      'a page (de): span: "Disky" is the library\'s or the user\'s own and shows "Laufwerke"',
    ]);
  });

  it("reports a page whose texts differ in number from the Slovak page", () => {
    expect(untranslated(scene, "en", texts("Disky"), texts("Drives", "Extra"))[0]).toMatch(/^a page \(en\): 2 texts against 1 in Slovak/);
  });
});
