import { afterEach, describe, expect, it, vi } from "vitest";

import { supportedLanguages } from "../i18n/languages";
import { type ErrorMessageKey, errorMessages } from "./error-messages";
import { mapErrorMessage } from "./map-error-message";

const english = errorMessages.en;

afterEach(() => vi.restoreAllMocks());

describe("mapErrorMessage", () => {
  // In rule order; each case is claimed by its rule, not by a later one.
  const cases: { error: unknown; key: ErrorMessageKey; counts?: string; name?: string }[] = [
    {
      error:
        "Cannot use /media/spotify backup/Engine DJ/lib\uFFFD: its name is not valid UTF-8, so it could not be found again under the same name.",
      key: "nameNotUtf8",
      name: "lib\uFFFD",
    },
    { error: "SPOTIFY_SCROLL_TIMEOUT: loaded=120 expected=250", key: "spotifyRateLimit", counts: " (120/250)" },
    { error: "SPOTIFY_SCROLL_INCOMPLETE: LOADED=7  EXPECTED=9", key: "spotifyRateLimit", counts: " (7/9)" },
    { error: "spotify_scroll_incomplete: loaded=7,expected=9", key: "spotifyRateLimit" },
    { error: "SPOTIFY_SCROLL_PAGE_NOT_READY", key: "spotifyRateLimit" },
    { error: "SPOTIFY_SCROLL_FAILED: spotify_auth backup", key: "spotifyRateLimit" },
    { error: "SPOTIFY_PLAYLIST_ACCESS: spotify_auth", key: "spotifyAccess" },
    { error: "Spotify_Auth required for 429", key: "spotifyAuth" },
    { error: "HTTP 429 Too Many Requests from Spotify", key: "spotifyRateLimit" },
    { error: "Status 429.", key: "spotifyRateLimit" },
    { error: "The backup failed (429)", key: "spotifyRateLimit" },
    { error: "Spotify rate limit reached", key: "spotifyRateLimit" },
    { error: "RATE_LIMIT", key: "spotifyRateLimit" },
    { error: "quota_exceeded for the database", key: "spotifyRateLimit" },
    { error: "Spotify dočasne obmedzil načítanie.", key: "spotifyRateLimit" },
    { error: "Odkaz nie je Spotify playlist.", key: "spotify" },
    { error: "Spotify could not write the backup archive.", key: "spotify" },
    { error: "Cannot open the backup: missing", key: "backup" },
    { error: "Cannot create restore staging folder: denied", key: "backup" },
    { error: "The archive names m.db twice", key: "backup" },
    {
      error:
        "A complete backup does not follow links, and the Engine Library folder or its Database2 folder is one: the backup would hold no library. Back up the drive or folder the link leads to, or make a database backup.",
      key: "backup",
    },
    { error: "The selected drive no longer contains an Engine DJ library.", key: "engine" },
    { error: "The selected Engine DJ library has no m.db.", key: "engine" },
    { error: "Cannot start the protected database transaction: locked", key: "engine" },
    {
      error:
        "A database of the library is held by another program. Close Engine DJ and safely eject the media before any future editing operation.",
      key: "engine",
    },
    { error: "The Engine DJ library could not be written in time. No changes were committed.", key: "engine" },
    {
      error:
        "The m.db file changed after the library was checked (the drive was re-mounted or the library folder " +
        "replaced). No changes were committed.",
      key: "engine",
    },
    {
      error:
        "The m.db file changed after the library was checked: The playlist tree or track-order chains contain " +
        "logical inconsistencies. Editing is disabled. A playlist is its own ancestor: its parent playlists form " +
        "a cycle. No changes were committed.",
      key: "engine",
    },
    { error: "Two databases disagree", key: "engine" },
    {
      error: "The database already reserves the root playlist name “Set 1”. Choose a different name.",
      key: "nameReserved",
    },
    { error: "Locked selection on line 4 is no longer available. Review the import again.", key: "generic" },
    {
      error: "Cannot read the TXT file: it is not a regular file (a named pipe, a device or a socket).",
      key: "generic",
    },
    { error: "The TXT file is larger than 1 MiB (1048576 bytes), the most a track list may hold.", key: "generic" },
    { error: "", key: "generic" },
    { error: new Error("boom"), key: "generic" },
    { error: { code: 5 }, key: "generic" },
    { error: null, key: "generic" },
  ];
  for (const { error, key, counts = "", name = "" } of cases) {
    it(`maps ${JSON.stringify(String(error))} to ${key}${counts}`, () => {
      expect(mapErrorMessage(error, "en")).toBe(english[key].replace("{name}", name) + counts);
    });
  }

  // What a message quotes of the user's may hold any rule's words: a
  // playlist, a track, a trigger or a folder named after Spotify or a
  // backup.
  it.each<[string, ErrorMessageKey]>([
    ["The database already reserves the root playlist name “Spotify Top 50”. Choose a different name.", "nameReserved"],
    ["The database already reserves the root playlist name “Top “Spotify” 50”. Choose a different name.", "nameReserved"],
    ["Cannot add “Spotify Backup (429 Remix)” to the playlist: UNIQUE constraint failed", "generic"],
    ["m.db holds a trigger “spotify_backup” that Engine DJ 3.0.2 does not define.", "engine"],
    ["Audio file is no longer available: /media/dj/SPOTIFY/Music/Backup 2024/Spotify Hits/a.mp3. No changes were committed.", "generic"],
    ["Cannot copy /media/dj/Spotify Stuff/My Files/a.mp3 into the backup: Permission denied", "backup"],
    ["Cannot read /media/dj/Spotify Rips/Engine Library/Database2/x.db: Input/output error", "generic"],
    ["Invalid path: /media/dj/Spotify backup", "generic"],
    ["not a regular file: /media/dj/Spotify backup.", "generic"],
    ["/home/dj/.local/share/spotify-backup is a symbolic link", "generic"],
    ["The playlist was committed, but it is not yet merged into m.db (the log could not be removed after the merge): it is kept in m.db-wal beside it.", "writeUnmerged"],
  ])("judges %j by the backend's own words: %s", (error, key) => {
    expect(mapErrorMessage(error, "en")).toBe(english[key]);
  });

  // The name to rename is the folder's when the folder's bytes are not text,
  // even when the file's own name is.
  it("names the folder or file whose name is not UTF-8, in every language", () => {
    const error =
      "Cannot use /media/usb/Sets \uFFFD\uFFFD/list.txt: its name is not valid UTF-8, so it could not be found again under the same name.";
    for (const { code } of supportedLanguages) {
      const message = mapErrorMessage(error, code);
      expect(message).toContain("Sets \uFFFD\uFFFD");
      expect(message).not.toContain("list.txt");
      expect(message).not.toContain("{name}");
    }
    // The pronoun stands for the name (der Name: ihn), not for a file (die Datei: sie).
    expect(mapErrorMessage(error, "de")).toMatch(/^Der Name „Sets \uFFFD\uFFFD“ .* kann Vaskel ihn nicht wiederfinden\./);
  });

  // After a write that was kept in the log, the writer's name check finds the
  // name taken; that is no Engine DJ failure to close Engine DJ for.
  it("tells that the name is taken on the drive rather than blaming Engine DJ", () => {
    const refusal = "The database already reserves the root playlist name “Wedding”. Choose a different name.";
    for (const { code } of supportedLanguages) {
      expect(mapErrorMessage(refusal, code)).toBe(errorMessages[code].nameReserved);
      expect(errorMessages[code].nameReserved).not.toBe(errorMessages[code].engine);
    }
  });

  it("gives the message of the chosen language", () => {
    for (const { code } of supportedLanguages) {
      expect(mapErrorMessage("SPOTIFY_SCROLL_PAGE_NOT_READY", code)).toBe(errorMessages[code].spotifyRateLimit);
      expect(mapErrorMessage("Cannot open the backup: x", code)).toBe(errorMessages[code].backup);
      // The writer's refusals of a library that changed or could not be
      // written in time.
      for (const refusal of [
        "The Engine DJ library could not be written in time. No changes were committed.",
        "The m.db file changed after the library was checked (the drive was re-mounted or the library folder replaced). No changes were committed.",
        "The m.db file changed after the library was checked: Playlists are nested more than 64 levels deep. No changes were committed.",
      ]) {
        expect(mapErrorMessage(refusal, code)).toBe(errorMessages[code].engine);
      }
    }
    expect(mapErrorMessage("No Engine DJ Database2 structure found.", "sk")).toBe(
      "Zatvor Engine DJ, skontroluj pripojenie zdroja a skús to znova.",
    );
  });

  it("lower-cases without the locale, so a Turkish locale misses no Spotify rule", () => {
    const localeAware = String.prototype.toLocaleLowerCase;
    vi.spyOn(String.prototype, "toLocaleLowerCase").mockImplementation(function (this: string) {
      return localeAware.call(this, "tr");
    });
    expect("SPOTIFY".toLocaleLowerCase()).toBe("spotıfy");
    expect(mapErrorMessage("SPOTIFY_SCROLL_TIMEOUT: loaded=1 expected=2", "en")).toBe(
      `${english.spotifyRateLimit} (1/2)`,
    );
    expect(mapErrorMessage("SPOTIFY_AUTH", "en")).toBe(english.spotifyAuth);
    expect(mapErrorMessage("Neplatný SPOTIFY odkaz", "en")).toBe(english.spotify);
  });

  it("takes 429 only as a number of its own, not from a longer number, a path or a line number", () => {
    const notRateLimits = [
      "Locked selection on line 1429 is no longer available. Review the import again.",
      "Locked selection on line 429 is no longer available. Review the import again.",
      "Cannot read the TXT file: /media/usb/429/list.txt",
      "Cannot read the TXT file: C:\\Music\\Set-429.txt",
      "Cannot read the TXT file: /home/dj/429.txt",
      "Cannot read the TXT file: /home/dj/sets_429",
      "Cannot open the backup: Vaskel_USB_database_2026-04-29_14-29-01.vaskel-backup",
      "Version 1.429 is not supported",
    ];
    for (const error of notRateLimits) expect(mapErrorMessage(error, "en"), error).not.toBe(english.spotifyRateLimit);
    expect(mapErrorMessage(notRateLimits[0], "en")).toBe(english.generic);
    expect(mapErrorMessage(notRateLimits[6], "en")).toBe(english.backup);
  });

  it("tells that a committed playlist failed its last check, not that a backup failed", () => {
    const withBackup = "The write completed, but final verification failed. Keep the backup at /media/usb/EngineDJ_Backups/x.";
    const withoutBackup =
      "The write completed, but final verification failed. No backup was created; do not use the edited database.";
    expect(mapErrorMessage(withBackup, "en")).toBe(english.writeUnverified);
    expect(mapErrorMessage(withoutBackup, "de")).toBe(errorMessages.de.writeUnverified);
    expect(english.writeUnverified).toMatch(/written/);
  });

  it("gives the writer's answers about the drive, the log and the library's own objects their messages", () => {
    const unmerged =
      "The playlist was committed, but it is not yet merged into m.db (database or disk is full): it is kept in " +
      "m.db-wal beside it. Do not delete m.db-wal and do not restore a backup over the library. Free space on " +
      "the drive, close other programs, then open the library in Engine DJ, which merges it.";
    const noRoom =
      "The drive holding m.db has 12 KB free, and writing this playlist to the library in WAL mode needs about " +
      "304 KB. Free space on the drive and try again. No changes were committed.";
    const moved =
      "The playlist was committed, but m.db was moved, replaced or deleted right after, so the written file " +
      "could not be checked again. Open the library again to see where it is now.";
    const engine = [
      "m.db changed in ways the write did not make (a trigger or a foreign-key action in the database changed " +
        "other rows or the rows written). No changes were committed.",
      "The m.db file changed after the library was checked: m.db holds a trigger “h” that Engine DJ 3.0.2 does " +
        "not define. Editing is disabled; the library remains available for read-only browsing. No changes were " +
        "committed.",
      "Cannot open m.db in read-only mode: Track is a view where an Engine DJ library has a table.",
      "The m.db file changed after the library was checked: Track is a view where an Engine DJ library has a " +
        "table. No changes were committed.",
      "Vaskel is writing a playlist into this library's m.db right now; open the library again once that write " +
        "has finished.",
      "The database m.db was left in the middle of a write (a crash, or a drive pulled out while it was written): " +
        "opening the library once in Engine DJ repairs it.",
      "m.db cannot be written: the drive holding the library is write-protected or mounted read-only. Editing is " +
        "disabled; the library remains available for read-only browsing.",
      "m.db is a symbolic link to “library.sqlite”: only an m.db that lies in the folder Database2 itself is " +
        "edited. Editing is disabled; the library remains available for read-only browsing.",
      "Another program opened the library while the playlist was being prepared: m.db-wal appeared beside its " +
        "database. Close Engine DJ, or the program that has the library open, and try again.",
    ];
    for (const { code } of supportedLanguages) {
      expect(mapErrorMessage(unmerged, code)).toBe(errorMessages[code].writeUnmerged);
      expect(mapErrorMessage(noRoom, code)).toBe(errorMessages[code].driveFull);
      expect(mapErrorMessage(moved, code)).toBe(errorMessages[code].writeUnverified);
      for (const error of engine) expect(mapErrorMessage(error, code), error).toBe(errorMessages[code].engine);
      expect(errorMessages[code].writeUnmerged).toContain("m.db-wal");
    }
  });

  it("reads a database that became active after the backup as Engine DJ being open", () => {
    expect(mapErrorMessage("The database became active after backup. Close Engine DJ and try again.", "en")).toBe(
      english.engine,
    );
  });

  it("has every message in all nine languages", () => {
    for (const { code } of supportedLanguages) {
      for (const text of Object.values(errorMessages[code])) expect(text).not.toBe("");
      expect(Object.keys(errorMessages[code])).toEqual(Object.keys(english));
    }
  });
});
