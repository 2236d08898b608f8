// One typed function per backend command: the only place where the page
// spells a command's name and its argument keys. Each resolves with the
// command's answer and rejects with its error message (a plain string);
// dialogs answer null when cancelled.
import type { Language } from "../i18n/languages";
import { type AppEvent, invoke, listen } from "./bridge";
import type {
  BackupInspection,
  DetectedMedia,
  MediaInspection,
  PlaylistTrack,
  PlaylistTree,
  RestoreResult,
  SpotifyProgress,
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

export function loadPlaylistTracks(root: string, playlistId: number): Promise<PlaylistTrack[]> {
  return invoke("load_playlist_tracks", { root, playlistId });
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
