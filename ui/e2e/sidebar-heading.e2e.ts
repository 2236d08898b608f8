// The sidebar's heading in the browser through vaskel-dev-bridge, on a
// library with a three-digit playlist count, in every language: its label,
// its title and its count each keep to one line, and the count to the
// title's.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { beforeAll, describe, expect, it } from "vitest";

import { supportedLanguages } from "../src/i18n/languages";
import { makeFixtureLibrary } from "./fixture-libraries";
import { artifacts, useSlovakPage } from "./support";

const folder = mkdtempSync(join(tmpdir(), "vaskel-sidebar-heading-"));
const usb = join(folder, "USB");

const opened = useSlovakPage(folder, [usb], () => {
  makeFixtureLibrary(usb, {
    schema: "3.0.2",
    tracks: [{ title: "Opus", artist: "Eric Prydz", album: "Opus", length: 543 }],
    playlists: Array.from({ length: 120 }, (_, i) => ({ title: `Gig ${i + 1}`, tracks: [1] })),
  });
});
const page = () => opened.browser.page;

beforeAll(async () => {
  await page().setViewportSize({ width: 1180, height: 820 });
  await page().locator(".drive-card").click();
  await page().waitForSelector(".tree-item");
});

describe("the sidebar's heading with 120 playlists", () => {
  // The main window's size, and a narrower one whose sidebar is narrower
  // too, where a wider font (WebKitGTK's) wraps the heading.
  for (const [width, { code }] of [1180, 1000].flatMap((w) => supportedLanguages.map((l) => [w, l] as const))) {
    it(`keeps each of its pieces to one line and the count beside the title at ${width} px in ${code}`, async () => {
      await page().setViewportSize({ width, height: 820 });
      await page().selectOption(".language-switcher select", code);
      await expect.poll(() => page().evaluate(() => document.documentElement.lang)).toMatch(new RegExp(`^${code}-`));
      const pieces = await page().evaluate(() =>
        [".panel-heading .eyebrow", ".panel-heading strong", ".panel-heading .count-pill"].map((selector) => {
          const piece = document.querySelector(selector)!;
          const range = document.createRange();
          range.selectNodeContents(piece);
          const lines = [...range.getClientRects()].filter((r) => r.width > 0);
          const box = piece.getBoundingClientRect();
          return { text: piece.textContent, lines: new Set(lines.map((r) => Math.round(r.top))).size, top: box.top, bottom: box.bottom };
        }),
      );
      expect(pieces.map(({ text, lines }) => `${text}: ${lines}`).filter((line) => !line.endsWith(": 1"))).toEqual([]);
      const [, title, count] = pieces;
      expect(count.text).toBe("120");
      // The count stands beside the title, not below it.
      expect(count.top < title.bottom && title.top < count.bottom, `${title.text} ${JSON.stringify(pieces)}`).toBe(true);
      await page().locator(".panel-heading").screenshot({ path: join(artifacts, `sidebar-heading-${code}-${width}.png`) });
    });
  }
});
