import { ShieldCheck } from "lucide-react";

import "./mode-badge.css";

export type ModeBadgeProps = { editable: boolean };

// "SAFE EDIT READY" only while an editable library is open.
export function ModeBadge({ editable }: ModeBadgeProps) {
  return (
    <div className={editable ? "mode-badge write-ready" : "mode-badge"}>
      <ShieldCheck size={15} aria-hidden="true" />
      <span>{editable ? "SAFE EDIT READY" : "SAFE SCAN"}</span>
    </div>
  );
}
