import { ArrowLeft, CircleCheck, HardDrive, Plus, TriangleAlert } from "lucide-react";
import { useRef } from "react";

import "./library-toolbar.css";
import { useScreenHeading } from "../components/focus-lost";

import { formatCount } from "../format/number-formats";
import type { MediaInspection, PlaylistTree } from "../platform/records";

export type LibraryToolbarProps = {
  inspection: MediaInspection;
  playlistBrowser: PlaylistTree | null;
  busy: boolean;
  onBack: () => void;
  onImport: () => void;
};

const countText = (value: number | null) => (value === null ? "—" : formatCount(value));

// The counts line is written in pieces, each a text of its own, so that
// the words between the numbers are translated on their own.
export function LibraryToolbar({ inspection, playlistBrowser, busy, onBack, onImport }: LibraryToolbarProps) {
  const { editable } = inspection;
  // A library just opened (from a card whose button has gone) or opened
  // again: the drive's name, the screen's heading, takes the focus.
  const heading = useRef<HTMLElement>(null);
  useScreenHeading(heading, inspection);
  const playlistCount = playlistBrowser ? playlistBrowser.playlistCount : inspection.playlistCount;
  return (
    <div className="library-toolbar">
      <button type="button" className="icon-button" disabled={busy} onClick={onBack}>
        <ArrowLeft size={18} aria-hidden="true" />
        Disky
      </button>
      <div className="selected-drive">
        <HardDrive size={18} aria-hidden="true" />
        <div>
          <strong ref={heading} role="heading" aria-level={2} tabIndex={-1} translate="no">
            {inspection.root}
          </strong>
          <small>
            {countText(inspection.trackCount)}
            {" skladieb ·"}
            {" "}
            {countText(playlistCount)}
            {" "}
            {"viditeľných playlistov · schéma"}
            {" "}
            {inspection.schemaVersion ?? "—"}
          </small>
        </div>
      </div>
      <span className={editable ? "health-pill healthy" : "health-pill warning"}>
        {editable ? <CircleCheck size={16} aria-hidden="true" /> : <TriangleAlert size={16} aria-hidden="true" />}
        {editable ? "Knižnica je pripravená" : "Iba na čítanie"}
      </span>
      <button
        type="button"
        className="button primary"
        disabled={busy || !editable}
        title={editable ? "Vytvoriť nový playlist z TXT" : "Editovanie je zablokované bezpečnostnou kontrolou"}
        onClick={onImport}
      >
        <Plus size={18} aria-hidden="true" />
        Pridať playlist
      </button>
    </div>
  );
}
