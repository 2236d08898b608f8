import { describe, expect, it } from "vitest";

import type { PlaylistTreeNode } from "../platform/records";
import { playlist } from "../test-support/records";
import { filterPlaylistTree, flattenPlaylistTree, visibleTreeRows } from "./playlist-tree";

// Peak Time
//   Bangers
//     Klúby 2024
//   Warmup Sets
// Wedding
//   Ceremony
// Afterparty
const tree: PlaylistTreeNode[] = [
  playlist(10, "Peak Time", [playlist(11, "Bangers", [playlist(12, "Klúby 2024")]), playlist(13, "Warmup Sets")]),
  playlist(20, "Wedding", [playlist(21, "Ceremony")]),
  playlist(30, "Afterparty"),
];

// The kept tree as "title(children)" text, for short expectations.
function shape(nodes: readonly PlaylistTreeNode[]): string {
  return nodes.map((node) => (node.children.length ? `${node.title}(${shape(node.children)})` : node.title)).join(", ");
}

describe("flattenPlaylistTree", () => {
  it("lists every node before its children, in the library's order", () => {
    expect(flattenPlaylistTree(tree).map((node) => node.id)).toEqual([10, 11, 12, 13, 20, 21, 30]);
  });

  it("gives an empty list for an empty tree", () => {
    expect(flattenPlaylistTree([])).toEqual([]);
  });
});

describe("filterPlaylistTree", () => {
  const cases: { search: string; kept: string }[] = [
    { search: "", kept: "Peak Time(Bangers(Klúby 2024), Warmup Sets), Wedding(Ceremony), Afterparty" },
    { search: "   ", kept: "Peak Time(Bangers(Klúby 2024), Warmup Sets), Wedding(Ceremony), Afterparty" },
    // A title match that only the folder holds: the folder without children.
    { search: "wedding", kept: "Wedding" },
    // A deeply nested match keeps all its ancestors.
    { search: "2024", kept: "Peak Time(Bangers(Klúby 2024))" },
    { search: "  KLÚBY ", kept: "Peak Time(Bangers(Klúby 2024))" },
    // Accents count: no folding.
    { search: "kluby", kept: "" },
    { search: "a", kept: "Peak Time(Bangers, Warmup Sets), Afterparty" },
    { search: "set", kept: "Peak Time(Warmup Sets)" },
    { search: "nothing like it", kept: "" },
  ];
  for (const { search, kept } of cases) {
    it(`keeps "${kept}" for "${search}"`, () => {
      expect(shape(filterPlaylistTree(tree, search))).toBe(kept);
    });
  }

  it("returns the nodes unchanged for an empty search", () => {
    expect(filterPlaylistTree(tree, " ")).toBe(tree);
  });

  it("copies only the nodes that lost children, and changes no input node", () => {
    const before = JSON.stringify(tree);
    const [peak, afterparty] = filterPlaylistTree(tree, "a");
    expect(peak).not.toBe(tree[0]);
    expect(peak.children[0]).not.toBe(tree[0].children[0]); // Bangers lost Klúby 2024
    expect(peak.children[1]).toBe(tree[0].children[1]);
    expect(afterparty).toBe(tree[2]);
    expect(filterPlaylistTree(tree, "e")[1]).toBe(tree[1]); // Wedding kept Ceremony
    expect(JSON.stringify(tree)).toBe(before);
  });
});

describe("visibleTreeRows", () => {
  const cases: { name: string; open: number[]; rows: string[] }[] = [
    { name: "all closed", open: [], rows: ["0 Peak Time +", "0 Wedding +", "0 Afterparty"] },
    { name: "one folder open", open: [10], rows: ["0 Peak Time -", "1 Bangers +", "1 Warmup Sets", "0 Wedding +", "0 Afterparty"] },
    {
      name: "nested folders open",
      open: [10, 11, 20],
      rows: ["0 Peak Time -", "1 Bangers -", "2 Klúby 2024", "1 Warmup Sets", "0 Wedding -", "1 Ceremony", "0 Afterparty"],
    },
    // An open folder inside a closed one stays out of sight.
    { name: "open below closed", open: [11], rows: ["0 Peak Time +", "0 Wedding +", "0 Afterparty"] },
    // A node without children is never open.
    { name: "a playlist asked open", open: [30], rows: ["0 Peak Time +", "0 Wedding +", "0 Afterparty"] },
  ];
  for (const { name, open, rows } of cases) {
    it(`lists the items with their depth: ${name}`, () => {
      const drawn = visibleTreeRows(tree, (node) => open.includes(node.id));
      expect(
        drawn.map((row) => `${row.depth} ${row.node.title}${row.hasChildren ? (row.open ? " -" : " +") : ""}`),
      ).toEqual(rows);
    });
  }
});
