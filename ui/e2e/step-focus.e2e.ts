// Where the keyboard's focus goes after each change the page waited for,
// in the browser through vaskel-dev-bridge: a library opened from its card
// and the drives shown again, the review's arrival, each step of the
// wizard forward and back, a refused write and an update check. The focus
// goes to the new view's heading or its primary action, never to the
// document or the wizard's close button, and one Enter then keeps the
// wizard and its import. The review's found and not-found lists of a few
// hundred lines are worked by the keyboard and draw only the rows in and
// near their view.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { describe, expect, it } from "vitest";

import { type FixtureLibrary, makeFixtureLibrary } from "./fixture-libraries";
import { useSlovakPage } from "./support";

const kFound = 200;
const kMissing = 40;
const kLibrary: FixtureLibrary = {
  schema: "3.0.2",
  tracks: Array.from({ length: kFound }, (_, i) => ({
    title: `Song ${i + 1}`,
    artist: `Artist ${i + 1}`,
    album: "Album",
    length: 200,
    audio: true,
  })),
};
const kList = [
  ...Array.from({ length: kFound }, (_, i) => `Artist ${i + 1} - Song ${i + 1}`),
  ...Array.from({ length: kMissing }, (_, i) => `Nobody - Missing ${i + 1}`),
];

const folder = mkdtempSync(join(tmpdir(), "vaskel-step-focus-"));
const usb = join(folder, "USB");
const listPath = join(folder, "list.txt");

const opened = useSlovakPage(folder, [usb], () => {
  makeFixtureLibrary(usb, kLibrary);
  writeFileSync(listPath, kList.join("\n") + "\n");
});
const page = () => opened.browser.page;
const button = (name: string) => page().getByRole("button", { name, exact: true });
const scriptDialogs = (answers: (string | null)[]) => opened.bridge.post("/__test/dialogs", { answers });

// The focused element as tag and classes; "document" when nothing has it.
const focused = () =>
  page().evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return "document";
    return [element.tagName.toLowerCase(), ...element.classList].join(".");
  });

// One Enter where the focus is, then the frame after it: the wizard is
// still open on the same step.
async function enterKeepsTheWizard() {
  const step = await page().locator(".wizard-header .eyebrow").textContent();
  await page().keyboard.press("Enter");
  await page().evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  expect(await page().locator(".wizard").count()).toBe(1);
  expect(await page().locator(".wizard-header .eyebrow").textContent()).toBe(step);
}

async function chooseList() {
  await scriptDialogs([listPath]);
  await button("Vybrať TXT").click();
  await page().waitForSelector(".import-summary");
}

// The line numbers of the rows a result list draws.
const drawnLines = (tone: string) =>
  page()
    .locator(`.import-section.${tone} [role=listitem] .line-number`)
    .evaluateAll((numbers) => numbers.map((number) => Number(number.textContent)));
const scrollTop = (tone: string) =>
  page().locator(`.import-section.${tone} .import-results`).evaluate((list) => list.scrollTop);

describe("the focus after each change the page waited for", () => {
  it("goes to the library's heading when a card opens it, and to the drives' heading back", async () => {
    await page().locator(".drive-card").focus();
    await page().keyboard.press("Enter");
    await page().waitForSelector(".library-screen");
    await expect.poll(focused).toBe("strong");
    await expect.poll(() => page().locator(".global-status").count()).toBe(0);
    await page().locator(".library-toolbar .icon-button").focus();
    await page().keyboard.press("Enter");
    await page().waitForSelector(".drive-screen");
    await expect.poll(focused).toBe("h1");
  });

  it("goes to the wizard's heading when the review arrives and at each step, and one Enter keeps the wizard", async () => {
    await page().locator(".drive-card").click();
    await page().waitForSelector(".library-screen");
    await expect.poll(() => page().locator(".global-status").count()).toBe(0);
    await button("Pridať playlist").click();
    await page().getByLabel("Názov playlistu").fill("Focus");
    await page().getByLabel("Názov playlistu").press("Enter");
    await page().getByRole("tab", { name: "TXT súbor" }).click();

    await chooseList();
    await expect.poll(focused).toBe("h2");
    await enterKeepsTheWizard();

    await button("Iný zdroj").click();
    await page().waitForSelector(".source-tabs");
    await expect.poll(focused).toBe("h2");
    await enterKeepsTheWizard();

    await chooseList();
    await expect.poll(focused).toBe("h2");
    await button("Pokračovať").click();
    await page().waitForSelector(".create-playlist");
    await expect.poll(focused).toBe("h2");
    await enterKeepsTheWizard();
  });

  it("stays on the wizard's heading or its primary action after a refused write", async () => {
    // Engine DJ opened the library: its transaction file makes it read-only.
    const wal = join(usb, "Engine Library", "Database2", "m.db-wal");
    writeFileSync(wal, "open in Engine DJ");
    try {
      await page().locator(".create-playlist").click();
      await page().waitForSelector(".wizard-error");
      await expect.poll(focused).toMatch(/^(h2|button\.button\.primary\.create-playlist)$/);
      await enterKeepsTheWizard();
    } finally {
      rmSync(wal);
    }
    await button("Späť").click();
    await page().waitForSelector(".import-summary");
  });

  it("scrolls the found and not-found lists by keyboard, drawing only the rows near their view", async () => {
    const found = page().locator(".import-section.found .import-results");
    // Tab reaches the list from the heading.
    await page().locator(".wizard h2").focus();
    for (let i = 0; i < 12 && (await focused()) !== "div.virtual-list.import-results"; i += 1) await page().keyboard.press("Tab");
    expect(await page().evaluate(() => document.activeElement?.closest(".import-section")?.className)).toBe(
      "import-section not-found",
    );
    await page().keyboard.press("PageDown");
    await expect.poll(() => scrollTop("not-found")).toBeGreaterThan(0);

    await page().keyboard.press("Tab");
    expect(await found.evaluate((list) => list === document.activeElement)).toBe(true);
    const first = await drawnLines("found");
    expect(first[0]).toBe(1);
    expect(first.length).toBeLessThan(kFound / 2);
    await page().keyboard.press("End");
    await expect.poll(async () => (await drawnLines("found")).at(-1)).toBe(kFound);
    expect((await drawnLines("found")).length).toBeLessThan(kFound / 2);
    await page().keyboard.press("Home");
    await expect.poll(() => scrollTop("found")).toBe(0);
    await page().keyboard.press("ArrowDown");
    await expect.poll(() => scrollTop("found")).toBeGreaterThan(0);
    await page().locator(".modal-close").click();
  });

  it("goes back to the update button when an asked check has answered", async () => {
    await button("Vyhľadať aktualizácie").click();
    await page().waitForSelector(".update-panel small");
    await expect.poll(focused).toBe("button");
    expect(await page().evaluate(() => document.activeElement?.closest(".update-panel") !== null)).toBe(true);
  });
});
