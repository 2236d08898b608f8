// The page in the languages with the longest texts (German, Hungarian,
// Polish) in the browser through vaskel-dev-bridge, at the main window's
// size and at its minimum: no text may be cut off, spill out of its box
// or be drawn over another. Screenshots of every view go to
// test-artifacts/ to be looked at.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { layoutProblems } from "./layout-problems";
import { type Bridge, type Browser, openBrowser, startBridge } from "./support";

const artifacts = resolve(import.meta.dirname, "../../test-artifacts");
const kNotes = "Faster matching of long lists.\nStems shown in the review.";

const folder = mkdtempSync(join(tmpdir(), "vaskel-long-languages-"));
const sizes = [
  { width: 1180, height: 820 },
  { width: 760, height: 660 },
];
const languages = ["de", "hu", "pl"] as const;

let bridge: Bridge;
let browser: Browser;
const page = () => browser.page;

beforeAll(async () => {
  mkdirSync(artifacts, { recursive: true });
  bridge = await startBridge("vaskel-dev-bridge", ["--media-root", folder, "--update-stub", `available:1.6.0:${kNotes}`]);
  browser = await openBrowser(`${bridge.origin}/`);
  await page().waitForSelector(".update-panel.available");
});

afterAll(async () => {
  await browser?.close();
  await bridge?.stop();
  rmSync(folder, { recursive: true, force: true });
});

// Measures the view at both sizes and keeps a screenshot of each;
// `root` is the part to measure, `names` the texts that may be cut with
// an ellipsis.
async function checkLayout(view: string, language: string, root = "body", names: string[] = []) {
  const found: string[] = [];
  for (const size of sizes) {
    await page().setViewportSize(size);
    await page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    await page().screenshot({ path: join(artifacts, `${view}-${language}-${size.width}.png`) });
    const problems = await page().evaluate(layoutProblems, { root, ellipsisAllowed: names });
    found.push(...problems.map((problem) => `${view} ${language} ${size.width}×${size.height}: ${problem}`));
  }
  await page().setViewportSize(sizes[0]);
  return found;
}

async function switchTo(language: string) {
  await page().selectOption(".language-switcher select", language);
  await expect.poll(() => page().evaluate(() => document.documentElement.lang)).toMatch(new RegExp(`^${language}-`));
}

describe("the page in the longest languages", () => {
  for (const language of languages) {
    it(`fits in ${language}: the shell with an update offered and the About box`, async () => {
      await switchTo(language);
      const problems: string[] = [];
      await page().click(".update-panel summary");
      problems.push(...(await checkLayout("shell-update", language)));
      await page().click(".update-panel summary");

      await page().click(".brand-mark");
      await page().waitForSelector(".about-dialog");
      problems.push(...(await checkLayout("about", language, ".about-dialog")));
      await page().click(".about-dialog .modal-close");

      expect(problems).toEqual([]);
      expect(browser.problems).toEqual([]);
    });
  }
});

describe("the layout measure", () => {
  it("finds a text cut off, one spilling out of its button, one cut with an ellipsis and two drawn over each other", async () => {
    const probe = await browser.context.newPage();
    try {
      await probe.setContent(`<body style="margin:0;font:16px sans-serif">
        <div style="width:60px;overflow:hidden;white-space:nowrap"><span>Abgeschnittener Text</span></div>
        <button style="width:50px;white-space:nowrap;display:block">Sehr langer Knopf</button>
        <div style="width:60px;overflow:hidden;white-space:nowrap;text-overflow:ellipsis">Gekürzter Text</div>
        <div style="width:60px;overflow:hidden;white-space:nowrap;text-overflow:ellipsis">Peak Time Extended</div>
        <div style="position:relative;height:40px"><b style="position:absolute;left:0">Erster</b><i style="position:absolute;left:20px">Zweiter</i></div>
        <div style="height:30px;overflow:auto"><p style="margin:0">Sichtbar</p><p style="margin:0">Weggescrollt</p><p style="margin:0">Weggescrollt</p></div>
        <p>Passt</p></body>`);
      expect(await probe.evaluate(layoutProblems, { root: "body", ellipsisAllowed: ["Peak Time Extended"] })).toEqual([
        'span "Abgeschnittener Text" is cut off by div',
        'button "Sehr langer Knopf" spills out of button',
        'div "Gekürzter Text" is cut with an ellipsis',
        'b "Erster" overlaps i "Zweiter"',
      ]);
    } finally {
      await probe.close();
    }
  });
});
