// The update panel and the About box in the browser through
// vaskel-dev-bridge, whose update stub answers as the endpoint would and
// whose browser opener only records: an available release with its notes
// and download, a check without a network, and the About links, which
// never navigate the page. Screenshots in Slovak and English are kept
// under test-artifacts/.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";

import { afterEach, expect, it } from "vitest";

import { artifacts, type Bridge, type Browser, openBrowser, startBridge } from "./support";

const kNotes = "Faster matching of long lists.\nStems shown in the review.";
// The Debian package of the build's architecture, named as the package build
// names it: the only download the update check accepts.
const kArchitecture = execFileSync("dpkg", ["--print-architecture"], { encoding: "utf8" }).trim();
const kInstaller = `https://download.vaskel.example/vaskel_1.6.0_${kArchitecture}.deb`;

let bridge: Bridge | undefined;
let browser: Browser | undefined;

afterEach(async () => {
  await browser?.close();
  await bridge?.stop();
  browser = bridge = undefined;
});

async function open(stub: string) {
  mkdirSync(artifacts, { recursive: true });
  bridge = await startBridge("vaskel-dev-bridge", ["--update-stub", stub]);
  browser = await openBrowser(bridge.url);
  await browser.page.waitForSelector(".topbar");
  return browser.page;
}

const callsOf = async (cmd: string) =>
  (await bridge!.get<{ cmd: string; args: unknown }[]>("/__test/calls")).filter((call) => call.cmd === cmd);

it("shows an available release with its notes, and its button asks the backend to open the download", async () => {
  const page = await open(`available:1.6.0:${kNotes}`);
  const panel = page.locator(".update-panel");
  await expect.poll(() => panel.getAttribute("class")).toBe("update-panel available");
  expect(await panel.locator("span").first().textContent()).toBe("Vaskel 1.6.0");
  expect(await panel.locator("strong").textContent()).toBe("Je dostupná nová verzia.");
  await panel.locator("summary").click();
  // The notes keep their line break on screen.
  expect(await panel.locator("details p").innerText()).toBe(kNotes);
  await page.screenshot({ path: join(artifacts, "update-panel-sk.png") });

  const address = page.url();
  await panel.getByRole("button", { name: "Stiahnuť aktualizáciu" }).click();
  await expect.poll(() => bridge!.get<string[]>("/__test/opened-urls")).toEqual([kInstaller]);
  expect(await callsOf("open_update_download")).toEqual([{ cmd: "open_update_download", args: {} }]);
  expect(await callsOf("check_for_updates")).toHaveLength(1);
  expect(page.url()).toBe(address);
  expect(await page.locator(".update-panel [role=status]").count()).toBe(0);

  await page.selectOption(".language-switcher select", "en");
  await expect.poll(() => panel.locator("strong").textContent()).toBe("A new version is available.");
  expect(await panel.locator("summary").textContent()).toBe("What's new");
  expect(await panel.locator("button").allTextContents()).toEqual(["Download update", "Check for updates"]);
  await page.screenshot({ path: join(artifacts, "update-panel-en.png") });
  expect(browser!.problems).toEqual([]);
});

it("shows the running version without a network, and the failure only when asked", async () => {
  const page = await open("offline");
  const panel = page.locator(".update-panel");
  await expect.poll(() => callsOf("check_for_updates").then((calls) => calls.length)).toBe(1);
  await expect.poll(() => panel.locator("button").isEnabled()).toBe(true);
  expect(await panel.textContent()).toBe("Vaskel 1.5.4Vyhľadať aktualizácie");
  await panel.getByRole("button", { name: "Vyhľadať aktualizácie" }).click();
  await expect
    .poll(() => panel.locator("[role=status]").textContent())
    .toBe("Aktualizácie sa teraz nedajú overiť. Skús to neskôr.");
  expect(await panel.getAttribute("class")).toBe("update-panel");
  expect(browser!.problems).toEqual([]);
});

it("says the version is current when asked", async () => {
  const page = await open("current");
  const panel = page.locator(".update-panel");
  await expect.poll(() => callsOf("check_for_updates").then((calls) => calls.length)).toBe(1);
  await panel.getByRole("button", { name: "Vyhľadať aktualizácie" }).click();
  await expect.poll(() => panel.locator("[role=status]").textContent()).toBe("Používaš aktuálnu verziu.");
  expect(await panel.getAttribute("class")).toBe("update-panel");
});

it("opens the About sites through the backend; the page never navigates", async () => {
  const page = await open("offline");
  await page.getByRole("button", { name: "O aplikácii Vaskel" }).click();
  await page.getByRole("dialog", { name: "O aplikácii" }).waitFor();
  // Found by its class: its name changes with the language.
  const dialog = page.locator(".about-dialog");
  await page.screenshot({ path: join(artifacts, "about-sk.png") });

  const address = page.url();
  const links = dialog.locator("a");
  expect(await links.count()).toBe(3);
  const hrefs: string[] = [];
  for (let i = 0; i < 3; ++i) {
    hrefs.push((await links.nth(i).getAttribute("href"))!);
    await links.nth(i).click();
  }
  await expect.poll(() => bridge!.get<string[]>("/__test/opened-urls")).toEqual(hrefs);
  expect(hrefs).toEqual(["https://vaskel.example/author/", "https://vaskel.example/author/", "https://vaskel.example/"]);
  expect((await callsOf("open_external_page")).map((call) => call.args)).toEqual([
    { page: "author" },
    { page: "author" },
    { page: "product" },
  ]);
  expect(page.url()).toBe(address);
  expect(browser!.context.pages()).toHaveLength(1);
  expect(await dialog.isVisible()).toBe(true);

  await page.selectOption(".language-switcher select", "en", { force: true });
  await expect.poll(() => dialog.locator("h2").textContent()).toBe("About");
  await page.screenshot({ path: join(artifacts, "about-en.png") });

  // A press inside leaves it open; one on the backdrop closes it.
  await dialog.locator("h2").click();
  expect(await dialog.isVisible()).toBe(true);
  await page.mouse.click(5, 5);
  await expect.poll(() => page.locator(".about-backdrop").count()).toBe(0);
  expect(browser!.problems).toEqual([]);
});
