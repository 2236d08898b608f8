// The overlay of the import's long operation now running, above everything.
import type { BusyState } from "../app/busy-state";
import type { Language } from "../i18n/languages";
import type { SpotifyProgress } from "../platform/records";
import { BackupSplash, ImportProgressOverlay, SpotifyProgressOverlay } from "./progress-overlays";
import type { ProgressStore } from "./progress-store";

const kOverlayStates: ReadonlySet<BusyState> = new Set(["reading-spotify", "reading-list", "backing-up"]);

export const showsImportOverlay = (busyState: BusyState) => kOverlayStates.has(busyState);

export function ImportOverlays(props: {
  busyState: BusyState;
  language: Language;
  progressStore: ProgressStore;
  spotifyProgress: SpotifyProgress;
}) {
  switch (props.busyState) {
    case "reading-spotify":
      return <SpotifyProgressOverlay language={props.language} progress={props.spotifyProgress} />;
    case "reading-list":
      return <ImportProgressOverlay language={props.language} store={props.progressStore} />;
    case "backing-up":
      return <BackupSplash />;
    default:
      return null;
  }
}
