// The counts and the lists of requested lines that the preview and the
// report show. They only draw what they are given. The requested texts and
// the library's names and paths are marked translate="no": a track called
// "Nájdené" keeps its name in every language.
import { CircleCheck, Info, TriangleAlert } from "lucide-react";
import { memo, useCallback, useId, useState } from "react";

import "./result-lists.css";
import { VirtualList } from "../components/virtual-list";

import { formatCount } from "../format/number-formats";
import type { LineStatus, PreviewLine } from "../platform/records";
import { TrackBadges } from "./track-badges";

const statusLabels: Readonly<Record<LineStatus, string>> = {
  matched: "Nájdená",
  duplicate: "Duplicita",
  ambiguous: "Nejednoznačná",
  invalid: "Neplatný riadok",
  notFound: "Nenájdená",
};

export function statusLabel(status: string): string {
  return Object.hasOwn(statusLabels, status) ? statusLabels[status as LineStatus] : statusLabels.notFound;
}

export function SummaryBox(props: { label: string; value: number; tone: "neutral" | "success" | "warning" | "error" }) {
  return (
    <div className={`summary-box ${props.tone}`}>
      <span>{props.label}</span>
      <strong>{formatCount(props.value)}</strong>
    </div>
  );
}

// Heights of a row before it is measured: a found one has its track,
// badges and reason under the requested text.
const kFoundRowHeight = 92;
const kNotFoundRowHeight = 52;

const lineKey = (item: PreviewLine) => item.lineNumber;
const resultRow = (item: PreviewLine) => <ImportResultRow item={item} />;

function ImportResultRow({ item }: { item: PreviewLine }) {
  const track = item.matchedTrack;
  return (
    <div className="import-row">
      <span className="line-number">{item.lineNumber}</span>
      <div>
        <strong translate="no">{item.requested}</strong>
        {track ? <span translate="no">{`${track.artist} – ${track.title}`}</span> : <span>{item.reason}</span>}
        {track && (
          <>
            <TrackBadges track={track} />
            <small className="selection-reason">{item.reason}</small>
          </>
        )}
      </div>
      <span className={`match-pill ${item.status}`}>{statusLabel(item.status)}</span>
    </div>
  );
}

// Memoised: the lists stay as they are while the picks change.
export const ImportResultSection = memo(function ImportResultSection(props: {
  title: string;
  items: readonly PreviewLine[];
  tone: "not-found" | "found";
  emptyLabel: string;
}) {
  return (
    <section className={`import-section ${props.tone}`}>
      <div className="import-section-heading">
        <span>{props.title}</span>
        <small>{props.items.length} riadkov</small>
      </div>
      {props.items.length === 0 ? (
        <div className="import-empty">{props.emptyLabel}</div>
      ) : (
        <VirtualList
          items={props.items}
          keyOf={lineKey}
          renderRow={resultRow}
          estimatedRowHeight={props.tone === "found" ? kFoundRowHeight : kNotFoundRowHeight}
          className="import-results"
          label={props.title}
        />
      )}
    </section>
  );
});

function ReportRow(props: { item: PreviewLine; success: boolean; Icon: typeof CircleCheck }) {
  const { item, success, Icon } = props;
  const track = item.matchedTrack;
  return (
    <div className="report-row">
      <Icon size={16} aria-hidden="true" />
      <div>
        <strong translate="no">{track ? `${track.artist} – ${track.title}` : item.requested}</strong>
        {success ? <span translate="no">{track?.path}</span> : <span>{item.reason}</span>}
        {success && track && <TrackBadges track={track} />}
      </div>
    </div>
  );
}

// A line can stand in a group twice (a duplicate of two tracks).
const reportRowKey = (item: PreviewLine, index: number) => `${item.lineNumber}:${index}`;
const kReportRowHeight = 66;

// A group of the report behind a button that folds it, which tells
// assistive technology whether it is open.
export const ReportGroup = memo(function ReportGroup(props: {
  title: string;
  items: readonly PreviewLine[];
  success?: boolean;
  duplicate?: boolean;
}) {
  const { items, success = false, duplicate = false } = props;
  const [open, setOpen] = useState(!success);
  const rowsId = useId();
  const tone = success ? "report-found" : duplicate ? "report-duplicate" : "report-not-found";
  const Icon = success ? CircleCheck : duplicate ? Info : TriangleAlert;
  const row = useCallback((item: PreviewLine) => <ReportRow item={item} success={success} Icon={Icon} />, [success, Icon]);
  if (items.length === 0) return null;
  return (
    <section className={`report-group ${tone}`}>
      <button
        type="button"
        className="report-group-toggle"
        aria-expanded={open}
        aria-controls={rowsId}
        onClick={() => setOpen((shown) => !shown)}
      >
        <span>{props.title}</span>
        <span>{items.length}</span>
      </button>
      <div id={rowsId} hidden={!open}>
        {open && (
          <VirtualList
            items={items}
            keyOf={reportRowKey}
            renderRow={row}
            estimatedRowHeight={kReportRowHeight}
            className="report-rows"
            label={props.title}
          />
        )}
      </div>
    </section>
  );
});
