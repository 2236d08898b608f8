// The full-window overlays of the import's long operations.
import { HardDrive, LoaderCircle, Music2, ShieldCheck } from "lucide-react";
import { type ReactNode, useEffect, useId, useRef, useState, useSyncExternalStore } from "react";

import "./progress-overlays.css";
import { useModalFocus } from "../components/use-modal-focus";

import type { Language } from "../i18n/languages";
import { spotifyOverlayTexts } from "../i18n/spotify-overlay-texts";
import { translateText } from "../i18n/translate-text";
import type { SpotifyProgress } from "../platform/records";
import { type ProgressStore, stageText, toProgressView } from "./progress-store";

const kTickMs = 500;
const kPatienceSeconds = 15;

// The busy dialog of an overlay, named by its heading `titleId`. It has no
// control: the panel holds the focus itself until it goes.
function OverlayDialog(props: {
  backdropClassName: string;
  className: string;
  titleId: string;
  live?: "polite" | "assertive";
  children: ReactNode;
}) {
  const panel = useRef<HTMLDivElement>(null);
  useModalFocus(panel);
  return (
    <div className={props.backdropClassName} aria-live={props.live}>
      <div
        ref={panel}
        tabIndex={-1}
        className={props.className}
        role="dialog"
        aria-modal="true"
        aria-busy="true"
        aria-labelledby={props.titleId}
      >
        {props.children}
      </div>
    </div>
  );
}

// Seconds since the overlay was first drawn.
function useElapsedSeconds(): number {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    const start = Date.now();
    const timer = setInterval(() => setSeconds(Math.trunc((Date.now() - start) / 1000)), kTickMs);
    return () => clearInterval(timer);
  }, []);
  return seconds;
}

// Redrawn by the store alone: a progress message reaches nothing else.
export function ImportProgressOverlay(props: { language: Language; store: ProgressStore }) {
  const { language, store } = props;
  const snapshot = useSyncExternalStore(store.subscribe, store.getSnapshot);
  const seconds = useElapsedSeconds();
  const titleId = useId();
  const view = toProgressView(snapshot);
  const stage = translateText(stageText(snapshot.stage), language);
  return (
    <OverlayDialog
      backdropClassName="spotify-loading-backdrop"
      className="spotify-loading-splash import-loading-splash"
      titleId={titleId}
    >
      <LoaderCircle className="spin" size={54} aria-hidden="true" />
      <h2 id={titleId}>{translateText("Spracúvam playlist", language)}</h2>
      <p role="status">{stage}</p>
      {view.determinate ? (
        <div
          className="spotify-loading-progress determinate"
          role="progressbar"
          aria-label={stage}
          aria-valuemin={0}
          aria-valuemax={view.total}
          aria-valuenow={view.completed}
        >
          <div style={{ width: `${view.percent}%` }} />
        </div>
      ) : (
        <div className="spotify-loading-progress indeterminate" role="progressbar" aria-label={stage}>
          <div />
        </div>
      )}
      {view.determinate && (
        <span className="spotify-loading-percent">
          {view.completed} / {view.total} · {view.percent}%
        </span>
      )}
      <p>
        {translateText("Priebeh aktuálneho kroku", language)} · {seconds} s
      </p>
      {seconds >= kPatienceSeconds && (
        <p>{translateText("Stále pracujem. Rýchlosť závisí aj od USB disku a veľkosti knižnice.", language)}</p>
      )}
    </OverlayDialog>
  );
}

export function SpotifyProgressOverlay(props: { language: Language; progress: SpotifyProgress }) {
  const { loaded, expected } = props.progress;
  const determinate = expected > 0;
  const percent = determinate ? Math.min(100, Math.round((loaded / expected) * 100)) : 0;
  const texts = spotifyOverlayTexts(props.language, loaded, expected);
  const titleId = useId();
  return (
    <OverlayDialog
      backdropClassName="spotify-loading-backdrop"
      className="spotify-loading-splash"
      titleId={titleId}
      live="polite"
    >
      <div className="spotify-loading-icon" aria-hidden="true">
        <Music2 size={36} />
      </div>
      <span className="eyebrow">{texts.eyebrow}</span>
      <h2 id={titleId}>{texts.title}</h2>
      <p>{texts.detail}</p>
      {determinate ? (
        <div
          className="spotify-loading-progress determinate"
          role="progressbar"
          aria-valuemin={0}
          aria-valuemax={expected}
          aria-valuenow={loaded}
        >
          <div style={{ width: `${percent}%` }} />
        </div>
      ) : (
        <div className="spotify-loading-progress indeterminate" role="progressbar" aria-valuemin={0}>
          <div />
        </div>
      )}
      {determinate && <span className="spotify-loading-percent">{percent}%</span>}
    </OverlayDialog>
  );
}

export function BackupSplash() {
  const titleId = useId();
  return (
    <OverlayDialog backdropClassName="backup-splash-backdrop" className="backup-splash" titleId={titleId} live="assertive">
      <div className="backup-animation" aria-hidden="true">
        <span className="backup-orbit" />
        <span className="backup-orbit second" />
        <HardDrive className="backup-drive" size={38} />
        <ShieldCheck className="backup-shield" size={22} />
      </div>
      <span className="eyebrow">ZÁLOHOVANIE PREBIEHA</span>
      <h2 id={titleId}>Vytváram bezpečnú zálohu</h2>
      <p>Kopírujem vybraný rozsah do jedného súboru a overujem databázy. Zdroj neodpájaj.</p>
      <div className="backup-progress" />
    </OverlayDialog>
  );
}
