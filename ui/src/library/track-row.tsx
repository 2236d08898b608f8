import { memo } from "react";

import { formatDuration } from "../format/format-duration";
import type { PlaylistTrack } from "../platform/records";

export type TrackRowProps = { track: PlaylistTrack; position: number };

// Memoised: a playlist can hold thousands of tracks, and nothing else on
// the screen should make them draw again.
export const TrackRow = memo(function TrackRow({ track, position }: TrackRowProps) {
  return (
    <div className="track-row">
      <span className="track-number">{position}</span>
      <div className="track-main">
        <strong>{track.title ?? "Neznáma skladba"}</strong>
        <span>{track.artist ?? "Neznámy interpret"}</span>
      </div>
      <span className="track-album">{track.album ?? "—"}</span>
      <span className="track-length">{formatDuration(track.length)}</span>
    </div>
  );
});
