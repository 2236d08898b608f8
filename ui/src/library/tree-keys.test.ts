import { describe, expect, it } from "vitest";

import { playlist } from "../test-support/records";
import { visibleTreeRows } from "./playlist-tree";
import { type TreeKeyAction, treeKeyAction } from "./tree-keys";

// Peak Time (open) > Bangers (closed folder), Warmup Sets; Afterparty.
const tree = [
  playlist(10, "Peak Time", [playlist(11, "Bangers", [playlist(12, "Klúby 2024")]), playlist(13, "Warmup Sets")]),
  playlist(30, "Afterparty"),
];
const rows = visibleTreeRows(tree, (node) => node.id === 10);
const at = (title: string) => rows.findIndex((row) => row.node.title === title);
const focus = (title: string): TreeKeyAction => ({ kind: "focus", index: at(title) });

describe("treeKeyAction", () => {
  const cases: { from: string; key: string; forceOpen?: boolean; action: TreeKeyAction | null }[] = [
    { from: "Peak Time", key: "ArrowDown", action: focus("Bangers") },
    { from: "Afterparty", key: "ArrowDown", action: null },
    { from: "Bangers", key: "ArrowUp", action: focus("Peak Time") },
    { from: "Peak Time", key: "ArrowUp", action: null },
    { from: "Warmup Sets", key: "Home", action: focus("Peak Time") },
    { from: "Peak Time", key: "End", action: focus("Afterparty") },
    // Right: a closed folder opens, an open one steps in, a playlist stays.
    { from: "Bangers", key: "ArrowRight", action: { kind: "toggle" } },
    { from: "Peak Time", key: "ArrowRight", action: focus("Bangers") },
    { from: "Afterparty", key: "ArrowRight", action: null },
    // Left: an open folder closes, anything else goes to its parent.
    { from: "Peak Time", key: "ArrowLeft", action: { kind: "toggle" } },
    { from: "Warmup Sets", key: "ArrowLeft", action: focus("Peak Time") },
    { from: "Bangers", key: "ArrowLeft", action: focus("Peak Time") },
    { from: "Afterparty", key: "ArrowLeft", action: null },
    // A search holds the folder open: Left goes up instead.
    { from: "Peak Time", key: "ArrowLeft", forceOpen: true, action: null },
    { from: "Afterparty", key: "Enter", action: { kind: "select" } },
    { from: "Bangers", key: " ", action: { kind: "select" } },
    { from: "Bangers", key: "a", action: null },
  ];
  for (const { from, key, forceOpen = false, action } of cases) {
    it(`${JSON.stringify(key)} on ${from}${forceOpen ? " during a search" : ""}`, () => {
      expect(treeKeyAction(rows, at(from), key, forceOpen)).toEqual(action);
    });
  }

  it("tells each row its level, place among its siblings and parent", () => {
    expect(rows.map((row) => [row.node.title, row.depth, row.position, row.siblings, row.parent])).toEqual([
      ["Peak Time", 0, 1, 2, -1],
      ["Bangers", 1, 1, 2, 0],
      ["Warmup Sets", 1, 2, 2, 0],
      ["Afterparty", 0, 2, 2, -1],
    ]);
  });
});
