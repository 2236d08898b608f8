// The import handlers of the shell: they hold the wizard's state, call the
// backend, and give the wizard its props.
//
// Every handler is made once and reads the state and the shell's context
// of the latest render through refs, so the wizard's callbacks never
// change and the memoised wizard is not drawn again when the shell is
// (as it is for every Spotify progress event).
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";

import { kNoSpotifyProgress } from "../app/use-spotify-progress";
import type { Busy } from "../app/use-busy";
import { errorMessageKey, mapErrorMessage } from "../errors/map-error-message";
import type { Language } from "../i18n/languages";
import { translateText } from "../i18n/translate-text";
import {
  createBackupArchive,
  createPlaylistFromTxt,
  loadSpotifyTrackList,
  pickBackupArchivePath,
  pickTrackListFile,
  saveNotFoundTrackList,
} from "../platform/commands";
import type {
  BackupArchiveResult,
  BackupMode,
  MatchPreferences,
  MediaInspection,
  PlaylistTreeNode,
  SpotifyProgress,
  TrackListFile,
} from "../platform/records";
import { type ImportState, kInitialImportState, playlistNameProblem, startedImport } from "./import-state";
import type { ProgressStore } from "./progress-store";
import { clearCandidates, kNoReviewSelection, selectAllCandidates, toggleCandidate } from "./review-selection";
import { notFoundRequests } from "./report-step";
import { runImportPreview } from "./run-import-preview";
import { autoPickSelections, mergeSelectionsAfterRerun, selectionsOf } from "./selection-keys";
import type { BackupSelection, ImportSource, ImportWizardProps } from "./wizard-props";

const kSplashMs = 2000;

export type ImportContext = {
  inspection: MediaInspection | null;
  // The playlists of the open library in pre-order, for the name check.
  playlists: readonly PlaylistTreeNode[];
  languageRef: { readonly current: Language };
  isBusy: boolean;
  setBusyState: Busy["setBusyState"];
  progressStore: ProgressStore;
  setSpotifyProgress: (progress: SpotifyProgress) => void;
  // Opens the library again with the wanted playlist selected; it shows
  // its own failures.
  openLibrary: (root: string, wantedPlaylistId?: number) => Promise<unknown>;
};

export type WaitingWrite = { root: string; playlistName: string };

type Patch = Partial<ImportState> | ((state: ImportState) => Partial<ImportState>);

export function useImportWizard(context: ImportContext) {
  const [state, setState] = useState(kInitialImportState);
  // A playlist committed into a library's log but not merged into m.db:
  // it outlives the wizard, until the library shows it.
  const [waitingWrite, setWaitingWrite] = useState<WaitingWrite | null>(null);
  const stateRef = useRef(state);
  const contextRef = useRef(context);
  useLayoutEffect(() => {
    stateRef.current = state;
    contextRef.current = context;
  });

  const update = useCallback((patch: Patch) => {
    setState((current) => {
      const next = { ...current, ...(typeof patch === "function" ? patch(current) : patch) };
      stateRef.current = next;
      return next;
    });
  }, []);
  const mapped = useCallback((error: unknown) => mapErrorMessage(error, contextRef.current.languageRef.current), []);
  const translated = useCallback(
    (text: string) => translateText(text, contextRef.current.languageRef.current),
    [],
  );

  const startImport = useCallback(() => update(startedImport), [update]);
  // The wizard's notices, both mapped in the language of their moment.
  const clearErrors = useCallback(() => update({ error: null, notFoundSaveError: null }), [update]);

  const onAcceptName = useCallback(() => {
    const name = stateRef.current.playlistName.trim();
    const problem = playlistNameProblem(name, contextRef.current.playlists);
    if (problem) update({ error: translated(problem) });
    else update({ playlistName: name, error: null, step: "file" });
  }, [update, translated]);

  // The preview of a newly loaded list, with the automatic picks.
  const previewLoadedList = useCallback(
    async (root: string, file: TrackListFile) => {
      const { progressStore } = contextRef.current;
      const preview = await runImportPreview(progressStore, {
        root,
        txtPath: file.path,
        preferences: stateRef.current.preferences,
        lockedTracks: [],
      });
      update({ preview, review: { ...kNoReviewSelection, selectedAmbiguous: new Set(autoPickSelections(preview)) }, step: "preview" });
    },
    [update],
  );

  const onChooseFile = useCallback(async () => {
    const { inspection, setBusyState, languageRef } = contextRef.current;
    if (!inspection) return;
    setBusyState("choosing-list");
    update({ error: null });
    try {
      const file = await pickTrackListFile(languageRef.current);
      if (!file) return;
      setBusyState("reading-list");
      update({ selectedFile: file, review: kNoReviewSelection });
      await previewLoadedList(inspection.root, file);
    } catch (error) {
      update({ error: mapped(error) });
    } finally {
      setBusyState("idle");
    }
  }, [update, mapped, previewLoadedList]);

  const onLoadSpotify = useCallback(async () => {
    const { inspection, setBusyState, setSpotifyProgress, languageRef } = contextRef.current;
    if (!inspection) return;
    const url = stateRef.current.spotifyUrl.trim();
    if (url === "") {
      update({ error: translated("Vlož odkaz na verejný Spotify playlist.") });
      return;
    }
    setSpotifyProgress(kNoSpotifyProgress);
    setBusyState("reading-spotify");
    update({ error: null });
    try {
      const file = await loadSpotifyTrackList(url, languageRef.current);
      setBusyState("reading-list");
      update({ selectedFile: file, review: kNoReviewSelection });
      await previewLoadedList(inspection.root, file);
    } catch (error) {
      update({ error: mapped(error) });
    } finally {
      setBusyState("idle");
    }
  }, [update, mapped, translated, previewLoadedList]);

  // A re-run with the user's own picks as locks; untouched lines take the
  // new automatic pick. A failure puts the switches back.
  const onPreferencesChange = useCallback(
    async (next: MatchPreferences) => {
      const { inspection, isBusy, progressStore, setBusyState } = contextRef.current;
      if (isBusy) return;
      const { preferences: previous, selectedFile, preview, review } = stateRef.current;
      update({ preferences: next });
      if (!inspection || !selectedFile || !preview) return;
      const lockedTracks = selectionsOf(preview, review.lockedSelections);
      setBusyState("reading-list");
      update({ error: null });
      try {
        const answer = await runImportPreview(progressStore, {
          root: inspection.root,
          txtPath: selectedFile.path,
          preferences: next,
          lockedTracks,
        });
        update((current) => ({
          preview: answer,
          review: {
            ...current.review,
            selectedAmbiguous: mergeSelectionsAfterRerun(
              answer,
              current.review.selectedAmbiguous,
              current.review.touchedLines,
            ),
          },
        }));
      } catch (error) {
        update({ preferences: previous, error: mapped(error) });
      } finally {
        setBusyState("idle");
      }
    },
    [update, mapped],
  );

  const onImportSourceChange = useCallback(
    (source: ImportSource) =>
      update({ importSource: source, selectedFile: null, preview: null, review: kNoReviewSelection, error: null }),
    [update],
  );

  const onToggleAmbiguous = useCallback(
    (key: string) => update((current) => ({ review: toggleCandidate(current.review, key) })),
    [update],
  );
  const onSelectAllAmbiguous = useCallback(
    (keys: readonly string[]) =>
      update((current) => (current.preview ? { review: selectAllCandidates(current.preview, keys) } : {})),
    [update],
  );
  const onClearAmbiguous = useCallback(
    () => update((current) => (current.preview ? { review: clearCandidates(current.preview) } : {})),
    [update],
  );

  // The write, after the archive of this attempt when one was made. Every
  // pick, automatic ones included, goes as a selection and as a lock, so
  // that each picked line stays ambiguous in the writer's own preview.
  const createPlaylist = useCallback(
    async (archive: BackupArchiveResult | null) => {
      const { inspection, setBusyState, openLibrary } = contextRef.current;
      const { selectedFile, preview, review, playlistName, preferences } = stateRef.current;
      if (!inspection || !selectedFile || !preview) {
        setBusyState("idle");
        return;
      }
      update({ error: null });
      setBusyState("creating-playlist");
      try {
        const picks = selectionsOf(preview, review.selectedAmbiguous);
        const result = await createPlaylistFromTxt({
          root: inspection.root,
          playlistName,
          txtPath: selectedFile.path,
          selectedTracks: picks,
          preferences,
          lockedTracks: picks,
        });
        update({ report: { ...result, backup: archive }, reportVisible: false, step: "report" });
        await openLibrary(inspection.root, result.playlistId);
      } catch (error) {
        if (errorMessageKey(error) === "writeUnmerged") {
          // The screen then shows the library as it is on the drive now.
          update({ unmergedWrite: mapped(error) });
          setWaitingWrite({ root: inspection.root, playlistName });
          await openLibrary(inspection.root);
        } else {
          update({ error: archive ? `${mapped(error)} ${archive.destination}` : mapped(error) });
        }
      } finally {
        setBusyState("idle");
      }
    },
    [update, mapped],
  );

  const backupThenCreate = useCallback(
    async (mode: BackupMode) => {
      const { inspection, setBusyState, languageRef } = contextRef.current;
      if (!inspection) return;
      update({ error: null });
      let archive: BackupArchiveResult;
      try {
        const destination = await pickBackupArchivePath(inspection.root, mode, languageRef.current);
        if (destination === null) return;
        setBusyState("backing-up");
        archive = await createBackupArchive(inspection.root, destination, mode);
      } catch (error) {
        update({ error: mapped(error) });
        setBusyState("idle");
        return;
      }
      await createPlaylist(archive);
    },
    [update, mapped, createPlaylist],
  );

  const onCreatePlaylist = useCallback(() => {
    const selection = stateRef.current.backupSelection;
    return selection === "none" ? createPlaylist(null) : backupThenCreate(selection);
  }, [createPlaylist, backupThenCreate]);

  const onSaveNotFound = useCallback(async () => {
    const { setBusyState, languageRef } = contextRef.current;
    const { report } = stateRef.current;
    if (!report) return;
    const tracks = notFoundRequests(report);
    if (tracks.length === 0) return;
    update({ notFoundSaveError: null });
    setBusyState("saving-not-found");
    try {
      const path = await saveNotFoundTrackList(report.playlistName, tracks, languageRef.current);
      if (path !== null) update({ savedNotFoundPath: path });
    } catch (error) {
      update({ notFoundSaveError: mapped(error) });
    } finally {
      setBusyState("idle");
    }
  }, [update, mapped]);

  const onNameChange = useCallback((text: string) => update({ playlistName: text }), [update]);
  const onSpotifyUrlChange = useCallback((text: string) => update({ spotifyUrl: text }), [update]);
  const onContinueToBackup = useCallback(() => update({ error: null, step: "backup" }), [update]);
  const onBackupSelectionChange = useCallback(
    (mode: BackupSelection) => update({ backupSelection: mode }),
    [update],
  );
  const onBack = useCallback(
    () =>
      update((current) => ({
        error: null,
        step: current.step === "backup" ? "preview" : current.step === "preview" ? "file" : "name",
      })),
    [update],
  );
  const onClose = useCallback(() => update({ wizardOpen: false }), [update]);

  // The success splash gives way to the report after a while.
  const { step, report, reportVisible } = state;
  useEffect(() => {
    if (step !== "report" || !report || reportVisible) return;
    const timer = setTimeout(() => update({ reportVisible: true }), kSplashMs);
    return () => clearTimeout(timer);
  }, [step, report, reportVisible, update]);

  const props: Omit<ImportWizardProps, "busy"> = useMemo(
    () => ({
      step: state.step,
      playlistName: state.playlistName,
      importSource: state.importSource,
      spotifyUrl: state.spotifyUrl,
      selectedFile: state.selectedFile,
      preview: state.preview,
      selectedAmbiguous: state.review.selectedAmbiguous,
      lockedSelections: state.review.lockedSelections,
      preferences: state.preferences,
      backupSelection: state.backupSelection,
      report: state.report,
      reportVisible: state.reportVisible,
      savedNotFoundPath: state.savedNotFoundPath,
      notFoundSaveError: state.notFoundSaveError,
      error: state.error,
      unmergedWrite: state.unmergedWrite,
      onNameChange,
      onAcceptName,
      onImportSourceChange,
      onSpotifyUrlChange,
      onPreferencesChange,
      onLoadSpotify,
      onChooseFile,
      onContinueToBackup,
      onToggleAmbiguous,
      onSelectAllAmbiguous,
      onClearAmbiguous,
      onBackupSelectionChange,
      onCreatePlaylist,
      onSaveNotFound,
      onBack,
      onClose,
    }),
    [
      state,
      onNameChange,
      onAcceptName,
      onImportSourceChange,
      onSpotifyUrlChange,
      onPreferencesChange,
      onLoadSpotify,
      onChooseFile,
      onContinueToBackup,
      onToggleAmbiguous,
      onSelectAllAmbiguous,
      onClearAmbiguous,
      onBackupSelectionChange,
      onCreatePlaylist,
      onSaveNotFound,
      onBack,
      onClose,
    ],
  );

  return { wizardOpen: state.wizardOpen, props, startImport, clearErrors, waitingWrite };
}
