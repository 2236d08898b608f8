import { ListMusic, Music2 } from "lucide-react";
import { memo } from "react";

import { formatCount } from "../format/number-formats";
import type { PlaylistTrack, PlaylistTreeNode } from "../platform/records";
import { TrackRow } from "./track-row";

export type TrackPanelProps = {
  playlist: PlaylistTreeNode | null;
  tracks: readonly PlaylistTrack[];
};

// Memoised: typing in the playlist search must not touch a table of
// thousands of rows.
export const TrackPanel = memo(function TrackPanel({ playlist, tracks }: TrackPanelProps) {
  return (
    <section className="track-panel">
      <div className="track-panel-heading">
        <div className="playlist-large-icon">
          <ListMusic size={23} aria-hidden="true" />
        </div>
        <div>
          <span className="eyebrow">OBSAH PLAYLISTU</span>
          <h1 translate={playlist ? "no" : undefined}>{playlist ? playlist.title : "Vyber playlist"}</h1>
          <small>
            {formatCount(tracks.length)}
            {" aktívnych skladieb"}
          </small>
        </div>
      </div>
      {playlist && tracks.length > 0 ? (
        <div className="track-table">
          <div className="track-row track-header">
            <span>#</span>
            <span>Skladba</span>
            <span>Album</span>
            <span>Dĺžka</span>
          </div>
          {tracks.map((track, index) => (
            <TrackRow key={track.entityId} track={track} position={index + 1} />
          ))}
        </div>
      ) : (
        <div className="track-empty">
          <div className="track-empty-icon">
            <Music2 size={38} strokeWidth={1.4} aria-hidden="true" />
          </div>
          <strong>{playlist ? "Playlist je prázdny" : "Vyber playlist"}</strong>
          <span>{playlist ? "Neobsahuje žiadne skladby." : "Klikni na položku v strome vľavo."}</span>
        </div>
      )}
    </section>
  );
});
