import { LoaderCircle } from "lucide-react";

import "./busy-line.css";

export type BusyLineProps = { text: string };

export function BusyLine({ text }: BusyLineProps) {
  return (
    <div className="global-status" role="status">
      <LoaderCircle className="spin" size={18} aria-hidden="true" />
      <span>{text}</span>
    </div>
  );
}
