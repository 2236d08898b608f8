// The tracks of the selected playlist, fetched a range at a time around the
// track panel's view, so that a playlist of any length shows as soon as its
// first screen arrives. One request is in flight per playlist at most; the
// latest view is the one fetched next; an answer for a playlist no longer
// selected is dropped.
import { useCallback, useRef, useState } from "react";

import { type HeldTracks, kNoTracks, missingRange, placeRange } from "../library/held-tracks";
import { loadPlaylistTracks } from "../platform/commands";

// The first request: a tall window's screen of rows and the list's margin
// beyond it.
export const kFirstRows = 60;
// How far past the drawn rows a request reaches, so that the next rows of a
// scroll are held before they are drawn.
const kAheadRows = 60;

type Selected = {
  root: string;
  playlistId: number;
  fetching: boolean;
  drawn: { first: number; last: number } | null; // the panel's latest rows
};

export function usePlaylistTracks(showError: (error: unknown) => void) {
  const [held, setHeld] = useState<HeldTracks>(kNoTracks);
  // The same, at once, for the requests that follow each other.
  const latest = useRef(held);
  const selected = useRef<Selected | null>(null);

  const hold = (next: HeldTracks) => {
    latest.current = next;
    setHeld(next);
  };

  // What the latest rows drawn of `playlist` lack, one range after another,
  // until they lack nothing or another playlist is selected.
  const fetchDrawn = useCallback(
    async (playlist: Selected) => {
      playlist.fetching = true;
      try {
        while (selected.current === playlist && playlist.drawn) {
          const { first, last } = playlist.drawn;
          const range = missingRange(latest.current, first - kAheadRows, last + kAheadRows);
          if (!range) return;
          const answer = await loadPlaylistTracks(playlist.root, playlist.playlistId, range.offset, range.limit);
          if (selected.current !== playlist) return;
          hold(placeRange(latest.current, playlist.playlistId, range.offset, answer));
          if (answer.tracks.length === 0) return;
        }
      } catch (error) {
        if (selected.current === playlist) showError(error);
      } finally {
        playlist.fetching = false;
      }
    },
    [showError],
  );

  // Selects playlist `playlistId` of `root` and resolves once its first rows
  // are held; rejects with the command's message while it is still the
  // selected one. The rows held before stay until then.
  const openTracks = useCallback(
    async (root: string, playlistId: number) => {
      const playlist: Selected = { root, playlistId, fetching: true, drawn: null };
      selected.current = playlist;
      try {
        const answer = await loadPlaylistTracks(root, playlistId, 0, kFirstRows);
        if (selected.current !== playlist) return;
        hold(placeRange(kNoTracks, playlistId, 0, answer));
      } catch (error) {
        if (selected.current === playlist) throw error;
        return;
      } finally {
        playlist.fetching = false;
      }
      void fetchDrawn(playlist);
    },
    [fetchDrawn],
  );

  const clearTracks = useCallback(() => {
    selected.current = null;
    hold(kNoTracks);
  }, []);

  // The panel draws rows [first, last) of the selected playlist.
  const showRows = useCallback(
    (first: number, last: number) => {
      const playlist = selected.current;
      if (!playlist) return;
      playlist.drawn = { first, last };
      if (!playlist.fetching) void fetchDrawn(playlist);
    },
    [fetchDrawn],
  );

  return { playlistTracks: held, openTracks, clearTracks, showRows };
}
