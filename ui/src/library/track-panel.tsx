import { ListMusic, Music2 } from "lucide-react";
import { memo } from "react";

import "./track-panel.css";
import { VirtualList } from "../components/virtual-list";
import { formatCount } from "../format/number-formats";
import type { PlaylistTrack, PlaylistTreeNode } from "../platform/records";
import { TrackRow } from "./track-row";

export type TrackPanelProps = {
  playlist: PlaylistTreeNode | null;
  tracks: readonly PlaylistTrack[];
};

// The height of a row before it is measured, as the stylesheet draws it.
const kTrackRowHeight = 57;
const trackKey = (track: PlaylistTrack) => track.entityId;
const trackRow = (track: PlaylistTrack, index: number) => <TrackRow track={track} position={index + 1} />;
// Read by sight only: each row's texts stand for themselves.
const kColumnTitles = (
  <div className="track-row track-header" aria-hidden="true">
    <span>#</span>
    <span>Skladba</span>
    <span>Album</span>
    <span>Dĺžka</span>
  </div>
);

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
        // A list of its own per playlist: another one starts at its top.
        <VirtualList
          key={playlist.id}
          items={tracks}
          keyOf={trackKey}
          renderRow={trackRow}
          estimatedRowHeight={kTrackRowHeight}
          className="track-table"
          label={playlist.title}
          header={kColumnTitles}
        />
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
