// A list of thousands of rows of differing heights inside its own scroll
// area, drawn only in and near the area's view, between two spaces that
// stand for the rows above and below. Everything that walks the page after
// a change (the translation, the focus steps, the layout) then meets a few
// dozen rows, however long the list. The drawn rows lie in the normal flow,
// so they never cover each other whatever their heights; each is measured
// when drawn and again whenever its size changes (a narrower window, a
// translated text), and the row at the top of the view stays where it was
// while rows above it change. Each drawn row tells assistive technology its
// place in the whole list. The area itself is one Tab stop, so that the
// arrows, PageUp and PageDown scroll it as the browser does, unless the
// rows hold the Tab stops; Home and End jump to either end.
import { type FocusEvent, type KeyboardEvent, type ReactNode, useEffect, useLayoutEffect, useRef, useState } from "react";

import "./virtual-list.css";
import { type RowOffsets, rowAt, rowOffsets } from "./row-offsets";
import { useScrollView } from "./use-scroll-view";

// How far beyond each edge of the view rows are drawn, so that scrolling
// shows no gap before the next frame draws them.
const kOverscanPx = 600;

export type VirtualListProps<T> = {
  items: readonly T[];
  keyOf: (item: T, index: number) => string | number;
  renderRow: (item: T, index: number) => ReactNode;
  estimatedRowHeight: number;
  className: string;
  label: string; // the list's accessible name
  // True: the rows hold the list's Tab stops (the review's lines).
  focusableRows?: boolean;
  // Drawn above the rows inside the scroll area (a table's column titles).
  header?: ReactNode;
  // What the measured heights belong to: another value starts the list
  // unmeasured. The items themselves unless rows stand in for items that
  // arrive later, in the same places.
  measuresOf?: unknown;
  // Told the rows [first, last) drawn whenever they or the items change.
  onRowsDrawn?: (first: number, last: number) => void;
};

// What the view keeps while rows change their heights: the row at its top
// and how far into it the view starts, or either end of the list.
type Anchor = { index: number; offset: number } | "start" | "end";

const rowIndex = (element: Element) => Number((element as HTMLElement).dataset.index);

export function VirtualList<T>(props: VirtualListProps<T>) {
  const { items, keyOf, renderRow, estimatedRowHeight, onRowsDrawn } = props;
  // The measured heights, 0 where a row was never drawn; a new list starts
  // unmeasured.
  const measuresOf = props.measuresOf ?? items;
  const heights = useRef<{ of: unknown; values: number[] }>({ of: measuresOf, values: [] });
  if (heights.current.of !== measuresOf) heights.current = { of: measuresOf, values: [] };
  const [, setMeasured] = useState(0);
  const offsets = rowOffsets(heights.current.values, items.length, estimatedRowHeight);

  // Where the rows start in the scroll area, below its header.
  const rowsTop = useRef(0);
  const drawnOffsets = useRef<RowOffsets>(offsets);
  const anchor = useRef<Anchor>("start");
  // The scroll position the anchor was taken at, or the list put there.
  const anchoredAt = useRef(0);
  const takeAnchor = (area: HTMLDivElement) => {
    anchoredAt.current = area.scrollTop;
    const top = area.scrollTop - rowsTop.current;
    if (area.scrollTop === 0 || area.scrollTop + area.clientHeight >= area.scrollHeight - 1) {
      anchor.current = area.scrollTop === 0 ? "start" : "end";
      return;
    }
    const index = rowAt(drawnOffsets.current, top);
    anchor.current = { index, offset: top - drawnOffsets.current.tops[index] };
  };
  const { scroller, view, measure } = useScrollView(takeAnchor);
  const rowsBox = useRef<HTMLDivElement>(null);

  // A row whose size changes without a render (the area's width, a text
  // that the translator rewrote) is measured again.
  const [resized] = useState(
    () =>
      new ResizeObserver((entries) => {
        const values = heights.current.values;
        if (entries.some(({ target }) => target.isConnected && values[rowIndex(target)] !== rowHeight(target))) {
          setMeasured((count) => count + 1);
        }
      }),
  );
  const observed = useRef(new Set<Element>());
  useLayoutEffect(() => () => resized.disconnect(), [resized]);

  // The row that holds the focus stays drawn wherever the view goes.
  const [focused, setFocused] = useState<number | null>(null);
  const onFocus = (event: FocusEvent) => {
    const row = (event.target as Element).closest("[data-index]");
    setFocused(row && rowsBox.current?.contains(row) ? rowIndex(row) : null);
  };
  const onBlur = (event: FocusEvent<HTMLDivElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocused(null);
  };

  const viewTop = Math.max(0, view.top - rowsTop.current);
  // Before the first layout the window's height bounds the view.
  const viewHeight = view.height || window.innerHeight;
  const first = rowAt(offsets, viewTop - kOverscanPx);
  const last = items.length === 0 ? 0 : rowAt(offsets, viewTop + viewHeight + kOverscanPx) + 1;
  useEffect(() => onRowsDrawn?.(first, last), [onRowsDrawn, first, last, items]);

  // Rows that measure otherwise than counted draw the list again; once
  // every drawn row is measured the view goes back to its anchor.
  useLayoutEffect(() => {
    const box = rowsBox.current;
    const area = scroller.current;
    if (!box || !area) return;
    rowsTop.current = box.offsetTop;
    const values = heights.current.values;
    let changed = false;
    for (const row of box.children) {
      const height = rowHeight(row);
      if (height > 0 && values[rowIndex(row)] !== height) {
        values[rowIndex(row)] = height;
        changed = true;
      }
      if (!observed.current.has(row)) {
        observed.current.add(row);
        resized.observe(row);
      }
    }
    for (const row of observed.current) {
      if (row.parentElement !== box) {
        observed.current.delete(row);
        resized.unobserve(row);
      }
    }
    if (changed) {
      setMeasured((count) => count + 1);
      return;
    }
    // A scroll whose event has not come yet (a click scrolls its target
    // into view first) moved the view: that is where it stays.
    if (area.scrollTop !== anchoredAt.current) takeAnchor(area);
    drawnOffsets.current = offsets;
    const kept = anchor.current;
    if (typeof kept === "object" && kept.index >= items.length) return;
    const target =
      kept === "start"
        ? 0
        : kept === "end"
          ? area.scrollHeight - area.clientHeight
          : rowsTop.current + offsets.tops[kept.index] + kept.offset;
    if (Math.abs(area.scrollTop - target) >= 1) area.scrollTop = target;
    anchoredAt.current = area.scrollTop;
    measure();
  });

  // Home and End jump at once, drawn before the browser paints.
  const onKeyDown = (event: KeyboardEvent) => {
    const area = scroller.current;
    if (!area || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    if (event.key !== "Home" && event.key !== "End") return;
    event.preventDefault();
    anchor.current = event.key === "Home" ? "start" : "end";
    area.scrollTop = event.key === "Home" ? 0 : area.scrollHeight;
    anchoredAt.current = area.scrollTop;
    measure();
  };

  const row = (index: number, pinned: boolean) => (
    <div
      key={keyOf(items[index], index)}
      role="listitem"
      aria-setsize={items.length}
      aria-posinset={index + 1}
      className={pinned ? "virtual-row pinned" : "virtual-row"}
      data-index={index}
      style={pinned ? { top: offsets.tops[index] } : undefined}
    >
      {renderRow(items[index], index)}
    </div>
  );
  const rows: ReactNode[] = [];
  const pinned = focused !== null && focused < items.length && (focused < first || focused >= last);
  if (pinned && focused < first) rows.push(row(focused, true));
  for (let index = first; index < last; index += 1) rows.push(row(index, false));
  if (pinned && focused >= last) rows.push(row(focused, true));
  return (
    // No scroll anchoring of the browser's: the list keeps its own.
    <div
      ref={scroller}
      className={`virtual-list ${props.className}`}
      role="list"
      aria-label={props.label}
      tabIndex={props.focusableRows ? undefined : 0}
      onKeyDown={onKeyDown}
      onFocus={onFocus}
      onBlur={onBlur}
    >
      {props.header}
      <div
        ref={rowsBox}
        className="virtual-rows"
        role="presentation"
        style={{ paddingTop: offsets.tops[first], paddingBottom: offsets.tops[items.length] - offsets.tops[last] }}
      >
        {rows}
      </div>
    </div>
  );
}

function rowHeight(row: Element): number {
  return row.getBoundingClientRect().height;
}
