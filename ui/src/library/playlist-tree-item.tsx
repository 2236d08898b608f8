import { memo } from "react";

import type { PlaylistTreeNode } from "../platform/records";
import type { TreeRow } from "./playlist-tree";
import { TreeIcon } from "./tree-icons";

export type PlaylistTreeItemProps = {
  row: TreeRow;
  selected: boolean;
  onToggle: (node: PlaylistTreeNode) => void;
  onSelect: (node: PlaylistTreeNode) => void;
};

// One row of the tree, indented by its depth with a guide line for each
// level. Memoised: scrolling or a keystroke in the search box should draw
// again only the rows that changed.
export const PlaylistTreeItem = memo(function PlaylistTreeItem({ row, selected, onToggle, onSelect }: PlaylistTreeItemProps) {
  const { node, depth, hasChildren, open } = row;
  return (
    <div className="tree-branch" style={{ "--tree-depth": depth } as React.CSSProperties}>
      <div className={selected ? "tree-item selected" : "tree-item"}>
        <button
          type="button"
          className="tree-toggle"
          disabled={!hasChildren}
          aria-label={open ? "Zbaliť" : "Rozbaliť"}
          onClick={() => onToggle(node)}
        >
          {hasChildren ? <TreeIcon name={open ? "chevron-down" : "chevron-right"} size={15} /> : <span />}
        </button>
        <button type="button" className="tree-select" onClick={() => onSelect(node)}>
          <TreeIcon name={hasChildren ? "folder" : "list-music"} size={16} />
          <span title={node.title} translate="no">
            {node.title}
          </span>
          <small>{node.entryCount}</small>
        </button>
      </div>
    </div>
  );
});
