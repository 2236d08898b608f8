import { Clock } from "lucide-react";

import "./waiting-playlist-notice.css";

export type WaitingPlaylistNoticeProps = { name: string };

// A playlist that the writer committed into the database's log but could
// not merge into m.db: the read-only view of the library does not read the
// log, so the tree lacks it until Engine DJ merges it.
export function WaitingPlaylistNotice({ name }: WaitingPlaylistNoticeProps) {
  return (
    <div className="notice warning library-waiting-playlist" role="status">
      <Clock size={18} aria-hidden="true" />
      <div>
        <strong>Nový playlist je uložený v súbore m.db-wal</strong>
        <span className="waiting-playlist-name" translate="no">
          {name}
        </span>
        <span>Zobrazí sa tu, keď ho Engine DJ zlúči do databázy knižnice. Súbor m.db-wal nemaž a neobnovuj zálohu.</span>
      </div>
    </div>
  );
}
