// One candidate beside the requested line, with the words that differ
// marked on both sides.
import { Fragment, type ReactElement } from "react";

import "./candidate-comparison.css";
import type { CandidateTrack } from "../platform/records";
import { DifferenceMarks } from "./difference-marks";
import { SimilarityBadge, trackBadgeList } from "./track-badges";

export function CandidateComparison(props: {
  id: string; // the prefix of the ids that name and describe its check box
  requestedArtist: string | null;
  requestedTitle: string;
  track: CandidateTrack;
  preferred: boolean;
}) {
  const { requestedArtist, requestedTitle, track } = props;
  const details = candidateDetails(track, props.preferred);
  return (
    <div className="candidate-comparison">
      <div className="comparison-line requested">
        <span>TXT</span>
        <span translate="no">
          {requestedArtist !== null && (
            <>
              <DifferenceMarks value={requestedArtist} comparedTo={track.artist} tone="requested" />
              {" "}
              {"–"}
              {" "}
            </>
          )}
          <DifferenceMarks value={requestedTitle} comparedTo={track.title} tone="requested" />
        </span>
      </div>
      <div className="comparison-line library">
        <span>KNIŽNICA</span>
        <span id={`${props.id}-library`} translate="no">
          <DifferenceMarks value={track.artist} comparedTo={requestedArtist ?? track.artist} tone="library" />
          {" "}
          {"–"}
          {" "}
          <DifferenceMarks value={track.title} comparedTo={requestedTitle} tone="library" />
        </span>
      </div>
      <div className="candidate-meta">{details}</div>
      {/* What a screen reader says after the check box's name: the same
          details, one after another with a separator between them. */}
      <span hidden id={`${props.id}-meta`}>
        {details.flatMap((detail, index) => (index === 0 ? [detail] : [<Fragment key={`, ${index}`}>, </Fragment>, detail]))}
      </span>
    </div>
  );
}

function candidateDetails(track: CandidateTrack, preferred: boolean): ReactElement[] {
  const details: ReactElement[] = [];
  if (preferred) {
    details.push(
      <span key="preferred" className="preferred-badge">
        Odporúčaná verzia
      </span>,
    );
  }
  details.push(
    <SimilarityBadge key="title" label="Názov" value={track.titleSimilarity} />,
    <SimilarityBadge key="artist" label="Interpret" value={track.artistSimilarity} />,
    ...trackBadgeList(track),
  );
  if (track.album !== "") {
    details.push(
      <span key="album" className="album-badge">
        Album: <span translate="no">{track.album}</span>
      </span>,
    );
  }
  details.push(
    track.path !== "" ? (
      <span key="path" className="candidate-path" title={track.path} translate="no">
        {track.path}
      </span>
    ) : (
      <span key="path" className="candidate-path">
        Cesta nie je dostupná
      </span>
    ),
  );
  return details;
}
