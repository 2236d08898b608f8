// Small builders of preview records for the import's unit tests.
import type { CandidateTrack, ImportPreview, PreviewLine } from "../platform/records";

export function track(id: number, fields: Partial<CandidateTrack> = {}): CandidateTrack {
  return {
    databaseUuid: "db-1",
    originTrackId: id,
    artist: `Artist ${id}`,
    title: `Title ${id}`,
    album: "",
    path: `Music/${id}.mp3`,
    artistSimilarity: 1,
    titleSimilarity: 1,
    cuePointCount: 0,
    lastPlayed: null,
    stems: false,
    soundSwitch: false,
    soundSwitchAvailable: false,
    selectionScore: 1,
    ...fields,
  };
}

function line(lineNumber: number, fields: Partial<PreviewLine>): PreviewLine {
  return {
    lineNumber,
    requested: `Artist ${lineNumber} - Title ${lineNumber}`,
    requestedArtist: `Artist ${lineNumber}`,
    requestedTitle: `Title ${lineNumber}`,
    status: "notFound",
    ambiguityKind: null,
    reason: "V dostupných lokálnych súboroch sa nenašla spoľahlivá zhoda podľa pravidiel 1.4.2.",
    matchedTrack: null,
    candidateTracks: [],
    ...fields,
  };
}

export const matched = (lineNumber: number, matchedTrack: CandidateTrack) =>
  line(lineNumber, {
    status: "matched",
    matchedTrack,
    reason: "100 % zhoda interpreta a názvu. Pri rovnakých zhodách rozhodujú zapnuté preferencie.",
  });

export const ambiguous = (
  lineNumber: number,
  candidateTracks: CandidateTrack[],
  ambiguityKind: "similar" | "multipleExact" = "similar",
) =>
  line(lineNumber, {
    status: "ambiguous",
    ambiguityKind,
    candidateTracks,
    reason:
      "Odporúčaná verzia je predvybraná podľa zhody názvu a interpreta, potom podľa zapnutých preferencií STEMS a CUE.",
  });

export const notFound = (lineNumber: number) => line(lineNumber, {});

export const invalid = (lineNumber: number) =>
  line(lineNumber, { status: "invalid", requestedArtist: null, requestedTitle: "", requested: "-", reason: "The line has no track title." });

export const duplicate = (lineNumber: number, matchedTrack: CandidateTrack) =>
  line(lineNumber, { status: "duplicate", matchedTrack, reason: "The same Engine track is already planned for this playlist." });

// A preview whose counts follow from its rows, as the backend's do.
export function previewOf(results: PreviewLine[], fileName = "tracks.txt"): ImportPreview {
  const matchedCount = results.filter((row) => row.status === "matched").length;
  return {
    fileName,
    requestedCount: results.length,
    matchedCount,
    notMatchedCount: results.length - matchedCount,
    duplicateCount: results.filter((row) => row.status === "duplicate").length,
    results,
    scanSummary: { totalRecords: 12, eligibleTracks: 10, excludedStreaming: 1, excludedUnavailable: 1 },
  };
}
