// The restore dialog: the archive's summary, the choice of target, the
// warning of what will be replaced, and the outcome. Paths are the user's
// own names, never translated.
import { CircleCheck, FileUp, FolderOpen, LoaderCircle, RotateCcw, TriangleAlert, X } from "lucide-react";

import { useId, useRef } from "react";

import "./restore-dialog.css";
import { useModalFocus } from "../components/use-modal-focus";
import { formatBytes } from "../format/format-bytes";
import type { BackupInspection, RestoreResult } from "../platform/records";
import { formatCreatedAt } from "./created-at";

export type RestoreDialogProps = {
  info: BackupInspection | null;
  target: string;
  result: RestoreResult | null;
  error: string | null;
  busy: boolean; // a restore runs
  onChooseBackup: () => void;
  onChooseTarget: () => void;
  onRestore: () => void;
  onClose: () => void;
};

// Clicks on the backdrop do nothing: the close button and Escape close,
// but not while the restore runs.
export function RestoreDialog(props: RestoreDialogProps) {
  const { result, error, busy, onClose } = props;
  const titleId = useId();
  const dialog = useRef<HTMLElement>(null);
  useModalFocus(dialog, busy ? undefined : onClose);
  return (
    <div className="restore-backdrop" role="presentation">
      <section ref={dialog} tabIndex={-1} className="restore-dialog" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <button type="button" className="modal-close" aria-label="Zavrieť" disabled={busy} onClick={onClose}>
          <X size={20} aria-hidden="true" />
        </button>
        <div className="restore-hero-icon">
          <RotateCcw size={32} aria-hidden="true" />
        </div>
        <span className="eyebrow">OBNOVENIE ZO ZÁLOHY</span>
        <h2 id={titleId}>{result ? "Obsah zdroja bol obnovený" : "Obnoviť pôvodný obsah zdroja"}</h2>
        {result ? <RestoreSuccess result={result} /> : <RestoreChoices {...props} />}
        {error && (
          <div className="notice error restore-error" role="alert">
            <TriangleAlert size={18} aria-hidden="true" />
            <div>{error}</div>
          </div>
        )}
      </section>
    </div>
  );
}

// Counts are written without digit grouping.
function RestoreSuccess({ result }: { result: RestoreResult }) {
  return (
    <div className="notice success restore-result">
      <CircleCheck size={19} aria-hidden="true" />
      <div>
        <strong>{result.mode === "complete" ? "Kompletná záloha" : "Iba databáza"}</strong>
        <span>
          <span translate="no">{result.target}</span>
          {" · "}
          {String(result.restoredFileCount)}
          {" súborov · "}
          {formatBytes(result.restoredBytes)}
        </span>
      </div>
    </div>
  );
}

function RestoreChoices({ info, target, busy, onChooseBackup, onChooseTarget, onRestore }: RestoreDialogProps) {
  const complete = info?.mode === "complete";
  return (
    <>
      {info && (
        <div className="restore-summary">
          <strong>{complete ? "Kompletná záloha vrátane skladieb" : "Záloha iba databázy"}</strong>
          <span>
            Pôvodný zdroj: <span translate="no">{info.source}</span>
          </span>
          <span>
            {String(info.fileCount)}
            {" súborov · "}
            {formatBytes(info.totalBytes)}
            {" · "}
            {formatCreatedAt(info.createdAt)}
          </span>
        </div>
      )}
      <button type="button" className="button secondary restore-picker" disabled={busy} onClick={onChooseBackup}>
        <FileUp size={18} aria-hidden="true" />
        <span>Vybrať inú zálohu</span>
      </button>
      <button type="button" className="button secondary restore-picker" disabled={busy} onClick={onChooseTarget}>
        <FolderOpen size={18} aria-hidden="true" />
        <span translate={target ? "no" : undefined}>{target || "Vybrať zdroj na obnovenie"}</span>
      </button>
      {info && (
        <div className="notice warning restore-warning">
          <TriangleAlert size={18} aria-hidden="true" />
          <div>
            <strong>Existujúci obsah vo vybranom rozsahu bude nahradený</strong>
            <span>
              {complete
                ? "Kompletná záloha nahradí celý obsah zdroja."
                : "Databázová záloha nahradí iba priečinok Engine Library/Database2; skladby zostanú bez zmeny."}
            </span>
          </div>
        </div>
      )}
      <button
        type="button"
        className="button primary restore-confirm"
        disabled={busy || !info || !target}
        onClick={onRestore}
      >
        {busy ? <LoaderCircle className="spin" size={18} aria-hidden="true" /> : <RotateCcw size={18} aria-hidden="true" />}
        Potvrdiť a obnoviť
      </button>
    </>
  );
}
