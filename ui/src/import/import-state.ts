// The import state that the shell holds for the wizard, its start values,
// and the name check of the first step.
import type { CreatePlaylistResult, ImportPreview, MatchPreferences, PlaylistTreeNode, TrackListFile } from "../platform/records";
import { kNoReviewSelection, type ReviewSelection } from "./review-selection";
import type { BackupSelection, ImportSource, WizardStep } from "./wizard-props";

export type ImportState = {
  wizardOpen: boolean;
  step: WizardStep;
  playlistName: string;
  importSource: ImportSource;
  spotifyUrl: string;
  preferences: MatchPreferences;
  selectedFile: TrackListFile | null;
  preview: ImportPreview | null;
  review: ReviewSelection;
  backupSelection: BackupSelection;
  report: CreatePlaylistResult | null;
  reportVisible: boolean;
  savedNotFoundPath: string | null;
  notFoundSaveError: string | null;
  error: string | null; // already in the chosen language
  // The warning of a write committed into the database's log but not yet
  // merged: the playlist is saved, so it must not be written again.
  unmergedWrite: string | null;
};

export const kDefaultPreferences: MatchPreferences = { preferStems: true, preferMostCuePoints: true };

export const kInitialImportState: ImportState = {
  wizardOpen: false,
  step: "name",
  playlistName: "",
  importSource: "spotify",
  spotifyUrl: "",
  preferences: kDefaultPreferences,
  selectedFile: null,
  preview: null,
  review: kNoReviewSelection,
  backupSelection: "none",
  report: null,
  reportVisible: false,
  savedNotFoundPath: null,
  notFoundSaveError: null,
  error: null,
  unmergedWrite: null,
};

// A new start: everything at its start value. The locks of an earlier run
// stay until the next list is loaded, which empties them.
export function startedImport(state: ImportState): ImportState {
  return {
    ...kInitialImportState,
    wizardOpen: true,
    review: { ...kNoReviewSelection, lockedSelections: state.review.lockedSelections },
  };
}

// The Slovak text of what is wrong with a name, or null; the writer checks
// the name again.
export function playlistNameProblem(name: string, playlists: readonly PlaylistTreeNode[]): string | null {
  if (name === "") return "Zadaj názov nového playlistu.";
  if (name.includes("/") || name.includes("\\")) return "Názov playlistu nemôže obsahovať / ani \\.";
  const wanted = name.toLocaleLowerCase();
  const taken = playlists.some(
    (node) => node.parentListId === 0 && node.title.trim().toLocaleLowerCase() === wanted,
  );
  return taken ? "Playlist s týmto názvom už v koreňovej úrovni existuje." : null;
}
