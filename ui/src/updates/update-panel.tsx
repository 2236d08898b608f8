// The strip under the top bar that says which version runs, asks once per
// run whether a newer stable release exists, and offers its download. Its
// state is its own: nothing else on the page depends on it.
import { useCallback, useEffect, useRef, useState } from "react";

import "./update-panel.css";
import { APP_VERSION } from "../app/version";
import { useFocusLanding } from "../components/focus-lost";
import { checkForUpdates, openUpdateDownload } from "../platform/commands";
import type { UpdateRelease } from "../platform/records";

export function UpdatePanel() {
  const [release, setRelease] = useState<UpdateRelease | null>(null);
  const [checking, setChecking] = useState(false);
  const [message, setMessage] = useState("");

  // `asked`: the user pressed the button. The automatic check neither
  // clears nor sets the message; a failure keeps the last answer shown.
  const runUpdateCheck = useCallback(async (asked: boolean) => {
    setChecking(true);
    if (asked) setMessage("");
    try {
      const answer = await checkForUpdates();
      setRelease(answer);
      if (asked && !answer.available) setMessage("Používaš aktuálnu verziu.");
    } catch {
      if (asked) setMessage("Aktualizácie sa teraz nedajú overiť. Skús to neskôr.");
    } finally {
      setChecking(false);
    }
  }, []);

  // Once per run, also when strict mode runs the effect twice.
  const checkedOnce = useRef(false);
  useEffect(() => {
    if (checkedOnce.current) return;
    checkedOnce.current = true;
    void runUpdateCheck(false);
  }, [runUpdateCheck]);

  // The backend fetches and validates the release itself and opens it in
  // the browser; the page only hears of a failure.
  const download = useCallback(() => {
    openUpdateDownload().catch(() => setMessage("Stiahnutie sa nepodarilo otvoriť."));
  }, []);

  const available = release?.available === true;
  // The check button, disabled while it asks, let the focus go.
  const checkButton = useRef<HTMLButtonElement>(null);
  useFocusLanding(checkButton, checking);
  return (
    <div className={available ? "update-panel available" : "update-panel"}>
      <span>Vaskel {available ? release.version : APP_VERSION}</span>
      {available && (
        <>
          <strong>Je dostupná nová verzia.</strong>
          <details>
            <summary>Čo je nové</summary>
            <p>{release.notes}</p>
          </details>
          <button type="button" onClick={download}>
            Stiahnuť aktualizáciu
          </button>
        </>
      )}
      <button ref={checkButton} type="button" disabled={checking} onClick={() => void runUpdateCheck(true)}>
        {checking ? "Overujem aktualizácie…" : "Vyhľadať aktualizácie"}
      </button>
      {message && <small role="status">{message}</small>}
    </div>
  );
}
