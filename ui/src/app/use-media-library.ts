// The detected drives and the open library: what the drive screen and the
// library screen show, and the handlers that fill it.
import { useCallback, useState } from "react";

import { detectEngineMedia } from "../platform/commands";
import type {
  DetectedMedia,
  MediaInspection,
  PlaylistTrack,
  PlaylistTree,
  PlaylistTreeNode,
} from "../platform/records";
import type { Busy } from "./use-busy";
import type { GlobalError } from "./use-global-error";

export function useMediaLibrary(runBusy: Busy["runBusy"], notice: GlobalError) {
  const { showError, clearError } = notice;
  const [mediaCandidates, setMediaCandidates] = useState<DetectedMedia[]>([]);
  // Null while no library is open: the drive screen shows.
  const [inspection, setInspection] = useState<MediaInspection | null>(null);
  const [playlistBrowser, setPlaylistBrowser] = useState<PlaylistTree | null>(null);
  const [selectedPlaylist, setSelectedPlaylist] = useState<PlaylistTreeNode | null>(null);
  const [playlistTracks, setPlaylistTracks] = useState<PlaylistTrack[]>([]);
  const [playlistSearch, setPlaylistSearch] = useState("");

  // Closes the open library and lists the drives anew; the previous cards
  // stay until the answer arrives.
  const detectMedia = useCallback(
    () =>
      runBusy("detecting", async () => {
        clearError();
        setInspection(null);
        setPlaylistBrowser(null);
        setSelectedPlaylist(null);
        setPlaylistTracks([]);
        try {
          setMediaCandidates(await detectEngineMedia());
        } catch (error) {
          setMediaCandidates([]);
          showError(error);
        }
      }),
    [runBusy, showError, clearError],
  );

  return {
    mediaCandidates,
    inspection,
    playlistBrowser,
    selectedPlaylist,
    playlistTracks,
    playlistSearch,
    setPlaylistSearch,
    detectMedia,
  };
}
