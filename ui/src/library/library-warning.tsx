import { TriangleAlert } from "lucide-react";

import "./library-warning.css";

export type LibraryWarningProps = { warnings: readonly string[] };

// The inspection's own English sentences, shown as they are: no table
// holds them.
export function LibraryWarning({ warnings }: LibraryWarningProps) {
  return (
    <div className="notice warning library-warning">
      <TriangleAlert size={18} aria-hidden="true" />
      <div>
        <strong>Editovanie nie je povolené</strong>
        <p translate="no">{warnings.join(" ")}</p>
      </div>
    </div>
  );
}
