// The review of ambiguous lines: every candidate behind a check box, in two
// groups, paged, with select-all and clear-all.
import { Check } from "lucide-react";
import { memo, useMemo, useState } from "react";

import type { PreviewLine } from "../platform/records";
import { CandidateComparison } from "./candidate-comparison";
import { candidateKey, type KeySet } from "./selection-keys";

const kPageSize = 25;

export type ReviewAmbiguousListProps = {
  items: readonly PreviewLine[]; // the ambiguous lines in pick order
  selected: KeySet;
  locked: KeySet;
  allKeys: readonly string[];
  disabled: boolean;
  onToggle: (key: string) => void;
  onSelectAll: (keys: readonly string[]) => void;
  onClearAll: () => void;
};

const AmbiguousRequest = memo(function AmbiguousRequest(props: {
  line: PreviewLine;
  selected: KeySet;
  locked: KeySet;
  disabled: boolean;
  onToggle: (key: string) => void;
}) {
  const { line, selected, locked, disabled, onToggle } = props;
  const several = line.candidateTracks.length > 1;
  return (
    <div className="ambiguous-request">
      <div className="ambiguous-request-title">
        <span className="line-number">{line.lineNumber}</span>
        <div>
          <strong translate="no">{line.requested}</strong>
          <small>{line.reason}</small>
        </div>
      </div>
      <div className="ambiguous-candidates">
        {line.candidateTracks.map((track, index) => {
          const key = candidateKey(line.lineNumber, track);
          const id = `candidate-${line.lineNumber}-${index}`;
          return (
            <label key={key} className="ambiguous-candidate">
              {/* Named as a sentence, the action and the library's track; the rest describes it. */}
              <span hidden id={`${id}-action`}>
                Pridať do playlistu:
              </span>
              <input
                type="checkbox"
                aria-labelledby={`${id}-action ${id}-library`}
                aria-describedby={`${id}-meta`}
                checked={selected.has(key)}
                disabled={disabled}
                onChange={() => onToggle(key)}
              />
              <span className="custom-checkbox">
                <Check size={13} strokeWidth={3} aria-hidden="true" />
              </span>
              <div>
                {locked.has(key) && <span className="locked-badge">Uzamknuté</span>}
                <CandidateComparison
                  id={id}
                  requestedArtist={line.requestedArtist}
                  requestedTitle={line.requestedTitle}
                  track={track}
                  preferred={several && index === 0}
                />
              </div>
            </label>
          );
        })}
      </div>
    </div>
  );
});

function AmbiguityGroup(props: { title: string; lines: readonly PreviewLine[]; shown: number } & RowProps) {
  const { title, lines, shown, ...row } = props;
  if (lines.length === 0) return null;
  return (
    <div className="ambiguity-group">
      <div className="ambiguity-group-heading">
        <span>{title}</span>
        <span>{lines.length} skladieb</span>
      </div>
      {lines.slice(0, shown).map((line) => (
        <AmbiguousRequest key={line.lineNumber} line={line} {...row} />
      ))}
    </div>
  );
}

type RowProps = Pick<ReviewAmbiguousListProps, "selected" | "locked" | "disabled" | "onToggle">;

export const ReviewAmbiguousList = memo(function ReviewAmbiguousList(props: ReviewAmbiguousListProps) {
  const { items, selected, allKeys, disabled } = props;
  // The page size belongs to this mounted list: a re-run keeps it, leaving
  // the step starts again at the first page.
  const [shown, setShown] = useState(kPageSize);
  const [similar, exact] = useMemo(
    () => [
      items.filter((line) => line.ambiguityKind !== "multipleExact"),
      items.filter((line) => line.ambiguityKind === "multipleExact"),
    ],
    [items],
  );
  const allKeySet = useMemo(() => new Set(allKeys), [allKeys]);
  const selectedCount = useMemo(() => {
    let count = 0;
    for (const key of selected) if (allKeySet.has(key)) count += 1;
    return count;
  }, [selected, allKeySet]);
  const row: RowProps = { selected, locked: props.locked, disabled, onToggle: props.onToggle };
  return (
    <section className="import-section ambiguous-section">
      <div className="import-section-heading ambiguous-heading">
        <span>Nejednoznačné</span>
        <small>
          {items.length}
          {" riadkov · Vybrané"}
          {" "}
          {selectedCount}
          {" z"}
          {" "}
          {allKeys.length}
          {" možností"}
        </small>
        <div className="selection-actions">
          <button
            type="button"
            disabled={disabled || allKeys.length === 0}
            onClick={() => props.onSelectAll(allKeys)}
          >
            Vybrať všetky
          </button>
          <button type="button" disabled={disabled || selected.size === 0} onClick={props.onClearAll}>
            Zrušiť všetky
          </button>
        </div>
      </div>
      <div className="ambiguous-results">
        {items.length === 0 ? (
          <div className="import-empty">Žiadne nejednoznačné skladby</div>
        ) : (
          <>
            <AmbiguityGroup title="Bez presnej zhody" lines={similar} shown={shown} {...row} />
            <AmbiguityGroup title="Viac alternatív" lines={exact} shown={shown} {...row} />
            {(similar.length > shown || exact.length > shown) && (
              <button type="button" className="button secondary" onClick={() => setShown((n) => n + kPageSize)}>
                Zobraziť ďalšie skladby
              </button>
            )}
          </>
        )}
      </div>
    </section>
  );
});
