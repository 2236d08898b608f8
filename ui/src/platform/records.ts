// The backend's records as the page receives them, field for field in the
// order the backend writes them. Integers arrive as JSON numbers: ids and
// counts stay exact up to 2^53.

export type DetectedMedia = {
  root: string;
  libraryPath: string;
  databasePath: string;
  mainDatabasePresent: boolean;
};

export type DatabaseInfo = {
  name: string;
  path: string;
  role: string;
  size: number;
  integrity: string;
  userVersion: number | null;
  applicationId: number | null;
  schemaVersion: string | null;
  trackCount: number | null;
  playlistCount: number | null;
  playlistEntryCount: number | null;
  historyCount: number | null;
};

export type PlaylistSummary = {
  id: number;
  title: string;
  parentListId: number;
  entryCount: number;
  childCount: number;
  lastEditTime: string | null;
  isPersisted: boolean;
  isExplicitlyExported: boolean;
};

export type PlaylistDiagnostics = {
  rootPlaylistCount: number;
  emptyPlaylistCount: number;
  linkedTrackEntryCount: number;
  unresolvedTrackEntryCount: number;
  orphanParentCount: number;
  orphanNextPlaylistCount: number;
  orphanPlaylistEntryCount: number;
  orphanNextEntryCount: number;
  playlistChainIssueCount: number;
  entryChainIssueCount: number;
  recentPlaylists: PlaylistSummary[];
};

export type MediaInspection = {
  root: string;
  libraryPath: string;
  databaseDirectory: string;
  databasePath: string;
  mainDatabasePresent: boolean;
  editable: boolean;
  databaseSize: number;
  userVersion: number | null;
  applicationId: number | null;
  schemaVersion: string | null;
  integrity: string;
  tableCount: number;
  trackCount: number | null;
  playlistCount: number | null;
  playlistEntryCount: number | null;
  playlistDiagnostics: PlaylistDiagnostics | null;
  databases: DatabaseInfo[];
  companionFiles: string[];
  dormantCompanionFiles: string[];
  warnings: string[]; // English sentences, shown as they are
};

export type PlaylistTreeNode = {
  id: number;
  title: string;
  parentListId: number; // 0 for a top-level playlist
  entryCount: number; // entries whose track is available
  children: PlaylistTreeNode[];
};

export type PlaylistTree = {
  roots: PlaylistTreeNode[];
  playlistCount: number; // playlists marked persisted, not the nodes of the tree
};

export type PlaylistTrack = {
  entityId: number;
  databaseUuid: string;
  originTrackId: number;
  artist: string | null;
  title: string | null;
  album: string | null;
  path: string | null;
  length: number | null; // whole seconds
  resolved: boolean;
};

export type BackupMode = "database" | "complete";

export type BackupInspection = {
  path: string;
  mode: BackupMode;
  createdAt: string; // RFC 3339 with the local offset
  source: string;
  sourceName: string;
  fileCount: number;
  totalBytes: number;
  databaseIntegrity: string;
};

export type RestoreResult = {
  target: string;
  mode: BackupMode;
  restoredFileCount: number;
  restoredBytes: number;
  databaseIntegrity: string;
};

export type UpdateRelease = {
  version: string;
  notes: string;
  downloadUrl: string;
  available: boolean;
};

// The payload of the Spotify capture's progress event.
export type SpotifyProgress = { loaded: number; expected: number; playlistName: string };
