import { ListMusic, Music2 } from "lucide-react";
import { memo } from "react";

import "./track-panel.css";
import { VirtualList } from "../components/virtual-list";
import { formatCount } from "../format/number-formats";
import type { PlaylistTrack, PlaylistTreeNode } from "../platform/records";
import type { HeldTracks } from "./held-tracks";
import { TrackPlaceholder, TrackRow } from "./track-row";

export type TrackPanelProps = {
  playlist: PlaylistTreeNode | null;
  tracks: HeldTracks;
  // Rows [first, last) are drawn: the panel holds what it has fetched.
  onShowRows: (first: number, last: number) => void;
};

// The height of a row before it is measured, as the stylesheet draws it.
const kTrackRowHeight = 57;
// A place not fetched yet draws a row of the same height, its track's
// number alone.
const trackKey = (track: PlaylistTrack | undefined, index: number) => track?.entityId ?? `place ${index}`;
const trackRow = (track: PlaylistTrack | undefined, index: number) =>
  track ? <TrackRow track={track} position={index + 1} /> : <TrackPlaceholder position={index + 1} />;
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
export const TrackPanel = memo(function TrackPanel({ playlist, tracks, onShowRows }: TrackPanelProps) {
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
            {formatCount(tracks.total)}
            {" aktívnych skladieb"}
          </small>
        </div>
      </div>
      {playlist && tracks.total > 0 ? (
        // A list of its own per playlist: another one starts at its top.
        <VirtualList
          key={playlist.id}
          items={tracks.rows}
          measuresOf={tracks.total}
          onRowsDrawn={onShowRows}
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
