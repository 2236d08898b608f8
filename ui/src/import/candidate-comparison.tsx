// One candidate beside the requested line, with the words that differ
// marked on both sides.
import type { CandidateTrack } from "../platform/records";
import { DifferenceMarks } from "./difference-marks";
import { SimilarityBadge, TrackBadges } from "./track-badges";

export function CandidateComparison(props: {
  id: string; // the prefix of the ids that name and describe its check box
  requestedArtist: string | null;
  requestedTitle: string;
  track: CandidateTrack;
  preferred: boolean;
}) {
  const { requestedArtist, requestedTitle, track } = props;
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
      <div id={`${props.id}-meta`} className="candidate-meta">
        {props.preferred && <span className="preferred-badge">Odporúčaná verzia</span>}
        <SimilarityBadge label="Názov" value={track.titleSimilarity} />
        <SimilarityBadge label="Interpret" value={track.artistSimilarity} />
        <TrackBadges track={track} />
        {track.album !== "" && (
          <span className="album-badge">
            Album: <span translate="no">{track.album}</span>
          </span>
        )}
        {track.path !== "" ? (
          <span className="candidate-path" title={track.path} translate="no">
            {track.path}
          </span>
        ) : (
          <span className="candidate-path">Cesta nie je dostupná</span>
        )}
      </div>
    </div>
  );
}
