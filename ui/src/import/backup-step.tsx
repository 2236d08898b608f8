import { ArrowLeft, Check, Database, HardDrive, ListMusic, type LucideIcon, ShieldCheck, ShieldOff, TriangleAlert } from "lucide-react";

import "./backup-step.css";
import type { BackupSelection, ImportWizardProps } from "./wizard-props";

const options: readonly { mode: BackupSelection; label: string; Icon: LucideIcon }[] = [
  { mode: "none", label: "Bez zálohy", Icon: ShieldOff },
  { mode: "complete", label: "Zálohovať databázu aj skladby", Icon: HardDrive },
  { mode: "database", label: "Zálohovať iba databázu", Icon: Database },
];

export function BackupStep(
  props: Pick<
    ImportWizardProps,
    "backupSelection" | "busy" | "unmergedWrite" | "onBackupSelectionChange" | "onCreatePlaylist" | "onBack"
  >,
) {
  const { backupSelection, busy } = props;
  // A saved playlist is not written again, whatever the name check would say.
  const written = props.unmergedWrite !== null;
  return (
    <>
      <div className="wizard-body">
        <div className="backup-choice">
          <div className="backup-choice-icon">
            <ShieldCheck size={32} aria-hidden="true" />
          </div>
          <h3>Ako chceš pokračovať?</h3>
          <p>
            Databázová záloha je rýchla a obnoví iba Engine DJ databázy. Kompletná záloha uloží celý obsah zdroja
            vrátane hudobných súborov. Obe zálohy sa ukladajú ako jeden overený súbor mimo zdroja.
          </p>
          <div className="backup-options" role="group" aria-label="Možnosti zálohy">
            {options.map(({ mode, label, Icon }) => (
              <label key={mode} className={backupSelection === mode ? "backup-option selected" : "backup-option"}>
                <input
                  type="checkbox"
                  checked={backupSelection === mode}
                  disabled={busy}
                  onChange={() => props.onBackupSelectionChange(mode)}
                />
                <span className="custom-checkbox">
                  <Check size={13} strokeWidth={3} aria-hidden="true" />
                </span>
                <Icon size={20} aria-hidden="true" />
                <span>{label}</span>
              </label>
            ))}
          </div>
          <div className="notice warning backup-warning">
            <TriangleAlert size={18} aria-hidden="true" />
            <div>
              <strong>Záloha je odporúčaná, nie však povinná</strong>
              <span>Databázová kontrola a bezpečná transakcia zostanú aktívne.</span>
            </div>
          </div>
        </div>
      </div>
      <div className="wizard-footer">
        <button type="button" className="button secondary" disabled={busy} onClick={props.onBack}>
          <ArrowLeft size={17} aria-hidden="true" />
          Späť
        </button>
        <button
          type="button"
          className="button primary create-playlist"
          disabled={busy || written}
          onClick={props.onCreatePlaylist}
        >
          <ListMusic size={17} aria-hidden="true" />
          Vytvoriť playlist
        </button>
      </div>
    </>
  );
}
