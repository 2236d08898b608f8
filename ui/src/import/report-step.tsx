import { Check, CircleCheck, Download, ShieldCheck, TriangleAlert } from "lucide-react";

import "./report-step.css";
import type { CreatePlaylistResult } from "../platform/records";
import { ReportGroup, SummaryBox } from "./result-lists";
import type { ImportWizardProps } from "./wizard-props";

// The requested texts that the user may save as a TXT list: only the lines
// that found nothing; invalid lines are not worth saving.
export function notFoundRequests(report: CreatePlaylistResult): string[] {
  return report.notAdded.filter((line) => line.status === "notFound").map((line) => line.requested);
}

type ReportStepProps = Pick<
  ImportWizardProps,
  "selectedFile" | "reportVisible" | "savedNotFoundPath" | "notFoundSaveError" | "busy" | "onSaveNotFound" | "onClose"
> & { report: CreatePlaylistResult };

export function ReportStep(props: ReportStepProps) {
  const { report, busy } = props;
  if (!props.reportVisible) {
    return (
      <>
        <div className="wizard-body">
          <div className="creation-success-splash" role="status">
            <Check size={42} aria-hidden="true" />
            <span>Playlist bol úspešne vytvorený!</span>
          </div>
        </div>
        <div className="wizard-footer" />
      </>
    );
  }
  return (
    <>
      <div className="wizard-body report-step">
        <div className="report-success">
          <Check aria-hidden="true" />
          <h3 translate="no">{report.playlistName}</h3>
          <p>
            {"Pridaných "}
            {report.addedCount}
            {" skladieb z "}
            {report.requestedCount}
            {" "}
            {props.selectedFile?.sourceKind === "spotify" ? "položiek Spotify" : "riadkov TXT"}
            {". Preskočených duplicít: "}
            {report.duplicateCount}
            {". Integrita databázy: "}
            {report.integrity.toUpperCase()}
            {"."}
          </p>
        </div>
        <div className="import-summary">
          <SummaryBox label="Zaradené" value={report.addedCount} tone="success" />
          <SummaryBox label="Nezaradené do playlistu" value={report.notAddedCount} tone="error" />
          <SummaryBox label="Duplicity" value={report.duplicateCount} tone="neutral" />
          <SummaryBox label="Playlist ID" value={report.playlistId} tone="neutral" />
        </div>
        <ReportGroup title="Zaradené skladby" items={report.added} success />
        <ReportGroup title="Duplicitné skladby" items={report.duplicates} duplicate />
        <ReportGroup title="Nezaradené do playlistu" items={report.notAdded} />
        {props.savedNotFoundPath && (
          <div className="notice success report-export-status">
            <CircleCheck size={18} aria-hidden="true" />
            <div>
              <strong>Zoznam nenájdených skladieb bol uložený</strong>
              <span translate="no">{props.savedNotFoundPath}</span>
            </div>
          </div>
        )}
        {props.notFoundSaveError && (
          <div className="notice error report-export-status">
            <TriangleAlert size={18} aria-hidden="true" />
            <div>
              <strong>TXT sa nepodarilo uložiť</strong>
              <span>{props.notFoundSaveError}</span>
            </div>
          </div>
        )}
        {report.backup ? (
          <p className="backup-path">
            <ShieldCheck size={16} aria-hidden="true" />
            <span>
              Záloha: <strong translate="no">{report.backup.destination}</strong>
            </span>
          </p>
        ) : (
          <p className="backup-path skipped">
            <TriangleAlert size={16} aria-hidden="true" />
            Záloha bola na základe tvojej voľby preskočená.
          </p>
        )}
      </div>
      <div className="wizard-footer">
        {notFoundRequests(report).length > 0 && (
          <button type="button" className="button secondary" disabled={busy} onClick={props.onSaveNotFound}>
            <Download size={17} aria-hidden="true" />
            Uložiť nenájdené ako TXT
          </button>
        )}
        <button type="button" className="button primary" disabled={busy} onClick={props.onClose}>
          <Check size={17} aria-hidden="true" />
          Zavrieť report
        </button>
      </div>
    </>
  );
}
