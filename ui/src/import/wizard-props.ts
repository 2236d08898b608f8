// What the import wizard is given: the import state of the shell, and the
// callbacks through which it reports the user's actions.
import type { CreatePlaylistResult, ImportPreview, MatchPreferences, TrackListFile } from "../platform/records";
import type { KeySet } from "./selection-keys";

export type WizardStep = "name" | "file" | "preview" | "backup" | "report";
export type ImportSource = "spotify" | "txt";
export type BackupSelection = "none" | "complete" | "database";

export type ImportWizardProps = {
  step: WizardStep;
  playlistName: string;
  importSource: ImportSource;
  spotifyUrl: string;
  selectedFile: TrackListFile | null;
  preview: ImportPreview | null;
  selectedAmbiguous: KeySet;
  lockedSelections: KeySet;
  preferences: MatchPreferences;
  backupSelection: BackupSelection;
  report: CreatePlaylistResult | null;
  reportVisible: boolean;
  savedNotFoundPath: string | null;
  notFoundSaveError: string | null;
  error: string | null;
  unmergedWrite: string | null;
  busy: boolean;
  onNameChange: (text: string) => void;
  onAcceptName: () => void;
  onImportSourceChange: (source: ImportSource) => void;
  onSpotifyUrlChange: (text: string) => void;
  onPreferencesChange: (next: MatchPreferences) => void;
  onLoadSpotify: () => void;
  onChooseFile: () => void;
  onContinueToBackup: () => void;
  onToggleAmbiguous: (key: string) => void;
  onSelectAllAmbiguous: (keys: readonly string[]) => void;
  onClearAmbiguous: () => void;
  onBackupSelectionChange: (mode: BackupSelection) => void;
  onCreatePlaylist: () => void;
  onSaveNotFound: () => void;
  onBack: () => void;
  onClose: () => void;
};
