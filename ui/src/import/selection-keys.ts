// The names by which the page knows candidates and tracks, the automatic
// pick of ambiguous lines, how picks survive a re-run of the preview, and
// the counts the preview step shows. Pure functions over a preview.
//
// Picks, locks and touched lines are insertion-ordered Sets: every lookup
// is constant time, so a list of ten thousand candidates is settled in
// linear time, and the order of their first insertion is the order the
// review's bookkeeping keeps.
import type { CandidateTrack, ImportPreview, PreviewLine, TrackSelection } from "../platform/records";

const kSeparator = "\u001f";

export type KeySet = ReadonlySet<string>;
export type LineSet = ReadonlySet<number>;

type TrackIdentity = Pick<CandidateTrack, "databaseUuid" | "originTrackId">;

// One candidate of one requested line: unique within a preview.
export function candidateKey(lineNumber: number, candidate: TrackIdentity): string {
  return `${lineNumber}${kSeparator}${candidate.databaseUuid}${kSeparator}${candidate.originTrackId}`;
}

// One library track, whatever line found it.
export function trackKey(track: TrackIdentity): string {
  return `${track.databaseUuid}${kSeparator}${track.originTrackId}`;
}

export function lineOfKey(key: string): number {
  return Number(key.slice(0, key.indexOf(kSeparator)));
}

// Lines without an exact lookup first, then the "multipleExact" ones;
// ascending line number within each.
export function sortAmbiguousRows(lines: readonly PreviewLine[]): PreviewLine[] {
  const rank = (line: PreviewLine) => (line.ambiguityKind === "multipleExact" ? 1 : 0);
  return [...lines].sort((a, b) => rank(a) - rank(b) || a.lineNumber - b.lineNumber);
}

export function ambiguousLines(preview: ImportPreview): PreviewLine[] {
  return preview.results.filter((line) => line.status === "ambiguous");
}

// At most one candidate per ambiguous line: its first one that no matched
// line and no earlier line in pick order has taken. The preview has
// already ordered each line's candidates by the preferences.
export function autoPickSelections(preview: ImportPreview): string[] {
  const used = new Set<string>();
  for (const line of preview.results) {
    if (line.status === "matched" && line.matchedTrack) used.add(trackKey(line.matchedTrack));
  }
  const picks: string[] = [];
  for (const line of sortAmbiguousRows(ambiguousLines(preview))) {
    const free = line.candidateTracks.find((candidate) => !used.has(trackKey(candidate)));
    if (!free) continue;
    used.add(trackKey(free));
    picks.push(candidateKey(line.lineNumber, free));
  }
  return picks;
}

// After a re-run: untouched lines take the new automatic pick; a touched
// line keeps exactly those of its picks that the new preview still lists.
// The automatic pick runs over all lines first, so what a touched line
// would have taken still counts as used for the lines after it.
export function mergeSelectionsAfterRerun(
  preview: ImportPreview,
  previousPicks: Iterable<string>,
  touchedLines: LineSet,
): KeySet {
  const valid = new Set<string>();
  for (const line of ambiguousLines(preview)) {
    for (const candidate of line.candidateTracks) valid.add(candidateKey(line.lineNumber, candidate));
  }
  const merged = new Set<string>();
  for (const key of autoPickSelections(preview)) {
    if (!touchedLines.has(lineOfKey(key))) merged.add(key);
  }
  for (const key of previousPicks) {
    if (touchedLines.has(lineOfKey(key)) && valid.has(key)) merged.add(key);
  }
  return merged;
}

export type PlannedTrackCount = { uniqueTracks: number; duplicateTracks: number };

// The tracks the write would plan, in line order: a track planned before
// counts as one more duplicate, on top of the preview's own duplicates.
export function countPlannedTracks(preview: ImportPreview, picks: KeySet): PlannedTrackCount {
  const seen = new Set<string>();
  let duplicates = preview.duplicateCount;
  let unique = 0;
  const plan = (track: CandidateTrack) => {
    const key = trackKey(track);
    if (seen.has(key)) duplicates += 1;
    else {
      seen.add(key);
      unique += 1;
    }
  };
  for (const line of preview.results) {
    if (line.status === "matched" && line.matchedTrack) plan(line.matchedTrack);
    if (line.status !== "ambiguous") continue;
    for (const candidate of line.candidateTracks) {
      if (picks.has(candidateKey(line.lineNumber, candidate))) plan(candidate);
    }
  }
  return { uniqueTracks: unique, duplicateTracks: duplicates };
}

// The selections named by `keys`, in preview order, built from the line
// and the candidate (never parsed from a key).
export function selectionsOf(preview: ImportPreview, keys: KeySet): TrackSelection[] {
  const selections: TrackSelection[] = [];
  if (keys.size === 0) return selections;
  for (const line of preview.results) {
    for (const candidate of line.candidateTracks) {
      if (!keys.has(candidateKey(line.lineNumber, candidate))) continue;
      selections.push({
        lineNumber: line.lineNumber,
        databaseUuid: candidate.databaseUuid,
        originTrackId: candidate.originTrackId,
      });
    }
  }
  return selections;
}

// The candidate keys of `lines`, lines in order and candidates in order.
export function candidateKeysOf(lines: readonly PreviewLine[]): string[] {
  return lines.flatMap((line) => line.candidateTracks.map((candidate) => candidateKey(line.lineNumber, candidate)));
}
