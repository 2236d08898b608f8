// Backend records for the page's unit tests, with plausible defaults that
// a test overrides where it matters.
import { type HeldTracks, kNoTracks, placeRange } from "../library/held-tracks";
import type {
  DetectedMedia,
  MediaInspection,
  PlaylistTrack,
  PlaylistTrackRange,
  PlaylistTree,
  PlaylistTreeNode,
} from "../platform/records";

export function detectedMedia(root: string, mainDatabasePresent = true): DetectedMedia {
  return {
    root,
    libraryPath: `${root}/Engine Library`,
    databasePath: `${root}/Engine Library/Database2/m.db`,
    mainDatabasePresent,
  };
}

export function inspection(root: string, fields: Partial<MediaInspection> = {}): MediaInspection {
  return {
    root,
    libraryPath: `${root}/Engine Library`,
    databaseDirectory: `${root}/Engine Library/Database2`,
    databasePath: `${root}/Engine Library/Database2/m.db`,
    mainDatabasePresent: true,
    editable: true,
    databaseSize: 155648,
    userVersion: 0,
    applicationId: 0,
    schemaVersion: "3.0.2",
    integrity: "ok",
    tableCount: 9,
    trackCount: 0,
    playlistCount: 0,
    playlistEntryCount: 0,
    playlistDiagnostics: null,
    databases: [],
    companionFiles: [],
    dormantCompanionFiles: [],
    warnings: [],
    ...fields,
  };
}

export function playlist(id: number, title: string, children: PlaylistTreeNode[] = [], entryCount = 0): PlaylistTreeNode {
  return { id, title, parentListId: 0, entryCount, children: children.map((child) => ({ ...child, parentListId: id })) };
}

export function playlistTree(roots: PlaylistTreeNode[], playlistCount?: number): PlaylistTree {
  const count = (nodes: PlaylistTreeNode[]): number => nodes.reduce((sum, node) => sum + 1 + count(node.children), 0);
  return { roots, playlistCount: playlistCount ?? count(roots) };
}

export function playlistTrack(entityId: number, fields: Partial<PlaylistTrack> = {}): PlaylistTrack {
  return {
    entityId,
    databaseUuid: "5c1b2a3e-7d4f-4e8a-9b6c-0d1e2f3a4b5c",
    originTrackId: entityId,
    artist: `Artist ${entityId}`,
    title: `Title ${entityId}`,
    album: `Album ${entityId}`,
    path: `../Music/${entityId}.mp3`,
    length: 180 + entityId,
    resolved: true,
    ...fields,
  };
}

// The answer of load_playlist_tracks to the range a call asks for, out of
// the whole list `tracks`.
export function trackRange(tracks: readonly PlaylistTrack[], args: { offset: number; limit: number }): PlaylistTrackRange {
  return { total: tracks.length, tracks: tracks.slice(args.offset, args.offset + args.limit) };
}

// A handler of load_playlist_tracks that answers ranges of each playlist's
// whole list, as the backend does.
export function trackRanges(tracksOf: (playlistId: number) => readonly PlaylistTrack[]) {
  return (args: { playlistId: number; offset: number; limit: number }) => trackRange(tracksOf(args.playlistId), args);
}

// The track panel's rows when the whole list `tracks` is held.
export function heldTracks(tracks: readonly PlaylistTrack[], playlistId = 1): HeldTracks {
  return placeRange(kNoTracks, playlistId, 0, { total: tracks.length, tracks: [...tracks] });
}
