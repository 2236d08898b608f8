// What a library track offers on the media, and how alike a candidate is.
import { formatLastPlayed } from "../format/number-formats";
import type { CandidateTrack } from "../platform/records";

export function SimilarityBadge(props: { label: string; value: number }) {
  return (
    <span className="similarity-badge">
      {props.label} {Math.round(props.value * 100)} %
    </span>
  );
}

export function CueBadge(props: { count: number }) {
  return <span className={props.count > 0 ? "cue-badge has-cues" : "cue-badge"}>CUE points: {props.count}</span>;
}

export function TrackBadges(props: { track: CandidateTrack }) {
  const { track } = props;
  return (
    <span className="track-badges">
      <CueBadge count={track.cuePointCount} />
      <span className="album-badge">
        Posledné prehratie: {track.lastPlayed ? formatLastPlayed(track.lastPlayed) : "—"}
      </span>
      <span
        className={track.stems ? "stems-badge available" : "stems-badge"}
        title={track.stems ? "Stems sú dostupné na vybranom médiu" : "Stems sa na vybranom médiu nenašli"}
      >
        Stems {track.stems ? "✓" : "—"}
      </span>
      {track.soundSwitch && (
        <span
          className="soundswitch-badge"
          title={
            track.soundSwitchAvailable
              ? "SoundSwitch skript je priradený a súbor je dostupný na médiu"
              : "Ku skladbe je priradený SoundSwitch skript; dostupnosť skriptu na médiu nie je potvrdená"
          }
        >
          SoundSwitch ✓
        </span>
      )}
    </span>
  );
}
