// What the page shows while no library is open: the drives on which an
// Engine DJ library was found, and the ways to open one or to restore a
// backup.
import { FolderOpen, HardDrive, RefreshCw, RotateCcw } from "lucide-react";
import { useRef } from "react";

import "./drive-screen.css";
import { useScreenHeading } from "../components/focus-lost";
import type { Language } from "../i18n/languages";
import type { DetectedMedia } from "../platform/records";
import { DriveCard } from "./drive-card";

export type DriveScreenProps = {
  candidates: readonly DetectedMedia[];
  language: Language;
  // False until the first detection has answered: the busy line tells
  // that it runs, and neither cards nor "nothing found" show yet.
  detected: boolean;
  busy: boolean;
  onDetect: () => void;
  onChoose: () => void;
  onSelect: (media: DetectedMedia) => void;
  onRestore: () => void;
};

export function DriveScreen(props: DriveScreenProps) {
  const { candidates, language, detected, onDetect, onChoose, onSelect, onRestore } = props;
  // Before the first detection has even started (the page's first frame)
  // no button may start another operation beside it.
  const busy = props.busy || !detected;
  // Back from a library, or a detection done: its button may have gone.
  const heading = useRef<HTMLHeadingElement>(null);
  useScreenHeading(heading, busy);
  return (
    <section className="drive-screen">
      <div className="drive-hero">
        <span className="eyebrow">PRIPOJENÉ MÉDIÁ</span>
        <h1 ref={heading} tabIndex={-1}>
          Vyber Engine DJ disk
        </h1>
        <p>
          Aplikácia skontrolovala pripojené disky a ponúka iba médiá s priečinkom{" "}
          <code>Engine Library/Database2</code>.
        </p>
        <div className="hero-actions">
          <button type="button" className="button secondary" disabled={busy} onClick={onRestore}>
            <RotateCcw size={18} aria-hidden="true" />
            Obnoviť zo zálohy
          </button>
          <button type="button" className="button secondary" disabled={busy} onClick={onChoose}>
            <FolderOpen size={18} aria-hidden="true" />
            Vybrať ručne
          </button>
          <button type="button" className="button primary" disabled={busy} onClick={onDetect}>
            <RefreshCw size={18} aria-hidden="true" />
            Znova skontrolovať
          </button>
        </div>
      </div>
      {candidates.length > 0 && (
        <div className="drive-grid">
          {candidates.map((media) => (
            <DriveCard key={media.root} media={media} language={language} busy={busy} onSelect={onSelect} />
          ))}
        </div>
      )}
      {candidates.length === 0 && detected && (
        <div className="no-drives">
          <div className="drive-illustration">
            <HardDrive size={52} strokeWidth={1.45} aria-hidden="true" />
          </div>
          <h2>Nenašlo sa žiadne Engine DJ médium</h2>
          <p>Pripoj USB disk a klikni na „Znova skontrolovať“, alebo vyber koreň disku ručne.</p>
        </div>
      )}
    </section>
  );
}
