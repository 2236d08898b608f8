// The open library: its drive, counts and health, why it may not be
// edited, and, with its main database, the playlist tree beside the
// tracks of the selected playlist. Nothing here changes the library; the
// one way to a change is the import that "Pridať playlist" starts.
import { useCallback } from "react";

import "./library-screen.css";
import type { MediaInspection, PlaylistTree, PlaylistTreeNode } from "../platform/records";
import { DatabaseMissing } from "./database-missing";
import type { HeldTracks } from "./held-tracks";
import { LibraryToolbar } from "./library-toolbar";
import { LibraryWarning } from "./library-warning";
import { PlaylistSidebar } from "./playlist-sidebar";
import { TrackPanel } from "./track-panel";
import { WaitingPlaylistNotice } from "./waiting-playlist-notice";

export type LibraryScreenProps = {
  inspection: MediaInspection;
  playlistBrowser: PlaylistTree | null;
  filteredTree: readonly PlaylistTreeNode[];
  selectedPlaylist: PlaylistTreeNode | null;
  playlistTracks: HeldTracks;
  // The track panel draws rows [first, last) of the selected playlist.
  onShowTrackRows: (first: number, last: number) => void;
  playlistSearch: string;
  onSearchChange: (text: string) => void;
  busy: boolean;
  onBack: () => void;
  onOpenPlaylist: (root: string, node: PlaylistTreeNode) => void;
  onImport: () => void;
  // The name of a playlist written to this library but kept in its log.
  waitingPlaylist: string | null;
};

export function LibraryScreen(props: LibraryScreenProps) {
  const { inspection, playlistBrowser, selectedPlaylist, onOpenPlaylist } = props;
  const { root } = inspection;
  const selectPlaylist = useCallback((node: PlaylistTreeNode) => onOpenPlaylist(root, node), [onOpenPlaylist, root]);
  return (
    <section className="library-screen">
      <LibraryToolbar
        inspection={inspection}
        playlistBrowser={playlistBrowser}
        busy={props.busy}
        onBack={props.onBack}
        onImport={props.onImport}
      />
      {props.waitingPlaylist !== null && <WaitingPlaylistNotice name={props.waitingPlaylist} />}
      {inspection.warnings.length > 0 && <LibraryWarning warnings={inspection.warnings} />}
      {inspection.mainDatabasePresent ? (
        playlistBrowser && (
          <div className="browser-layout">
            <PlaylistSidebar
              playlistCount={playlistBrowser.playlistCount}
              tree={props.filteredTree}
              search={props.playlistSearch}
              onSearchChange={props.onSearchChange}
              selectedId={selectedPlaylist?.id ?? null}
              onSelect={selectPlaylist}
            />
            <TrackPanel playlist={selectedPlaylist} tracks={props.playlistTracks} onShowRows={props.onShowTrackRows} />
          </div>
        )
      ) : (
        <DatabaseMissing />
      )}
    </section>
  );
}
