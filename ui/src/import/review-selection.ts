// The user's settling of ambiguous lines: what is picked, which picks are
// the user's own (locks, the latest check last), and which lines the user
// changed. Each action gives new Sets and leaves the old ones alone.
import type { ImportPreview } from "../platform/records";
import { ambiguousLines, type KeySet, type LineSet, lineOfKey } from "./selection-keys";

export type ReviewSelection = {
  selectedAmbiguous: KeySet;
  lockedSelections: KeySet;
  touchedLines: LineSet;
};

export const kNoReviewSelection: ReviewSelection = {
  selectedAmbiguous: new Set(),
  lockedSelections: new Set(),
  touchedLines: new Set(),
};

export function toggleCandidate(selection: ReviewSelection, key: string): ReviewSelection {
  const checking = !selection.selectedAmbiguous.has(key);
  const selectedAmbiguous = new Set(selection.selectedAmbiguous);
  const lockedSelections = new Set(selection.lockedSelections);
  lockedSelections.delete(key);
  if (checking) {
    selectedAmbiguous.add(key);
    lockedSelections.add(key);
  } else {
    selectedAmbiguous.delete(key);
  }
  const line = lineOfKey(key);
  const touchedLines = selection.touchedLines.has(line)
    ? selection.touchedLines
    : new Set(selection.touchedLines).add(line);
  return { selectedAmbiguous, lockedSelections, touchedLines };
}

function allAmbiguousLines(preview: ImportPreview): LineSet {
  return new Set(ambiguousLines(preview).map((line) => line.lineNumber));
}

export function selectAllCandidates(preview: ImportPreview, allKeys: readonly string[]): ReviewSelection {
  const keys = new Set(allKeys);
  return { selectedAmbiguous: keys, lockedSelections: keys, touchedLines: allAmbiguousLines(preview) };
}

export function clearCandidates(preview: ImportPreview): ReviewSelection {
  return { selectedAmbiguous: new Set(), lockedSelections: new Set(), touchedLines: allAmbiguousLines(preview) };
}
