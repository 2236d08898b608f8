// The tree of the sidebar. A search can show every one of thousands of
// playlists at once, so the tree draws only the rows in and near its view
// and a spacer of the full height around them. The keys work it as a
// desktop tree: one Tab stop, the arrows move it (the row that holds it is
// always drawn, wherever the view is).
import { type KeyboardEvent, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";

import "./playlist-tree-view.css";
import { useScrollView } from "../components/use-scroll-view";
import type { PlaylistTreeNode } from "../platform/records";
import { visibleTreeRows } from "./playlist-tree";
import { PlaylistTreeItem, treeItemId } from "./playlist-tree-item";
import { treeKeyAction } from "./tree-keys";

// The height of a row, as the stylesheet draws it.
const kRowHeight = 34;
// Rows drawn beyond each edge of the view, so that scrolling shows no gap.
const kOverscan = 12;

export type PlaylistTreeViewProps = {
  tree: readonly PlaylistTreeNode[]; // already filtered
  // True while a search runs: every item is open, whatever its own state.
  forceOpen: boolean;
  // The search the tree shows: another one shows its rows from the first,
  // which the old view's place would hide above it.
  search: string;
  selectedId: number | null;
  onSelect: (node: PlaylistTreeNode) => void;
  labelledBy: string; // the id of the tree's heading
};

export function PlaylistTreeView({ tree, forceOpen, search, selectedId, onSelect, labelledBy }: PlaylistTreeViewProps) {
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

  const { scroller, view, measure } = useScrollView();
  // A shorter tree can move the scroll position back.
  useLayoutEffect(measure, [measure, rows.length]);
  const searched = useRef(search);
  useLayoutEffect(() => {
    if (searched.current === search) return;
    searched.current = search;
    if (scroller.current) scroller.current.scrollTop = 0;
    measure();
  }, [search, measure]);

  // The Tab stop: the item last focused while it is shown, else the
  // selected one, else the first.
  const [focusedId, setFocusedId] = useState<number | null>(null);
  const indexOf = (id: number | null) => (id === null ? -1 : rows.findIndex((row) => row.node.id === id));
  let stop = indexOf(focusedId);
  if (stop < 0) stop = Math.max(0, indexOf(selectedId));
  const focusRow = useCallback((node: PlaylistTreeNode) => setFocusedId(node.id), []);

  // Scrolls as little as shows the whole row.
  const reveal = useCallback(
    (index: number) => {
      const element = scroller.current;
      if (!element || index < 0) return;
      const top = index * kRowHeight;
      if (top < element.scrollTop) element.scrollTop = top;
      else if (top + kRowHeight > element.scrollTop + element.clientHeight) {
        element.scrollTop = top + kRowHeight - element.clientHeight;
      }
      measure();
    },
    [measure],
  );
  // A newly selected playlist comes into view, also one chosen by the
  // shell (the playlist just written); a change of the tree alone does
  // not move the view.
  const selectedIndex = indexOf(selectedId);
  const revealed = useRef<number | null>(null);
  useLayoutEffect(() => {
    if (selectedIndex < 0 || revealed.current === selectedId) return;
    revealed.current = selectedId;
    reveal(selectedIndex);
  }, [selectedId, selectedIndex, reveal]);

  // The row to focus once it is drawn.
  const focusWanted = useRef<number | null>(null);
  useLayoutEffect(() => {
    if (focusWanted.current === null) return;
    document.getElementById(treeItemId(focusWanted.current))?.focus({ preventScroll: true });
    focusWanted.current = null;
  });

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const row = rows[stop];
    const action = treeKeyAction(rows, stop, event.key, forceOpen);
    if (!row || !action) return;
    event.preventDefault();
    if (action.kind === "toggle") toggle(row.node);
    else if (action.kind === "select") onSelect(row.node);
    else {
      const id = rows[action.index].node.id;
      setFocusedId(id);
      focusWanted.current = id;
      reveal(action.index);
    }
  };

  // Without a layout (before the first measure) the window's height bounds
  // the view.
  const height = view.height || window.innerHeight;
  const first = Math.max(0, Math.floor(view.top / kRowHeight) - kOverscan);
  const last = Math.min(rows.length, Math.ceil((view.top + height) / kRowHeight) + kOverscan);
  // In the tree's order, the Tab stop too, so that the rows read in order.
  const drawn = rows.slice(first, last).map((row, offset) => ({ row, index: first + offset }));
  if (rows[stop] && stop < first) drawn.unshift({ row: rows[stop], index: stop });
  if (rows[stop] && stop >= last) drawn.push({ row: rows[stop], index: stop });

  return (
    <div className="playlist-tree" ref={scroller}>
      {rows.length > 0 ? (
        <div
          className="tree-rows"
          role="tree"
          aria-labelledby={labelledBy}
          style={{ height: rows.length * kRowHeight }}
          onKeyDown={onKeyDown}
        >
          {drawn.map(({ row, index }) => (
            <PlaylistTreeItem
              key={row.node.id}
              row={row}
              top={index * kRowHeight}
              selected={row.node.id === selectedId}
              tabStop={index === stop}
              onToggle={toggle}
              onSelect={onSelect}
              onFocus={focusRow}
            />
          ))}
        </div>
      ) : (
        <p className="tree-empty">Žiadny playlist sa nenašiel.</p>
      )}
    </div>
  );
}
