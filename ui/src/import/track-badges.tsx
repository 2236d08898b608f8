// What a library track offers on the media, and how alike a candidate is.
import type { ReactElement } from "react";

import "./track-badges.css";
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

// The badges one by one, for a description that puts separators between
// them.
export function trackBadgeList(track: CandidateTrack): ReactElement[] {
  const badges = [
    <CueBadge key="cues" count={track.cuePointCount} />,
    <span key="played" className="album-badge">
      Posledné prehratie: {track.lastPlayed ? formatLastPlayed(track.lastPlayed) : "—"}
    </span>,
    <span
      key="stems"
      className={track.stems ? "stems-badge available" : "stems-badge"}
      title={track.stems ? "Stems sú dostupné na vybranom médiu" : "Stems sa na vybranom médiu nenašli"}
    >
      Stems {track.stems ? "✓" : "—"}
    </span>,
  ];
  if (track.soundSwitch) {
    badges.push(
      <span
        key="soundswitch"
        className="soundswitch-badge"
        title={
          track.soundSwitchAvailable
            ? "SoundSwitch skript je priradený a súbor je dostupný na médiu"
            : "Ku skladbe je priradený SoundSwitch skript; dostupnosť skriptu na médiu nie je potvrdená"
        }
      >
        SoundSwitch ✓
      </span>,
    );
  }
  return badges;
}

export function TrackBadges(props: { track: CandidateTrack }) {
  return <span className="track-badges">{trackBadgeList(props.track)}</span>;
}
