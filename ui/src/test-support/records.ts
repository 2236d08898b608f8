// Backend records for the page's unit tests, with plausible defaults that
// a test overrides where it matters.
import type {
  DetectedMedia,
  MediaInspection,
  PlaylistTrack,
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
