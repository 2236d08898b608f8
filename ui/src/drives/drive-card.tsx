import { ChevronRight, HardDrive } from "lucide-react";

import type { DetectedMedia } from "../platform/records";

export type DriveCardProps = {
  media: DetectedMedia;
  busy: boolean;
  onSelect: (media: DetectedMedia) => void;
};

// A drive without m.db can be opened too: the library screen then says
// what is missing.
export function DriveCard({ media, busy, onSelect }: DriveCardProps) {
  const ready = media.mainDatabasePresent;
  return (
    <button type="button" className="drive-card" disabled={busy} onClick={() => onSelect(media)}>
      <div className="drive-card-icon">
        <HardDrive size={30} aria-hidden="true" />
      </div>
      <div translate="no">
        <strong>{media.root}</strong>
        <span>{media.libraryPath}</span>
      </div>
      <span className={ready ? "drive-state ready" : "drive-state incomplete"}>
        {ready ? "ENGINE DATABÁZA" : "NEÚPLNÁ DATABÁZA"}
      </span>
      <ChevronRight size={20} aria-hidden="true" />
    </button>
  );
}
