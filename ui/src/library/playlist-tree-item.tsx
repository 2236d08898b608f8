import { memo } from "react";

import type { PlaylistTreeNode } from "../platform/records";
import type { TreeRow } from "./playlist-tree";
import { TreeIcon } from "./tree-icons";

export type PlaylistTreeItemProps = {
  row: TreeRow;
  top: number; // where the row sits in the tree's full height, in px
  selected: boolean;
  // The tree's one Tab stop: the item that the keys move from.
  tabStop: boolean;
  onToggle: (node: PlaylistTreeNode) => void;
  onSelect: (node: PlaylistTreeNode) => void;
  onFocus: (node: PlaylistTreeNode) => void;
};

export const treeItemId = (id: number) => `tree-item-${id}`;

// One row of the tree, indented by its depth with a guide line for each
// level. The row itself takes the focus; its two buttons are for the
// pointer, the keys reach them through the tree. The branch that places the
// row is only layout: WebKit takes a tree with anything but items (or
// groups) among its children for a plain group, and its items then for
// plain text. Memoised: scrolling or a keystroke in the search box should
// draw again only the rows that changed.
export const PlaylistTreeItem = memo(function PlaylistTreeItem(props: PlaylistTreeItemProps) {
  const { row, top, selected, tabStop, onToggle, onSelect, onFocus } = props;
  const { node, depth, hasChildren, open } = row;
  const titleId = `${treeItemId(node.id)}-title`;
  return (
    <div className="tree-branch" role="presentation" style={{ "--tree-depth": depth, top } as React.CSSProperties}>
      <div
        id={treeItemId(node.id)}
        className={selected ? "tree-item selected" : "tree-item"}
        role="treeitem"
        tabIndex={tabStop ? 0 : -1}
        aria-level={depth + 1}
        aria-posinset={row.position}
        aria-setsize={row.siblings}
        aria-expanded={hasChildren ? open : undefined}
        aria-selected={selected}
        aria-labelledby={titleId}
        onFocus={() => onFocus(node)}
      >
        <button
          type="button"
          className="tree-toggle"
          tabIndex={-1}
          disabled={!hasChildren}
          aria-label={open ? "Zbaliť" : "Rozbaliť"}
          onClick={() => onToggle(node)}
        >
          {hasChildren ? <TreeIcon name={open ? "chevron-down" : "chevron-right"} size={15} /> : <span />}
        </button>
        <button type="button" className="tree-select" tabIndex={-1} onClick={() => onSelect(node)}>
          <TreeIcon name={hasChildren ? "folder" : "list-music"} size={16} />
          <span id={titleId} title={node.title} translate="no">
            {node.title}
          </span>
          <small>{node.entryCount}</small>
        </button>
      </div>
    </div>
  );
});
