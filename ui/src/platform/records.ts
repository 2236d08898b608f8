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

// One range of a playlist's tracks, and how many the playlist lists in all.
export type PlaylistTrackRange = {
  total: number;
  tracks: PlaylistTrack[];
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

// A track list ready for the import preview.
export type TrackListFile = {
  path: string;
  fileName: string;
  lineCount: number; // non-empty lines
  sourceKind: "txt" | "spotify";
  playlistName: string | null;
};

export type MatchPreferences = { preferStems: boolean; preferMostCuePoints: boolean };

// One picked or locked candidate of one requested line.
export type TrackSelection = { lineNumber: number; databaseUuid: string; originTrackId: number };

export type CandidateTrack = {
  databaseUuid: string;
  originTrackId: number;
  artist: string;
  title: string;
  album: string;
  path: string; // may be empty
  artistSimilarity: number; // 0 to 1
  titleSimilarity: number; // 0 to 1
  cuePointCount: number;
  lastPlayed: number | null; // seconds since 1970-01-01 UTC
  stems: boolean;
  soundSwitch: boolean;
  soundSwitchAvailable: boolean;
  selectionScore: number;
};

export type LineStatus = "matched" | "ambiguous" | "notFound" | "invalid" | "duplicate";

export type PreviewLine = {
  lineNumber: number; // physical, from 1
  requested: string;
  requestedArtist: string | null;
  requestedTitle: string;
  status: LineStatus;
  ambiguityKind: "multipleExact" | "similar" | null;
  reason: string; // shown verbatim; the Slovak ones are keys of the tables
  matchedTrack: CandidateTrack | null;
  candidateTracks: CandidateTrack[]; // in preference order
};

export type ImportSummary = {
  totalRecords: number;
  eligibleTracks: number;
  excludedStreaming: number;
  excludedUnavailable: number;
};

export type ImportPreview = {
  fileName: string;
  requestedCount: number;
  matchedCount: number;
  notMatchedCount: number;
  duplicateCount: number;
  results: PreviewLine[]; // in line order
  scanSummary: ImportSummary;
};

// One message of the preview's progress channel; total is 0 while unknown.
export type ImportProgress = { stage: string; completed: number; total: number };

export type BackupArchiveResult = {
  destination: string;
  mode: BackupMode;
  fileCount: number;
  totalBytes: number;
  databaseIntegrity: string;
  createdAt: string;
};

// The writer's report. Its counts are the lengths of its lists.
export type CreatePlaylistResult = {
  playlistId: number;
  playlistName: string;
  requestedCount: number;
  addedCount: number;
  notAddedCount: number;
  duplicateCount: number;
  added: PreviewLine[]; // in playlist order
  notAdded: PreviewLine[];
  duplicates: PreviewLine[];
  // The page shows the archive it wrote before the write here; the writer
  // itself is never asked for a backup.
  backup: { destination: string } | null;
  integrity: string;
};
