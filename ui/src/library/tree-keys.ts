// What a key does in the playlist tree, as desktop trees answer it: Up and
// Down step through the shown items, Home and End go to the ends, Right
// opens a closed folder or steps into an open one, Left closes an open
// folder or goes to the parent, Enter and Space select.
import type { TreeRow } from "./playlist-tree";

export type TreeKeyAction =
  | { kind: "focus"; index: number }
  | { kind: "toggle" }
  | { kind: "select" };

// `forceOpen`: a search holds every folder open, so Left cannot close one.
export function treeKeyAction(rows: readonly TreeRow[], at: number, key: string, forceOpen: boolean): TreeKeyAction | null {
  const row = rows[at];
  if (!row) return null;
  const focus = (index: number): TreeKeyAction | null =>
    index >= 0 && index < rows.length && index !== at ? { kind: "focus", index } : null;
  switch (key) {
    case "ArrowDown":
      return focus(at + 1);
    case "ArrowUp":
      return focus(at - 1);
    case "Home":
      return focus(0);
    case "End":
      return focus(rows.length - 1);
    case "ArrowRight":
      if (!row.hasChildren) return null;
      return row.open ? focus(at + 1) : { kind: "toggle" };
    case "ArrowLeft":
      if (row.open && !forceOpen) return { kind: "toggle" };
      return focus(row.parent);
    case "Enter":
    case " ":
      return { kind: "select" };
    default:
      return null;
  }
}
