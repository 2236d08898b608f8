// The playlist tree as the screens use it: flattened for picking a
// playlist by id, and filtered by the sidebar's search text.
import type { PlaylistTreeNode } from "../platform/records";

// Depth first, each node before its children, in the library's order.
export function flattenPlaylistTree(nodes: readonly PlaylistTreeNode[]): PlaylistTreeNode[] {
  const list: PlaylistTreeNode[] = [];
  const visit = (level: readonly PlaylistTreeNode[]) => {
    for (const node of level) {
      list.push(node);
      visit(node.children);
    }
  };
  visit(nodes);
  return list;
}

// The nodes whose title holds the search text, with every ancestor of
// such a node; a kept node keeps only the children that match or lead to
// a match. Letter case does not count, accents do. A node that keeps all
// its children is returned itself rather than copied, so that the items
// drawn for it can tell that nothing changed.
export function filterPlaylistTree(nodes: readonly PlaylistTreeNode[], search: string): readonly PlaylistTreeNode[] {
  const needle = search.trim().toLocaleLowerCase();
  if (!needle) return nodes;
  const keep = (level: readonly PlaylistTreeNode[]): PlaylistTreeNode[] => {
    const kept: PlaylistTreeNode[] = [];
    for (const node of level) {
      const children = keep(node.children);
      const unchanged = children.length === node.children.length && children.every((child, i) => child === node.children[i]);
      if (children.length > 0 || node.title.toLocaleLowerCase().includes(needle)) {
        kept.push(unchanged ? node : { ...node, children });
      }
    }
    return kept;
  };
  return keep(nodes);
}

// One item of the drawn tree: a node whose ancestors are all open.
export type TreeRow = {
  node: PlaylistTreeNode;
  depth: number; // 0 for a top-level node
  hasChildren: boolean;
  open: boolean;
  parent: number; // the index of its parent's row, -1 for a top-level node
  position: number; // from 1, among its siblings
  siblings: number; // how many it has, itself included
};

// The items the tree shows, from the top: each node, then, when it is
// open, its children's items.
export function visibleTreeRows(nodes: readonly PlaylistTreeNode[], isOpen: (node: PlaylistTreeNode) => boolean): TreeRow[] {
  const rows: TreeRow[] = [];
  const visit = (level: readonly PlaylistTreeNode[], depth: number, parent: number) => {
    level.forEach((node, index) => {
      const hasChildren = node.children.length > 0;
      const open = hasChildren && isOpen(node);
      const at = rows.length;
      rows.push({ node, depth, hasChildren, open, parent, position: index + 1, siblings: level.length });
      if (open) visit(node.children, depth + 1, at);
    });
  };
  visit(nodes, 0, -1);
  return rows;
}
