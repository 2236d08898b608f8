import type { ReactNode } from "react";

import "./page-layer.css";

// A part of the shell that a modal layer above it makes inert: no focus,
// no pointer, hidden from assistive technology. It draws no box of its
// own, so its children lay out as the shell's own.
export function PageLayer({ inert, children }: { inert: boolean; children: ReactNode }) {
  return (
    <div className="page-layer" inert={inert}>
      {children}
    </div>
  );
}
