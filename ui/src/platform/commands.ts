// One typed function per backend command: the only place where the page
// spells a command's name and its argument keys. Each resolves with the
// command's answer and rejects with its error message (a plain string);
// dialogs answer null when cancelled.
import type { Language } from "../i18n/languages";
import { type AppEvent, type Channel, invoke, listen } from "./bridge";
import type {
  BackupArchiveResult,
  BackupInspection,
  BackupMode,
  CreatePlaylistResult,
  ImportPreview,
  ImportProgress,
  MatchPreferences,
  DetectedMedia,
  MediaInspection,
  PlaylistTrackRange,
  PlaylistTree,
  RestoreResult,
  SpotifyProgress,
  TrackListFile,
  TrackSelection,
  UpdateRelease,
} from "./records";

export function detectEngineMedia(): Promise<DetectedMedia[]> {
  return invoke("detect_engine_media");
}

export function pickEngineMedia(language: Language): Promise<string | null> {
  return invoke("pick_engine_media", { language });
}

export function inspectEngineMedia(root: string): Promise<MediaInspection> {
  return invoke("inspect_engine_media", { root });
}

export function loadPlaylistBrowser(root: string): Promise<PlaylistTree> {
  return invoke("load_playlist_browser", { root });
}

// The `limit` tracks from the `offset`-th on (from 0, in the playlist's order).
export function loadPlaylistTracks(
  root: string,
  playlistId: number,
  offset: number,
  limit: number,
): Promise<PlaylistTrackRange> {
  return invoke("load_playlist_tracks", { root, playlistId, offset, limit });
}

export function pickBackupArchive(language: Language): Promise<string | null> {
  return invoke("pick_backup_archive", { language });
}

export function inspectBackupArchive(path: string): Promise<BackupInspection> {
  return invoke("inspect_backup_archive", { path });
}

export function pickRestoreTarget(language: Language): Promise<string | null> {
  return invoke("pick_restore_target", { language });
}

export function restoreBackupArchive(archivePath: string, targetRoot: string): Promise<RestoreResult> {
  return invoke("restore_backup_archive", { archivePath, targetRoot });
}

export function pickTrackListFile(language: Language): Promise<TrackListFile | null> {
  return invoke("pick_track_list_file", { language });
}

export function loadSpotifyTrackList(url: string, language: Language): Promise<TrackListFile> {
  return invoke("load_spotify_track_list", { url, language });
}

export type PreviewArguments = {
  root: string;
  txtPath: string;
  preferences: MatchPreferences;
  lockedTracks: TrackSelection[];
};

export function previewPlaylistImport(
  args: PreviewArguments,
  onProgress: Channel<ImportProgress>,
): Promise<ImportPreview> {
  return invoke("preview_playlist_import", { ...args, onProgress });
}

export function saveNotFoundTrackList(
  playlistName: string,
  tracks: string[],
  language: Language,
): Promise<string | null> {
  return invoke("save_not_found_track_list", { playlistName, tracks, language });
}

export function pickBackupArchivePath(root: string, mode: BackupMode, language: Language): Promise<string | null> {
  return invoke("pick_backup_archive_path", { root, mode, language });
}

export function createBackupArchive(root: string, destination: string, mode: BackupMode): Promise<BackupArchiveResult> {
  return invoke("create_backup_archive", { root, destination, mode });
}

export type CreatePlaylistArguments = {
  root: string;
  playlistName: string;
  txtPath: string;
  selectedTracks: TrackSelection[];
  preferences: MatchPreferences;
  lockedTracks: TrackSelection[];
};

// The page makes its own archive before the write, so the writer is
// always told to make no backup.
export function createPlaylistFromTxt(args: CreatePlaylistArguments): Promise<CreatePlaylistResult> {
  const { root, playlistName, txtPath, selectedTracks, preferences, lockedTracks } = args;
  return invoke("create_playlist_from_txt", {
    root,
    playlistName,
    txtPath,
    backupDestination: null,
    selectedTracks,
    preferences,
    lockedTracks,
  });
}

export function checkForUpdates(): Promise<UpdateRelease> {
  return invoke("check_for_updates");
}

export function openUpdateDownload(): Promise<null> {
  return invoke("open_update_download");
}

export function openExternalPage(page: "author" | "product"): Promise<null> {
  return invoke("open_external_page", { page });
}

// A language code read from the installer's file, or null; never fails.
export function getInstallationLanguage(): Promise<string | null> {
  return invoke("get_installation_language");
}

const kSpotifyProgressEvent = "vaskel://spotify-progress";

export function listenToSpotifyProgress(
  handler: (event: AppEvent<SpotifyProgress>) => void,
): Promise<() => void> {
  return listen(kSpotifyProgressEvent, handler);
}
