// The modal import wizard: it draws the import state of the shell and
// reports the user's actions; the shell's handlers call the backend.
import { TriangleAlert, X } from "lucide-react";
import { memo, useEffect, useId, useRef } from "react";

import "./import-wizard.css";
import { useModalFocus } from "../components/use-modal-focus";
import { BackupStep } from "./backup-step";
import { NameStep } from "./name-step";
import { PreviewStep } from "./preview-step";
import { ReportStep } from "./report-step";
import { SourceStep } from "./source-step";
import type { ImportWizardProps, WizardStep } from "./wizard-props";

const stepNumbers: Readonly<Record<WizardStep, number>> = { name: 1, file: 2, preview: 3, backup: 4, report: 4 };
const kStepCount = 4;
const kSegments = Array.from({ length: kStepCount }, (_, index) => index + 1);

function stepTitle(props: ImportWizardProps): string {
  switch (props.step) {
    case "name":
      return "Pomenuj nový playlist";
    case "file":
      return "Vyber zdroj zoznamu skladieb";
    case "preview":
      return "Kontrola pred vytvorením";
    case "backup":
      return "Chceš vytvoriť zálohu?";
    case "report":
      return props.reportVisible ? "Playlist bol vytvorený" : "Playlist bol úspešne vytvorený!";
  }
}

function StepContent(props: ImportWizardProps) {
  switch (props.step) {
    case "name":
      return <NameStep {...props} />;
    case "file":
      return <SourceStep {...props} />;
    case "preview":
      return props.preview && <PreviewStep {...props} preview={props.preview} />;
    case "backup":
      return <BackupStep {...props} />;
    case "report":
      return props.report && <ReportStep {...props} report={props.report} />;
  }
}

function WizardNotice({ tone, title, text }: { tone: "warning" | "error"; title: string; text: string }) {
  return (
    <div className={`notice ${tone} wizard-error`} role="alert">
      <TriangleAlert size={18} aria-hidden="true" />
      <div>
        <strong>{title}</strong>
        <span>{text}</span>
      </div>
    </div>
  );
}

// Memoised: the shell draws again for every Spotify progress event, and
// the wizard's props stay the same objects then.
export const ImportWizard = memo(function ImportWizard(props: ImportWizardProps) {
  const titleId = useId();
  const n = stepNumbers[props.step];
  const title = stepTitle(props);
  // Only its buttons close the wizard: Escape does not.
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog);
  // A new step, the review's arrival, an error: the control that had the
  // focus is gone or disabled, and the browser's next stop would be the
  // close button, where one Enter throws the import away. The heading
  // takes the focus instead, unless the step gave it to a control of its
  // own (the name, the Spotify link). Behind a layer above, that layer
  // hands it over as it closes. Each title is a heading element of its
  // own: an assistive reader announces a focus change, and names a kept
  // element by what it read from it before, so a heading that only
  // changed its text would be heard late, or under the last step's title.
  const header = useRef<HTMLDivElement>(null);
  const heading = useRef<HTMLHeadingElement>(null);
  const { step, preview, report, reportVisible, error } = props;
  useEffect(() => {
    const element = dialog.current;
    if (!element || element.closest("[inert]")) return;
    const active = document.activeElement;
    const inStep = element.contains(active) && !header.current?.contains(active) && !active?.matches(":disabled");
    if (!inStep) heading.current?.focus({ preventScroll: true });
  }, [step, preview, report, reportVisible, error]);
  return (
    <div className="modal-backdrop">
      <div ref={dialog} tabIndex={-1} className="wizard" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <div ref={header} className="wizard-header">
          <div>
            <span className="eyebrow">{props.step === "report" ? "HOTOVO" : `KROK ${n} Z ${kStepCount}`}</span>
            <h2 key={title} ref={heading} id={titleId} tabIndex={-1}>
              {title}
            </h2>
          </div>
          <button type="button" className="modal-close" aria-label="Zavrieť" disabled={props.busy} onClick={props.onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <div className="wizard-progress">
          {kSegments.map((segment) => (
            <span key={segment} className={segment <= n ? "active" : undefined} />
          ))}
        </div>
        {props.unmergedWrite && <WizardNotice tone="warning" title="Playlist bol uložený" text={props.unmergedWrite} />}
        {props.error && <WizardNotice tone="error" title="Operácia nebola vykonaná" text={props.error} />}
        <StepContent {...props} />
      </div>
    </div>
  );
});
