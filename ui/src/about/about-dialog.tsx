// The About box, opened by the logo button of the top bar: name, tagline,
// version, year and the two sites.
import { Info, X } from "lucide-react";
import { type MouseEvent, useRef } from "react";

import "./about-dialog.css";
import { APP_VERSION } from "../app/version";
import { AppLogo } from "../components/app-logo";
import { useModalFocus } from "../components/use-modal-focus";
import { authorSite, kAuthorName, productSite } from "./about-sites";
import { ExternalLink } from "./external-link";

export type AboutDialogProps = { onClose: () => void };

export function AboutDialog({ onClose }: AboutDialogProps) {
  const dialog = useRef<HTMLElement>(null);
  useModalFocus(dialog, onClose);
  // Only a press on the backdrop itself, outside the dialog, closes it.
  const pressBackdrop = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };
  return (
    <div className="about-backdrop" role="presentation" onMouseDown={pressBackdrop}>
      <section ref={dialog} tabIndex={-1} className="about-dialog" role="dialog" aria-modal="true" aria-labelledby="about-title">
        <button type="button" className="modal-close" aria-label="Zavrieť" title="Zavrieť" onClick={onClose}>
          <X size={20} aria-hidden="true" />
        </button>
        <div className="about-logo" aria-hidden="true">
          <AppLogo />
        </div>
        <span className="eyebrow">VASKEL</span>
        <h2 id="about-title">O aplikácii</h2>
        <p className="about-tagline">Od aktívneho DJ-a pre aktívnych DJ-ov!</p>
        <dl className="about-details">
          <div>
            <dt>Autor</dt>
            <dd>
              <ExternalLink site={authorSite}>{kAuthorName}</ExternalLink>
            </dd>
          </div>
          <div>
            <dt>Verzia</dt>
            <dd>{APP_VERSION}</dd>
          </div>
          <div>
            <dt>Rok vydania</dt>
            <dd>2026</dd>
          </div>
        </dl>
        <div className="about-links">
          {[
            { site: authorSite, caption: "Web autora" },
            { site: productSite, caption: "Produktová stránka" },
          ].map(({ site, caption }) => (
            <ExternalLink key={site.page} site={site}>
              <Info size={17} aria-hidden="true" />
              <span>
                <small>{caption}</small>
                {site.name}
              </span>
            </ExternalLink>
          ))}
        </div>
        <p className="about-legal">
          Vaskel je nezávislá aplikácia. Engine DJ a Spotify sú ochranné známky ich príslušných vlastníkov.
        </p>
      </section>
    </div>
  );
}
