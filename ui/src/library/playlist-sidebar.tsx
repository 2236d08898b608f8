import { Search } from "lucide-react";
import { useId } from "react";

import type { PlaylistTreeNode } from "../platform/records";
import { PlaylistTreeView } from "./playlist-tree-view";
import { TreeIconSymbols } from "./tree-icons";

export type PlaylistSidebarProps = {
  playlistCount: number;
  tree: readonly PlaylistTreeNode[]; // already filtered by `search`
  search: string;
  onSearchChange: (text: string) => void;
  selectedId: number | null;
  onSelect: (node: PlaylistTreeNode) => void;
};

// The search box and the tree stay usable while an operation runs.
export function PlaylistSidebar({ playlistCount, tree, search, onSearchChange, selectedId, onSelect }: PlaylistSidebarProps) {
  const searching = search.trim() !== "";
  const headingId = useId();
  return (
    <aside className="playlist-sidebar">
      <div className="panel-heading">
        <span className="eyebrow">PLAYLISTY</span>
        <strong id={headingId}>Celá štruktúra</strong>
        <span className="count-pill">{playlistCount}</span>
      </div>
      <label className="search-box">
        <Search size={16} aria-hidden="true" />
        <input
          type="search"
          value={search}
          placeholder="Hľadať playlist…"
          onChange={(event) => onSearchChange(event.target.value)}
        />
      </label>
      <TreeIconSymbols />
      <PlaylistTreeView
        tree={tree}
        forceOpen={searching}
        search={search.trim()}
        selectedId={selectedId}
        onSelect={onSelect}
        labelledBy={headingId}
      />
    </aside>
  );
}
