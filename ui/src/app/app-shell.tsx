// The root of the page: all application state, the boot, the busy line and
// the error notice, and the frame around the screens.
import { useCallback, useEffect, useState } from "react";

import "./app-shell.css";
import { AboutDialog } from "../about/about-dialog";
import { PageLayer } from "../components/page-layer";
import { DriveScreen } from "../drives/drive-screen";
import type { Language } from "../i18n/languages";
import { storeLanguage } from "../i18n/stored-language";
import { ImportOverlays, showsImportOverlay } from "../import/import-overlays";
import { ImportWizard } from "../import/import-wizard";
import { createProgressStore } from "../import/progress-store";
import { useImportWizard, type WaitingWrite } from "../import/use-import-wizard";
import { LibraryScreen } from "../library/library-screen";
import type { DetectedMedia, PlaylistTree } from "../platform/records";
import { RestoreDialog } from "../restore/restore-dialog";
import { useRestore } from "../restore/use-restore";
import { UpdatePanel } from "../updates/update-panel";
import { AppFooter } from "./app-footer";
import { BootScreen } from "./boot-screen";
import { BusyLine } from "./busy-line";
import { GlobalErrorNotice } from "./global-error-notice";
import { TopBar } from "./top-bar";
import { useBoot } from "./use-boot";
import { useBusy } from "./use-busy";
import { useGlobalError } from "./use-global-error";
import { useLanguage } from "./use-language";
import { useMediaLibrary } from "./use-media-library";
import { useSpotifyProgress } from "./use-spotify-progress";

// The playlist that waits in the log of the library shown, until its tree
// holds it.
function waitingPlaylist(write: WaitingWrite | null, root: string, tree: PlaylistTree | null): string | null {
  if (!write || write.root !== root) return null;
  return tree?.roots.some((node) => node.title === write.playlistName) ? null : write.playlistName;
}

export function AppShell() {
  const { currentLanguage, languageRef, selectLanguage } = useLanguage();
  const shellReady = useBoot(selectLanguage);
  const { busyState, isBusy, busyText, runBusy, setBusyState } = useBusy();
  const notice = useGlobalError(languageRef);
  const library = useMediaLibrary(runBusy, notice, languageRef);
  // Shown by the Spotify overlay of the import.
  const { spotifyProgress, setSpotifyProgress } = useSpotifyProgress();
  // The import preview's progress, outside the state: its messages redraw
  // only the overlay.
  const [progressStore] = useState(createProgressStore);
  // Opens the About dialog over the shell.
  const [aboutOpen, setAboutOpen] = useState(false);
  const wizard = useImportWizard({
    inspection: library.inspection,
    playlists: library.playlistList,
    languageRef,
    isBusy,
    setBusyState,
    progressStore,
    setSpotifyProgress,
    openLibrary: library.openLibrary,
  });

  const { detectMedia } = library;
  const restore = useRestore(runBusy, languageRef, detectMedia);
  useEffect(() => {
    if (shellReady) void detectMedia();
  }, [shellReady, detectMedia]);

  // Notices hold texts mapped in the previous language: they go.
  const { clearError } = notice;
  const { clearErrors: clearWizardErrors } = wizard;
  const { clearRestoreError } = restore;
  const changeLanguage = useCallback(
    (code: Language) => {
      storeLanguage(code);
      selectLanguage(code);
      clearError();
      clearWizardErrors();
      clearRestoreError();
    },
    [selectLanguage, clearError, clearWizardErrors, clearRestoreError],
  );
  const openAbout = useCallback(() => setAboutOpen(true), []);
  const closeAbout = useCallback(() => setAboutOpen(false), []);
  const { openLibrary } = library;
  const openDrive = useCallback((media: DetectedMedia) => void openLibrary(media.root), [openLibrary]);

  if (!shellReady) return <BootScreen />;
  // The modal layers from the bottom up: each one makes everything below
  // it inert. The busy line belongs to none: it is no control and tells
  // what the layer above waits for.
  const wizardShown = library.inspection !== null && wizard.wizardOpen;
  const overlayShown = showsImportOverlay(busyState);
  const restoreShown = Boolean(restore.restoreInfo || restore.restoreError || restore.restoreResult);
  const aboveOverlay = restoreShown || aboutOpen;
  const aboveWizard = overlayShown || aboveOverlay;
  const abovePage = wizardShown || aboveWizard;
  return (
    <main className="app-shell">
      <PageLayer inert={abovePage}>
        <TopBar
          language={currentLanguage}
          onLanguageChange={changeLanguage}
          editable={library.inspection?.editable === true}
          onOpenAbout={openAbout}
        />
        <UpdatePanel />
      </PageLayer>
      {busyText && <BusyLine text={busyText} />}
      <PageLayer inert={abovePage}>
        {notice.globalError && <GlobalErrorNotice message={notice.globalError} />}
        {library.inspection ? (
          <LibraryScreen
            inspection={library.inspection}
            playlistBrowser={library.playlistBrowser}
            filteredTree={library.filteredTree}
            selectedPlaylist={library.selectedPlaylist}
            playlistTracks={library.playlistTracks}
            onShowTrackRows={library.showTrackRows}
            playlistSearch={library.playlistSearch}
            onSearchChange={library.setPlaylistSearch}
            busy={isBusy}
            onBack={library.returnToDrives}
            onOpenPlaylist={library.openPlaylist}
            onImport={wizard.startImport}
            waitingPlaylist={waitingPlaylist(wizard.waitingWrite, library.inspection.root, library.playlistBrowser)}
          />
        ) : (
          <DriveScreen
            candidates={library.mediaCandidates}
            language={currentLanguage}
            detected={library.detected}
            busy={isBusy}
            onDetect={detectMedia}
            onChoose={library.pickMediaManually}
            onSelect={openDrive}
            onRestore={restore.chooseBackupArchive}
          />
        )}
        <AppFooter />
      </PageLayer>
      <PageLayer inert={aboveWizard}>{wizardShown && <ImportWizard {...wizard.props} busy={isBusy} />}</PageLayer>
      <PageLayer inert={aboveOverlay}>
        <ImportOverlays
          busyState={busyState}
          language={currentLanguage}
          progressStore={progressStore}
          spotifyProgress={spotifyProgress}
        />
      </PageLayer>
      <PageLayer inert={aboutOpen}>
        {restoreShown && (
          <RestoreDialog
            info={restore.restoreInfo}
            target={restore.restoreTargetPath}
            result={restore.restoreResult}
            error={restore.restoreError}
            busy={busyState === "restoring"}
            onChooseBackup={restore.chooseBackupArchive}
            onChooseTarget={restore.chooseRestoreTarget}
            onRestore={restore.runRestore}
            onClose={restore.closeRestoreDialog}
          />
        )}
      </PageLayer>
      {aboutOpen && <AboutDialog onClose={closeAbout} />}
    </main>
  );
}
