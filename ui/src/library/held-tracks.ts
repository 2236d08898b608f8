// The rows of one playlist that the page holds: how many the playlist lists
// and the ranges fetched so far, each at its place. A long playlist is
// fetched near its view only, so most places stay empty.
import type { PlaylistTrack, PlaylistTrackRange } from "../platform/records";

export type HeldTracks = {
  playlistId: number;
  total: number;
  // One place per listed track; undefined where none was fetched yet.
  rows: readonly (PlaylistTrack | undefined)[];
};

export const kNoTracks: HeldTracks = { playlistId: 0, total: 0, rows: [] };

// `held` with the answer to a request from `offset` placed in it. An answer
// of another playlist, or whose total differs from the one held (another
// program changed the playlist), starts over from that answer alone.
export function placeRange(held: HeldTracks, playlistId: number, offset: number, answer: PlaylistTrackRange): HeldTracks {
  const same = held.playlistId === playlistId && held.total === answer.total;
  const rows = same ? held.rows.slice() : new Array<PlaylistTrack | undefined>(answer.total);
  answer.tracks.forEach((track, index) => {
    if (offset + index < rows.length) rows[offset + index] = track;
  });
  return { playlistId, total: answer.total, rows };
}

// The places in [first, last) that are not held yet, as one range from the
// first missing place to the last; null when all are held.
export function missingRange(held: HeldTracks, first: number, last: number): { offset: number; limit: number } | null {
  const end = Math.min(last, held.total);
  let start = Math.max(0, first);
  while (start < end && held.rows[start] !== undefined) start += 1;
  let stop = end;
  while (stop > start && held.rows[stop - 1] !== undefined) stop -= 1;
  return start < stop ? { offset: start, limit: stop - start } : null;
}
