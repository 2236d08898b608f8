import { ChevronDown, ChevronRight, Folder, ListMusic } from "lucide-react";
import { memo, useState } from "react";

import type { PlaylistTreeNode } from "../platform/records";

export type PlaylistTreeItemProps = {
  node: PlaylistTreeNode;
  selectedId: number | null;
  // True while a search runs: every item is open, whatever its own state.
  forceOpen: boolean;
  onSelect: (node: PlaylistTreeNode) => void;
};

// Memoised: a library can hold thousands of playlists, and a keystroke in
// the search box should draw again only the items whose part of the tree
// changed.
export const PlaylistTreeItem = memo(function PlaylistTreeItem({
  node,
  selectedId,
  forceOpen,
  onSelect,
}: PlaylistTreeItemProps) {
  const [expanded, setExpanded] = useState(false);
  const hasChildren = node.children.length > 0;
  const open = forceOpen || expanded;
  return (
    <div className="tree-branch">
      <div className={node.id === selectedId ? "tree-item selected" : "tree-item"}>
        <button
          type="button"
          className="tree-toggle"
          disabled={!hasChildren}
          aria-label={open ? "Zbaliť" : "Rozbaliť"}
          onClick={() => setExpanded((value) => !value)}
        >
          {hasChildren ? open ? <ChevronDown size={15} aria-hidden="true" /> : <ChevronRight size={15} aria-hidden="true" /> : <span />}
        </button>
        <button type="button" className="tree-select" onClick={() => onSelect(node)}>
          {hasChildren ? <Folder size={16} aria-hidden="true" /> : <ListMusic size={16} aria-hidden="true" />}
          <span title={node.title}>{node.title}</span>
          <small>{node.entryCount}</small>
        </button>
      </div>
      {hasChildren && open && (
        <div className="tree-children">
          {node.children.map((child) => (
            <PlaylistTreeItem key={child.id} node={child} selectedId={selectedId} forceOpen={forceOpen} onSelect={onSelect} />
          ))}
        </div>
      )}
    </div>
  );
});
