// The sidebar's heading in the browser through vaskel-dev-bridge, on a
// library with a three-digit playlist count, in every language at the main
// window's size: its label, its title and its count each keep to one line.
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

describe("the sidebar's heading at 1180 px with 120 playlists", () => {
  for (const { code } of supportedLanguages) {
    it(`keeps each of its pieces to one line in ${code}`, async () => {
      await page().selectOption(".language-switcher select", code);
      await expect.poll(() => page().evaluate(() => document.documentElement.lang)).toMatch(new RegExp(`^${code}-`));
      const lines = await page().evaluate(() =>
        [...document.querySelectorAll(".panel-heading > *")].map((piece) => {
          const range = document.createRange();
          range.selectNodeContents(piece);
          const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
          return `${piece.textContent}: ${tops.size}`;
        }),
      );
      expect(lines).toHaveLength(3);
      expect(lines.filter((line) => !line.endsWith(": 1"))).toEqual([]);
      expect(lines[2]).toBe("120: 1");
      await page().locator(".panel-heading").screenshot({ path: join(artifacts, `sidebar-heading-${code}.png`) });
    });
  }
});
