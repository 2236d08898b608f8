import { memo } from "react";

import { formatDuration } from "../format/format-duration";
import type { PlaylistTrack } from "../platform/records";

// The track's own texts stay as they are; the stand-ins for missing ones
// are the page's and are translated.
const kept = (text: string | null) => (text === null ? undefined : "no");

export type TrackRowProps = { track: PlaylistTrack; position: number };

// Memoised: a playlist can hold thousands of tracks, and nothing else on
// the screen should make them draw again.
export const TrackRow = memo(function TrackRow({ track, position }: TrackRowProps) {
  return (
    <div className="track-row">
      <span className="track-number">{position}</span>
      <div className="track-main">
        <strong translate={kept(track.title)}>{track.title ?? "Neznáma skladba"}</strong>
        <span translate={kept(track.artist)}>{track.artist ?? "Neznámy interpret"}</span>
      </div>
      <span className="track-album" translate={kept(track.album)}>
        {track.album ?? "—"}
      </span>
      <span className="track-length">{formatDuration(track.length)}</span>
    </div>
  );
});

// A track not fetched yet: its number, and the row's height.
export const TrackPlaceholder = memo(function TrackPlaceholder({ position }: { position: number }) {
  return (
    <div className="track-row track-placeholder">
      <span className="track-number">{position}</span>
    </div>
  );
});
