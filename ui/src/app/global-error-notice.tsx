import { TriangleAlert } from "lucide-react";

import "./global-error-notice.css";

export type GlobalErrorNoticeProps = { message: string };

// `message` is already mapped into the chosen language, and no key.
export function GlobalErrorNotice({ message }: GlobalErrorNoticeProps) {
  return (
    <div className="notice error global-error" role="alert">
      <TriangleAlert size={19} aria-hidden="true" />
      <div>
        <strong>Operácia bola bezpečne zastavená</strong>
        <p>{message}</p>
      </div>
    </div>
  );
}
