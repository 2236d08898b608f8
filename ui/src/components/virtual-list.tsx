// A list of thousands of rows of differing heights inside its own scroll
// area, drawn only in and near the area's view, over a spacer of the whole
// list's height. Everything that walks the page after a change (the
// translation, the focus steps, the layout) then meets a few dozen rows,
// however long the list. Each row is measured once drawn; a row not drawn
// yet counts with the estimate; each drawn row tells assistive technology
// its place in the whole list. The area itself is one Tab stop, so the
// arrows, PageUp, PageDown, Home and End scroll it as the browser does.
import { type ReactNode, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

// How far beyond each edge of the view rows are drawn, so that scrolling
// shows no gap before the next frame draws them.
const kOverscanPx = 600;

export type VirtualListProps<T> = {
  items: readonly T[];
  keyOf: (item: T) => string | number;
  renderRow: (item: T) => ReactNode;
  estimatedRowHeight: number;
  className: string;
  label: string; // the list's accessible name
};

type View = { top: number; height: number };

// The scroll position and height of the element that `scroller` is put on,
// as the last `measure` found them: its scroll events call it, and so does
// a resize of the window. Both 0 before the first.
export function useScrollView() {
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
  useEffect(() => {
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [measure]);
  return { scroller, view, measure };
}

// The index of the first row whose bottom lies below `y`.
function firstRowBelow(bottoms: readonly number[], y: number): number {
  let low = 0;
  let high = bottoms.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (bottoms[middle] <= y) low = middle + 1;
    else high = middle;
  }
  return low;
}

export function VirtualList<T>({ items, keyOf, renderRow, estimatedRowHeight, className, label }: VirtualListProps<T>) {
  // The measured heights, 0 where a row was never drawn; a new list starts
  // unmeasured.
  const heights = useRef<{ of: readonly T[]; values: number[] }>({ of: items, values: [] });
  if (heights.current.of !== items) heights.current = { of: items, values: [] };
  const [, setMeasured] = useState(0);

  const { scroller, view, measure: measureView } = useScrollView();
  const rowsBox = useRef<HTMLDivElement>(null);

  const bottoms: number[] = new Array(items.length);
  let total = 0;
  for (let index = 0; index < items.length; index += 1) {
    total += heights.current.values[index] || estimatedRowHeight;
    bottoms[index] = total;
  }
  // Before the first layout the window's height bounds the view.
  const viewHeight = view.height || window.innerHeight;
  const first = firstRowBelow(bottoms, view.top - kOverscanPx);
  const last = Math.min(items.length, firstRowBelow(bottoms, view.top + viewHeight + kOverscanPx) + 1);

  // Rows that measure otherwise than counted draw the list again; the
  // heights settle once every drawn row has been measured.
  useLayoutEffect(() => {
    const box = rowsBox.current;
    if (!box) return;
    let changed = false;
    for (const row of box.children) {
      const index = Number((row as HTMLElement).dataset.index);
      const height = (row as HTMLElement).offsetHeight;
      if (height > 0 && heights.current.values[index] !== height) {
        heights.current.values[index] = height;
        changed = true;
      }
    }
    if (changed) setMeasured((count) => count + 1);
    measureView();
  });

  const rows: ReactNode[] = [];
  for (let index = first; index < last; index += 1) {
    const item = items[index];
    rows.push(
      <div
        key={keyOf(item)}
        role="listitem"
        aria-setsize={items.length}
        aria-posinset={index + 1}
        className="virtual-row"
        data-index={index}
        style={{ top: bottoms[index] - (heights.current.values[index] || estimatedRowHeight) }}
      >
        {renderRow(item)}
      </div>,
    );
  }
  return (
    // No scroll anchoring: rows measured above the view while Home or a
    // scroll runs would otherwise move the view away from where it went.
    <div
      ref={scroller}
      className={className}
      role="list"
      aria-label={label}
      tabIndex={0}
      onScroll={measureView}
      style={{ overflowAnchor: "none" }}
    >
      <div ref={rowsBox} className="virtual-rows" role="presentation" style={{ height: total }}>
        {rows}
      </div>
    </div>
  );
}
