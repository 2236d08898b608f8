import type { MouseEvent, ReactNode } from "react";

import { openExternalPage } from "../platform/commands";
import type { AboutSite } from "./about-sites";

export type ExternalLinkProps = { site: AboutSite; children: ReactNode };

// A link that never navigates the page: the backend opens the site in the
// user's browser. Nothing waits for it, and a failure shows nothing.
export function ExternalLink({ site, children }: ExternalLinkProps) {
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    openExternalPage(site.page).catch(() => {});
  };
  return (
    <a href={site.address} target="_blank" rel="noreferrer" onClick={open}>
      {children}
    </a>
  );
}
