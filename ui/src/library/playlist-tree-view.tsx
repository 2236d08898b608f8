// The tree of the sidebar. A search can show every one of thousands of
// playlists at once, so the tree draws only the rows in and near its view
// and a spacer of the full height around them.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";

import type { PlaylistTreeNode } from "../platform/records";
import { visibleTreeRows } from "./playlist-tree";
import { PlaylistTreeItem } from "./playlist-tree-item";

// The height of a row, as the stylesheet draws it.
const kRowHeight = 34;
// Rows drawn beyond each edge of the view, so that scrolling shows no gap.
const kOverscan = 12;

export type PlaylistTreeViewProps = {
  tree: readonly PlaylistTreeNode[]; // already filtered
  // True while a search runs: every item is open, whatever its own state.
  forceOpen: boolean;
  selectedId: number | null;
  onSelect: (node: PlaylistTreeNode) => void;
};

type View = { top: number; height: number };

export function PlaylistTreeView({ tree, forceOpen, selectedId, onSelect }: PlaylistTreeViewProps) {
  // The folders opened by hand. An item that leaves the tree (hidden by
  // the search or by closing a folder above it) forgets it; a tree loaded
  // anew draws a new view, closed.
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(() => new Set());
  const rows = useMemo(
    () => visibleTreeRows(tree, (node) => forceOpen || expanded.has(node.id)),
    [tree, forceOpen, expanded],
  );
  useEffect(() => {
    const shown = new Set(rows.map((row) => row.node.id));
    if ([...expanded].some((id) => !shown.has(id))) setExpanded(new Set([...expanded].filter((id) => shown.has(id))));
  }, [rows, expanded]);

  const toggle = useCallback((node: PlaylistTreeNode) => {
    setExpanded((before) => {
      const after = new Set(before);
      if (!after.delete(node.id)) after.add(node.id);
      return after;
    });
  }, []);

  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<View>({ top: 0, height: 0 });
  const measure = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    setView((before) =>
      before.top === element.scrollTop && before.height === element.clientHeight
        ? before
        : { top: element.scrollTop, height: element.clientHeight },
    );
  }, []);
  // A shorter tree can move the scroll position back.
  useLayoutEffect(measure, [measure, rows.length]);
  useEffect(() => {
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [measure]);

  // Without a layout (before the first measure) the window's height bounds
  // the view.
  const height = view.height || window.innerHeight;
  const first = Math.max(0, Math.floor(view.top / kRowHeight) - kOverscan);
  const last = Math.min(rows.length, Math.ceil((view.top + height) / kRowHeight) + kOverscan);

  return (
    <div className="playlist-tree" ref={scroller} onScroll={measure}>
      {rows.length > 0 ? (
        <div className="tree-rows" style={{ height: rows.length * kRowHeight }}>
          <div style={{ transform: `translateY(${first * kRowHeight}px)` }}>
            {rows.slice(first, last).map((row) => (
              <PlaylistTreeItem
                key={row.node.id}
                row={row}
                selected={row.node.id === selectedId}
                onToggle={toggle}
                onSelect={onSelect}
              />
            ))}
          </div>
        </div>
      ) : (
        <p className="tree-empty">Žiadny playlist sa nenašiel.</p>
      )}
    </div>
  );
}
