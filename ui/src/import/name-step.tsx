import { ChevronRight } from "lucide-react";
import { useId } from "react";

import "./name-step.css";
import type { ImportWizardProps } from "./wizard-props";

const kNameLimit = 200;

export function NameStep(props: Pick<ImportWizardProps, "playlistName" | "onNameChange" | "onAcceptName" | "onClose">) {
  const inputId = useId();
  return (
    <>
      <div className="wizard-body">
        <div className="name-step">
          <label htmlFor={inputId}>Názov playlistu</label>
          <input
            id={inputId}
            type="text"
            autoFocus
            maxLength={kNameLimit}
            placeholder="Napr. Svadba – hlavný playlist"
            value={props.playlistName}
            onChange={(event) => props.onNameChange(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") props.onAcceptName();
            }}
          />
          <p>Nový playlist sa vytvorí v hlavnej úrovni. Existujúce playlisty sa nezmenia.</p>
        </div>
      </div>
      <div className="wizard-footer">
        <button type="button" className="button secondary" onClick={props.onClose}>
          Zrušiť
        </button>
        <button type="button" className="button primary" onClick={props.onAcceptName}>
          Pokračovať
          <ChevronRight size={17} aria-hidden="true" />
        </button>
      </div>
    </>
  );
}
