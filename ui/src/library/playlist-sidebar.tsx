import { Search, X } from "lucide-react";
import { useId, useRef } from "react";

import "./playlist-sidebar.css";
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
  const input = useRef<HTMLInputElement>(null);
  return (
    <aside className="playlist-sidebar">
      <div className="panel-heading">
        <span className="eyebrow">PLAYLISTY</span>
        {/* The count keeps to the title's line, whichever line that is. */}
        <span className="panel-heading-title">
          <strong id={headingId}>Celá štruktúra</strong>
          <span className="count-pill">{playlistCount}</span>
        </span>
      </div>
      <label className="search-box">
        <Search size={16} aria-hidden="true" />
        <input
          ref={input}
          type="search"
          value={search}
          placeholder="Hľadať playlist…"
          // Its own name: the label around it holds the clear button too.
          aria-label="Hľadať playlist…"
          onChange={(event) => onSearchChange(event.target.value)}
        />
        {/* The browser's own clear button has no name to read out: this one has. */}
        {search !== "" && (
          <button
            type="button"
            className="search-clear"
            aria-label="Vymazať hľadanie"
            title="Vymazať hľadanie"
            onClick={() => {
              onSearchChange("");
              input.current?.focus();
            }}
          >
            <X size={14} aria-hidden="true" />
          </button>
        )}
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
