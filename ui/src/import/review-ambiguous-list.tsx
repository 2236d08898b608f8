// The review of ambiguous lines: every candidate behind a check box, in two
// groups of one long list, with select-all and clear-all. Each line is one
// Tab stop: the arrows move between its candidates and Space picks one.
import { Check } from "lucide-react";
import { type KeyboardEvent, memo, useCallback, useMemo, useRef, useState } from "react";

import "./result-lists.css";
import "./review-ambiguous-list.css";
import { VirtualList } from "../components/virtual-list";
import type { PreviewLine } from "../platform/records";
import { CandidateComparison } from "./candidate-comparison";
import { candidateKey, type KeySet } from "./selection-keys";

// The height of a line with two candidates before it is measured.
const kLineHeight = 250;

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

type RowProps = Pick<ReviewAmbiguousListProps, "selected" | "locked" | "disabled" | "onToggle">;

// The keys that move between the candidates of a line, and which way.
const kSteps: Readonly<Record<string, number>> = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };

const AmbiguousRequest = memo(function AmbiguousRequest(props: { line: PreviewLine } & RowProps) {
  const { line, selected, locked, disabled, onToggle } = props;
  const count = line.candidateTracks.length;
  // The candidate that Tab stops at: the one last focused, at first the
  // first.
  const [stop, setStop] = useState(0);
  const boxes = useRef<(HTMLInputElement | null)[]>([]);
  const onKeyDown = (event: KeyboardEvent) => {
    const step = kSteps[event.key];
    if (!step || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    event.preventDefault();
    boxes.current[Math.min(count - 1, Math.max(0, stop + step))]?.focus();
  };
  const prefix = `candidate-${line.lineNumber}`;
  return (
    <div className="ambiguous-request" role="group" aria-labelledby={`${prefix}-request`} onKeyDown={onKeyDown}>
      <div className="ambiguous-request-title">
        <span className="line-number">{line.lineNumber}</span>
        <div>
          <strong id={`${prefix}-request`} translate="no">
            {line.requested}
          </strong>
          <small>{line.reason}</small>
        </div>
      </div>
      <div className="ambiguous-candidates">
        {line.candidateTracks.map((track, index) => {
          const key = candidateKey(line.lineNumber, track);
          const id = `${prefix}-${index}`;
          return (
            <label key={key} className="ambiguous-candidate">
              {/* Named as a sentence, the action and the library's track; the rest describes it. */}
              <span hidden id={`${id}-action`}>
                Pridať do playlistu:
              </span>
              <input
                ref={(box) => {
                  boxes.current[index] = box;
                }}
                type="checkbox"
                tabIndex={index === Math.min(stop, count - 1) ? 0 : -1}
                aria-labelledby={`${id}-action ${id}-library`}
                aria-describedby={`${id}-meta`}
                checked={selected.has(key)}
                disabled={disabled}
                onFocus={() => setStop(index)}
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
                  preferred={count > 1 && index === 0}
                />
              </div>
            </label>
          );
        })}
      </div>
    </div>
  );
});

// The rows of the list: each group's heading, then its lines.
type ReviewRow = { group: string; count: number } | { line: PreviewLine };

function groupRows(title: string, lines: readonly PreviewLine[]): ReviewRow[] {
  return lines.length === 0 ? [] : [{ group: title, count: lines.length }, ...lines.map((line) => ({ line }))];
}

const rowKey = (row: ReviewRow) => ("line" in row ? row.line.lineNumber : `group ${row.group}`);

export const ReviewAmbiguousList = memo(function ReviewAmbiguousList(props: ReviewAmbiguousListProps) {
  const { items, selected, locked, allKeys, disabled, onToggle } = props;
  const rows = useMemo(
    () => [
      ...groupRows(
        "Bez presnej zhody",
        items.filter((line) => line.ambiguityKind !== "multipleExact"),
      ),
      ...groupRows(
        "Viac alternatív",
        items.filter((line) => line.ambiguityKind === "multipleExact"),
      ),
    ],
    [items],
  );
  const allKeySet = useMemo(() => new Set(allKeys), [allKeys]);
  const selectedCount = useMemo(() => {
    let count = 0;
    for (const key of selected) if (allKeySet.has(key)) count += 1;
    return count;
  }, [selected, allKeySet]);
  const renderRow = useCallback(
    (row: ReviewRow) =>
      "line" in row ? (
        <AmbiguousRequest line={row.line} selected={selected} locked={locked} disabled={disabled} onToggle={onToggle} />
      ) : (
        <div className="ambiguity-group-heading" role="heading" aria-level={4}>
          <span>{row.group}</span>
          <span>{row.count} skladieb</span>
        </div>
      ),
    [selected, locked, disabled, onToggle],
  );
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
      {items.length === 0 ? (
        <div className="import-empty">Žiadne nejednoznačné skladby</div>
      ) : (
        <VirtualList
          items={rows}
          keyOf={rowKey}
          renderRow={renderRow}
          estimatedRowHeight={kLineHeight}
          className="ambiguous-results"
          label="Nejednoznačné"
          focusableRows
        />
      )}
    </section>
  );
});
