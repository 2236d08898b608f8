import { ArrowLeft, ChevronRight, ShieldCheck } from "lucide-react";
import { useMemo } from "react";

import "./preview-step.css";
import type { ImportPreview } from "../platform/records";
import { MatchPreferencesBox } from "./match-preferences-box";
import { ImportResultSection, SummaryBox } from "./result-lists";
import { ReviewAmbiguousList } from "./review-ambiguous-list";
import { ambiguousLines, candidateKeysOf, countPlannedTracks, lineOfKey, sortAmbiguousRows } from "./selection-keys";
import type { ImportWizardProps } from "./wizard-props";

type PreviewStepProps = Pick<
  ImportWizardProps,
  | "selectedFile"
  | "selectedAmbiguous"
  | "lockedSelections"
  | "preferences"
  | "busy"
  | "onPreferencesChange"
  | "onToggleAmbiguous"
  | "onSelectAllAmbiguous"
  | "onClearAmbiguous"
  | "onContinueToBackup"
  | "onBack"
> & { preview: ImportPreview };

// The parts of a preview that do not depend on the picks, made once per
// preview: a list of thousands of lines is not filtered again per click.
function usePreviewLists(preview: ImportPreview) {
  return useMemo(() => {
    const ambiguous = sortAmbiguousRows(ambiguousLines(preview));
    return {
      ambiguous,
      ambiguousLineNumbers: new Set(ambiguous.map((line) => line.lineNumber)),
      allKeys: candidateKeysOf(ambiguous),
      notFound: preview.results.filter((line) => line.status === "notFound" || line.status === "invalid"),
      found: preview.results.filter((line) => line.status === "matched"),
    };
  }, [preview]);
}

export function PreviewStep(props: PreviewStepProps) {
  const { preview, selectedAmbiguous, busy } = props;
  const lists = usePreviewLists(preview);
  const planned = useMemo(() => countPlannedTracks(preview, selectedAmbiguous), [preview, selectedAmbiguous]);
  const notAdded = useMemo(() => {
    const pickedLines = new Set<number>();
    for (const key of selectedAmbiguous) {
      const line = lineOfKey(key);
      if (lists.ambiguousLineNumbers.has(line)) pickedLines.add(line);
    }
    return Math.max(0, preview.notMatchedCount - preview.duplicateCount - pickedLines.size);
  }, [preview, selectedAmbiguous, lists]);
  const summary = preview.scanSummary;
  return (
    <>
      <div className="wizard-body">
        <MatchPreferencesBox value={props.preferences} disabled={busy} onChange={props.onPreferencesChange} />
        <div className="library-filter-summary">
          <span>Dostupné lokálne skladby: {summary.eligibleTracks}</span>
          <span>Vynechané streamingové záznamy: {summary.excludedStreaming}</span>
          <span>Nedostupné súbory: {summary.excludedUnavailable}</span>
        </div>
        <div className="import-summary">
          <SummaryBox
            label={props.selectedFile?.sourceKind === "spotify" ? "Spotify skladby" : "Riadky v TXT"}
            value={preview.requestedCount}
            tone="neutral"
          />
          <SummaryBox label="Budú pridané" value={planned.uniqueTracks} tone="success" />
          <SummaryBox label="Nebudú pridané" value={notAdded} tone="warning" />
          <SummaryBox label="Duplicity" value={planned.duplicateTracks} tone="neutral" />
        </div>
        <ReviewAmbiguousList
          items={lists.ambiguous}
          selected={selectedAmbiguous}
          locked={props.lockedSelections}
          allKeys={lists.allKeys}
          disabled={busy}
          onToggle={props.onToggleAmbiguous}
          onSelectAll={props.onSelectAllAmbiguous}
          onClearAll={props.onClearAmbiguous}
        />
        <ImportResultSection
          title="Nenájdené"
          items={lists.notFound}
          tone="not-found"
          emptyLabel="Všetky požiadavky majú zhodu"
        />
        <ImportResultSection
          title="Nájdené"
          items={lists.found}
          tone="found"
          emptyLabel="Žiadne jednoznačne nájdené skladby"
        />
        <p className="backup-note">
          <ShieldCheck size={16} aria-hidden="true" />
          V ďalšom kroku môžeš zálohovať iba databázu alebo celý zdroj aj so skladbami. Zápis prebehne v jednej
          databázovej transakcii.
        </p>
      </div>
      <div className="wizard-footer">
        <button type="button" className="button secondary" disabled={busy} onClick={props.onBack}>
          <ArrowLeft size={17} aria-hidden="true" />
          Iný zdroj
        </button>
        <button type="button" className="button primary" disabled={busy} onClick={props.onContinueToBackup}>
          Pokračovať
          <ChevronRight size={17} aria-hidden="true" />
        </button>
      </div>
    </>
  );
}
