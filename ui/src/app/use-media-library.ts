// The detected drives and the open library: what the drive screen and the
// library screen show, and the handlers that fill it.
import { useCallback, useMemo, useState } from "react";

import type { Language } from "../i18n/languages";
import { filterPlaylistTree, flattenPlaylistTree } from "../library/playlist-tree";
import {
  detectEngineMedia,
  inspectEngineMedia,
  loadPlaylistBrowser,
  pickEngineMedia,
} from "../platform/commands";
import type { DetectedMedia, MediaInspection, PlaylistTree, PlaylistTreeNode } from "../platform/records";
import type { Busy } from "./use-busy";
import type { GlobalError } from "./use-global-error";
import { usePlaylistTracks } from "./use-playlist-tracks";

const kNoNodes: readonly PlaylistTreeNode[] = [];

export function useMediaLibrary(
  runBusy: Busy["runBusy"],
  notice: GlobalError,
  languageRef: { readonly current: Language },
) {
  const { showError, clearError } = notice;
  const [mediaCandidates, setMediaCandidates] = useState<DetectedMedia[]>([]);
  // False until the first detection has answered: until then the drive
  // screen cannot say that nothing was found.
  const [detected, setDetected] = useState(false);
  // Null while no library is open: the drive screen shows.
  const [inspection, setInspection] = useState<MediaInspection | null>(null);
  const [playlistBrowser, setPlaylistBrowser] = useState<PlaylistTree | null>(null);
  const [selectedPlaylist, setSelectedPlaylist] = useState<PlaylistTreeNode | null>(null);
  const { playlistTracks, openTracks, clearTracks, showRows } = usePlaylistTracks(showError);
  const [playlistSearch, setPlaylistSearch] = useState("");

  // Both are made again only for a new tree or a new search text: a
  // library can hold thousands of playlists.
  const roots = playlistBrowser?.roots ?? kNoNodes;
  const playlistList = useMemo(() => flattenPlaylistTree(roots), [roots]);
  const filteredTree = useMemo(() => filterPlaylistTree(roots, playlistSearch), [roots, playlistSearch]);

  const closeLibrary = useCallback(() => {
    setInspection(null);
    setPlaylistBrowser(null);
    setSelectedPlaylist(null);
    clearTracks();
  }, [clearTracks]);

  // Closes the open library and lists the drives anew; the previous cards
  // stay until the answer arrives.
  const detectMedia = useCallback(
    () =>
      runBusy("detecting", async () => {
        clearError();
        closeLibrary();
        try {
          setMediaCandidates(await detectEngineMedia());
        } catch (error) {
          setMediaCandidates([]);
          showError(error);
        } finally {
          setDetected(true);
        }
      }),
    [runBusy, showError, clearError, closeLibrary],
  );

  // Inspects the library under `root`, then loads its tree and the tracks
  // of the wanted playlist, else of the first one. A library already open
  // stays on screen until the new inspection arrives; any failure returns
  // to the drives.
  const openLibrary = useCallback(
    (root: string, wantedPlaylistId?: number) =>
      runBusy("inspecting", async () => {
        clearError();
        setPlaylistBrowser(null);
        setSelectedPlaylist(null);
        clearTracks();
        try {
          const inspected = await inspectEngineMedia(root);
          setInspection(inspected);
          if (!inspected.mainDatabasePresent) return;
          const tree = await loadPlaylistBrowser(root);
          setPlaylistBrowser(tree);
          const nodes = flattenPlaylistTree(tree.roots);
          const chosen = nodes.find((node) => node.id === wantedPlaylistId) ?? nodes[0];
          if (!chosen) return;
          // The playlist asked for (the one just written) must not open
          // hidden behind a search that does not find it: such a search
          // is given up, one that finds it stays.
          if (chosen.id === wantedPlaylistId) {
            setPlaylistSearch((search) =>
              flattenPlaylistTree(filterPlaylistTree(tree.roots, search)).some((node) => node.id === chosen.id)
                ? search
                : "",
            );
          }
          setSelectedPlaylist(chosen);
          await openTracks(root, chosen.id);
        } catch (error) {
          setInspection(null);
          showError(error);
        }
      }),
    [runBusy, showError, clearError, clearTracks, openTracks],
  );

  // No busy state while the native dialog is open; cancelling it only
  // clears the notice.
  const pickMediaManually = useCallback(async () => {
    clearError();
    let chosen: string | null;
    try {
      chosen = await pickEngineMedia(languageRef.current);
    } catch (error) {
      showError(error);
      return;
    }
    if (chosen) await openLibrary(chosen);
  }, [languageRef, openLibrary, showError, clearError]);

  // Back to the last detection's cards, without detecting again.
  const returnToDrives = useCallback(() => {
    closeLibrary();
    clearError();
  }, [closeLibrary, clearError]);

  // The heading shows the new playlist at once; the previous tracks stay
  // until the new ones' first rows arrive.
  const openPlaylist = useCallback(
    (root: string, node: PlaylistTreeNode) =>
      runBusy("loading-playlist", async () => {
        clearError();
        setSelectedPlaylist(node);
        try {
          await openTracks(root, node.id);
        } catch (error) {
          clearTracks();
          showError(error);
        }
      }),
    [runBusy, showError, clearError, clearTracks, openTracks],
  );

  return {
    mediaCandidates,
    detected,
    inspection,
    playlistBrowser,
    selectedPlaylist,
    playlistTracks,
    showTrackRows: showRows,
    playlistSearch,
    setPlaylistSearch,
    playlistList,
    filteredTree,
    detectMedia,
    openLibrary,
    pickMediaManually,
    returnToDrives,
    openPlaylist,
  };
}

export type MediaLibrary = ReturnType<typeof useMediaLibrary>;
