import { describe, expect, it } from "vitest";

import { ambiguous, duplicate, invalid, matched, notFound, previewOf, track } from "../test-support/import-records";
import { clearCandidates, kNoReviewSelection, type ReviewSelection, selectAllCandidates, toggleCandidate } from "./review-selection";
import {
  autoPickSelections,
  candidateKey,
  candidateKeysOf,
  countPlannedTracks,
  lineOfKey,
  mergeSelectionsAfterRerun,
  selectionsOf,
  sortAmbiguousRows,
  trackKey,
} from "./selection-keys";

const key = (lineNumber: number, id: number, databaseUuid = "db-1") => candidateKey(lineNumber, { databaseUuid, originTrackId: id });

describe("keys", () => {
  it("name a candidate by line and track, and a track by its identity", () => {
    expect(key(1, 7)).toBe("1\u001fdb-1\u001f7");
    expect(key(10, 7)).not.toBe(key(1, 7));
    expect(trackKey(track(7))).toBe("db-1\u001f7");
    expect(lineOfKey(key(10, 7))).toBe(10);
    expect(lineOfKey(key(1, 10))).toBe(1);
    // Plain decimal, not exponent notation.
    expect(key(3, 9007199254740991)).toBe("3\u001fdb-1\u001f9007199254740991");
  });

  it("sort lines without an exact lookup first, by line number within each kind", () => {
    const rows = [ambiguous(4, [], "multipleExact"), ambiguous(9, []), ambiguous(2, [], "multipleExact"), ambiguous(5, [])];
    expect(sortAmbiguousRows(rows).map((row) => row.lineNumber)).toEqual([5, 9, 2, 4]);
    expect(rows.map((row) => row.lineNumber)).toEqual([4, 9, 2, 5]);
  });
});

describe("automatic pick", () => {
  const cases = [
    {
      name: "takes each line's first candidate",
      rows: [ambiguous(1, [track(1), track(2)]), ambiguous(2, [track(3)])],
      picks: [key(1, 1), key(2, 3)],
    },
    {
      name: "never takes a track that a matched line plans",
      rows: [matched(1, track(1)), ambiguous(2, [track(1), track(2)])],
      picks: [key(2, 2)],
    },
    {
      name: "gives a shared first candidate to the earlier line in pick order: similar before multipleExact",
      rows: [ambiguous(1, [track(5), track(6)], "multipleExact"), ambiguous(2, [track(5), track(7)])],
      picks: [key(2, 5), key(1, 6)],
    },
    {
      name: "leaves a line whose candidates are all taken without a pick",
      rows: [matched(1, track(5)), ambiguous(2, [track(6)]), ambiguous(3, [track(5), track(6)])],
      picks: [key(2, 6)],
    },
    {
      name: "ignores other statuses",
      rows: [notFound(1), invalid(2), duplicate(3, track(1)), ambiguous(4, [track(1)])],
      picks: [key(4, 1)],
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(autoPickSelections(previewOf(c.rows))).toEqual(c.picks));
  }
});

describe("merge after a re-run", () => {
  const rows = [ambiguous(1, [track(1), track(2)]), ambiguous(2, [track(3), track(4)]), ambiguous(3, [track(5)])];

  it("gives untouched lines the new automatic pick and keeps the touched lines' own picks", () => {
    // The re-run now prefers track 2 on line 1 and track 4 on line 2.
    const rerun = previewOf([ambiguous(1, [track(2), track(1)]), ambiguous(2, [track(4), track(3)]), ambiguous(3, [track(5)])]);
    const merged = mergeSelectionsAfterRerun(rerun, [key(1, 1), key(2, 3), key(3, 5)], new Set([2]));
    expect([...merged]).toEqual([key(1, 2), key(3, 5), key(2, 3)]);
  });

  it("leaves a touched line whose picks the user removed without a pick", () => {
    const first = previewOf(rows);
    let review: ReviewSelection = { ...kNoReviewSelection, selectedAmbiguous: new Set(autoPickSelections(first)) };
    review = toggleCandidate(review, key(1, 1));
    const merged = mergeSelectionsAfterRerun(previewOf(rows), review.selectedAmbiguous, review.touchedLines);
    expect([...merged]).toEqual([key(2, 3), key(3, 5)]);
  });

  it("drops touched picks that the new preview no longer lists", () => {
    const rerun = previewOf([ambiguous(1, [track(2)]), ambiguous(2, [track(3)]), ambiguous(3, [track(5)])]);
    const merged = mergeSelectionsAfterRerun(rerun, [key(1, 1), key(1, 2)], new Set([1]));
    expect([...merged]).toEqual([key(2, 3), key(3, 5), key(1, 2)]);
  });

  it("counts the candidate a touched line would have taken as used, but not the user's own pick", () => {
    // Line 1 (touched) would take track 9; line 2 then takes track 8.
    // The user picked track 8 on line 1, and line 2 may still take it.
    const rerun = previewOf([ambiguous(1, [track(9), track(8)]), ambiguous(2, [track(9), track(8)])]);
    const merged = mergeSelectionsAfterRerun(rerun, [key(1, 8)], new Set([1]));
    expect([...merged]).toEqual([key(2, 8), key(1, 8)]);
    expect(countPlannedTracks(rerun, merged)).toEqual({ uniqueTracks: 1, duplicateTracks: 1 });
  });

  it("after clear all keeps no pick, after select all keeps every candidate still listed", () => {
    const preview = previewOf(rows);
    const cleared = clearCandidates(preview);
    expect([...mergeSelectionsAfterRerun(preview, cleared.selectedAmbiguous, cleared.touchedLines)]).toEqual([]);
    const all = selectAllCandidates(preview, candidateKeysOf(sortAmbiguousRows(rows)));
    const rerun = previewOf([ambiguous(1, [track(2), track(1)]), ambiguous(2, [track(4)]), ambiguous(3, [track(5)])]);
    const merged = mergeSelectionsAfterRerun(rerun, all.selectedAmbiguous, all.touchedLines);
    expect(new Set(merged)).toEqual(new Set([key(1, 1), key(1, 2), key(2, 4), key(3, 5)]));
  });
});

describe("planned track counts", () => {
  const cases = [
    {
      name: "count matched lines and picked candidates once each",
      rows: [matched(1, track(1)), ambiguous(2, [track(2), track(3)]), notFound(3)],
      picks: [key(2, 2), key(2, 3)],
      count: { uniqueTracks: 3, duplicateTracks: 0 },
    },
    {
      name: "count the same track picked on two lines once, and once more as a duplicate",
      rows: [ambiguous(1, [track(4)]), ambiguous(2, [track(4), track(5)])],
      picks: [key(1, 4), key(2, 4)],
      count: { uniqueTracks: 1, duplicateTracks: 1 },
    },
    {
      name: "start from the preview's own duplicates",
      rows: [matched(1, track(1)), duplicate(2, track(1)), ambiguous(3, [track(1)])],
      picks: [key(3, 1)],
      count: { uniqueTracks: 1, duplicateTracks: 2 },
    },
    {
      name: "ignore picks of lines that are not ambiguous",
      rows: [notFound(1), ambiguous(2, [track(2)])],
      picks: [key(1, 2)],
      count: { uniqueTracks: 0, duplicateTracks: 0 },
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(countPlannedTracks(previewOf(c.rows), new Set(c.picks))).toEqual(c.count));
  }
});

describe("review bookkeeping", () => {
  const preview = previewOf([matched(1, track(1)), ambiguous(2, [track(2), track(3)]), ambiguous(4, [track(4)])]);

  it("checking adds a pick and moves its lock to the end; unchecking drops both; the line stays touched", () => {
    let review: ReviewSelection = { ...kNoReviewSelection, selectedAmbiguous: new Set([key(2, 2)]) };
    review = toggleCandidate(review, key(2, 3));
    review = toggleCandidate(review, key(4, 4));
    expect([...review.selectedAmbiguous]).toEqual([key(2, 2), key(2, 3), key(4, 4)]);
    expect([...review.lockedSelections]).toEqual([key(2, 3), key(4, 4)]);
    review = toggleCandidate(review, key(2, 3));
    review = toggleCandidate(review, key(2, 3));
    expect([...review.lockedSelections]).toEqual([key(4, 4), key(2, 3)]);
    review = toggleCandidate(review, key(2, 2));
    expect([...review.selectedAmbiguous]).toEqual([key(4, 4), key(2, 3)]);
    expect([...review.touchedLines]).toEqual([2, 4]);
  });

  it("select all picks and locks exactly the list's keys and touches every ambiguous line", () => {
    const all = selectAllCandidates(preview, [key(2, 2), key(2, 3), key(4, 4)]);
    expect([...all.selectedAmbiguous]).toEqual([key(2, 2), key(2, 3), key(4, 4)]);
    expect([...all.lockedSelections]).toEqual([key(2, 2), key(2, 3), key(4, 4)]);
    expect([...all.touchedLines]).toEqual([2, 4]);
  });

  it("sends picks as selections in preview order, built from the line and the candidate", () => {
    const picks = new Set([key(4, 4), key(2, 3)]);
    expect(selectionsOf(preview, picks)).toEqual([
      { lineNumber: 2, databaseUuid: "db-1", originTrackId: 3 },
      { lineNumber: 4, databaseUuid: "db-1", originTrackId: 4 },
    ]);
  });

  it("handles select all over ten thousand candidates in one pass", () => {
    // The counts at the size the review's benchmark drives in chromium;
    // the benchmark, not this test, holds the time each action may take.
    const rows = Array.from({ length: 2500 }, (_, i) =>
      ambiguous(i + 1, [track(4 * i), track(4 * i + 1), track(4 * i + 2), track(4 * i + 3)]),
    );
    const big = previewOf(rows);
    const allKeys = candidateKeysOf(sortAmbiguousRows(rows));
    expect(allKeys).toHaveLength(10000);
    const all = selectAllCandidates(big, allKeys);
    expect(countPlannedTracks(big, all.selectedAmbiguous)).toEqual({ uniqueTracks: 10000, duplicateTracks: 0 });
    expect(selectionsOf(big, all.lockedSelections)).toHaveLength(10000);
    expect(mergeSelectionsAfterRerun(big, all.selectedAmbiguous, all.touchedLines).size).toBe(10000);
  });
});
