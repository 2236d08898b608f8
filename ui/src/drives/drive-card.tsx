import { ChevronRight, HardDrive } from "lucide-react";

import "./drive-card.css";
import type { Language } from "../i18n/languages";
import { translateText } from "../i18n/translate-text";
import type { DetectedMedia } from "../platform/records";

export type DriveCardProps = {
  media: DetectedMedia;
  language: Language;
  busy: boolean;
  onSelect: (media: DetectedMedia) => void;
};

// What a screen reader says of the card, complete or not: its texts one
// after another would run the two paths and the badge together.
export const kCardNames = [
  "Otvoriť knižnicu {library} na disku {root}. Engine databáza je na mieste.",
  "Otvoriť knižnicu {library} na disku {root}. Engine databáza je neúplná.",
] as const;

function cardName(media: DetectedMedia, language: Language): string {
  const sentence = kCardNames[media.mainDatabasePresent ? 0 : 1];
  return translateText(sentence, language).replace("{library}", media.libraryPath).replace("{root}", media.root);
}

// A drive without m.db can be opened too: the library screen then says
// what is missing.
export function DriveCard({ media, language, busy, onSelect }: DriveCardProps) {
  const ready = media.mainDatabasePresent;
  return (
    <button
      type="button"
      className="drive-card"
      aria-label={cardName(media, language)}
      disabled={busy}
      onClick={() => onSelect(media)}
    >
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
