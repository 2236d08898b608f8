// Fixtures of the capture script's tests: the stand-in playlist page with
// its settings, and the track list a capture of it must give.
import { readFileSync } from "node:fs";

// How the title cell of a row shows its track.
export type FixtureRow =
  // a track link and artist links
  | { kind: "links"; title: string; artists: string[] }
  // no links: title, an "E" badge and the artist on lines of their own
  | { kind: "lines"; title: string; artist: string }
  // a track link only; the artist only in the cell's label "title – artist"
  | { kind: "label"; title: string; artist: string }
  // rendered without any data (a removed or local item)
  | { kind: "unavailable" };

export type FixtureConfig = {
  name: string; // the header's title text, as the page renders it
  countText: string | null; // the header's count ("1,234 songs"); null: none
  rows: FixtureRow[];
  rowCount?: number | null; // the grid's aria-rowcount (default rows + 1); null: none
  readyAfterMs?: number; // when the playlist page appears (default 300)
  noTrackList?: boolean; // the playlist page never shows its track list
  noViewport?: boolean; // nothing around the page scrolls
  noColumnIndex?: boolean; // cells without aria-colindex
  throwOnScroll?: boolean; // setting the scroll position throws
  skippedBlock?: [number, number]; // positions skipped until the list is scrolled up
  changing?: number[]; // positions that first show another track's data
  tryToLeave?: boolean; // the page tries downloads, pop-ups, foreign frames and navigations
  report?: boolean; // the page opens dialogs, asks for permissions and reports (see the page)
  frames?: string[]; // addresses shown in frames of the playlist page
};

const template = readFileSync(new URL("playlist-page.html", import.meta.url), "utf8");

export function fixturePage(config: FixtureConfig): string {
  // "<" escaped, so no text of the settings can end the script element.
  const settings = JSON.stringify(config).replace(/</g, "\\u003c");
  return template.replace("/*FIXTURE*/", settings);
}

// Rows of every kind, with accents, odd white space and several artists.
export function generatedRows(count: number): FixtureRow[] {
  const rows: FixtureRow[] = [];
  for (let position = 1; position <= count; position += 1) {
    const title = `Pieseň č. ${position}`;
    switch (position % 4) {
      case 0:
        rows.push({ kind: "links", title, artists: [`Interpret ${position % 37}`, "Ďalší\u00a0hosť"] });
        break;
      case 1:
        rows.push({ kind: "links", title: `  ${title}  (Remix) `, artists: [`Interpret ${position % 37}`] });
        break;
      case 2:
        rows.push({ kind: "lines", title, artist: `Skupina ${position % 11}` });
        break;
      default:
        rows.push({ kind: "label", title, artist: `Speváčka ${position % 13}` });
    }
  }
  return rows;
}

export function withUnavailable(rows: FixtureRow[], positions: number[]): FixtureRow[] {
  const changed = [...rows];
  for (const position of positions) changed[position - 1] = { kind: "unavailable" };
  return changed;
}

// As the script reads a text: one line of single spaces, a lone surrogate
// (which the native reader would refuse) replaced.
const oneLine = (text: string) =>
  text
    .replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, "\ufffd")
    .replace(/\s+/g, " ")
    .trim();

// The lines of the temporary list a capture of the fixture gives: positions
// 1 to the stated count (at most 500), each "artist - title", a
// placeholder for every row rendered without data.
export function expectedLines(config: FixtureConfig, statedCount: number): string[] {
  const lines: string[] = [];
  for (let position = 1; position <= Math.min(statedCount, 500); position += 1) {
    const row = config.rows[position - 1];
    switch (row.kind) {
      case "unavailable":
        lines.push(`Spotify - Unavailable item #${position}`);
        break;
      case "links":
        lines.push(`${row.artists.map(oneLine).join(", ")} - ${oneLine(row.title)}`);
        break;
      default:
        lines.push(`${oneLine(row.artist)} - ${oneLine(row.title)}`);
    }
  }
  return lines;
}
