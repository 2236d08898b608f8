// The application shell in the browser through vaskel-dev-bridge: it boots
// in Slovak, goes through all nine languages and back, keeps the chosen
// one over a reload, fits the narrowest window, and runs without a policy
// violation or a page error. Screenshots of the shell in Slovak and English
// are kept under test-artifacts/.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { afterAll, beforeAll, expect, it } from "vitest";

import { supportedLanguages } from "../src/i18n/languages";
import { translateText } from "../src/i18n/translate-text";
import { artifacts, type Bridge, type Browser, openBrowser, startBridge } from "./support";

const kTagline = "Ušetrí čas na jeden drink. Pokojne nealko. · Engine OS 5.0.0";
const kFooter = "Počas operácie USB disk neodpájaj a nemaj otvorený Engine DJ.";

let bridge: Bridge;
let browser: Browser;
const drive = mkdtempSync(join(tmpdir(), "vaskel-drive-"));

beforeAll(async () => {
  mkdirSync(join(drive, "Engine Library", "Database2"), { recursive: true });
  mkdirSync(artifacts, { recursive: true });
  bridge = await startBridge("vaskel-dev-bridge", ["--media-root", drive, "--update-stub", "offline"]);
  browser = await openBrowser(bridge.url);
});

afterAll(async () => {
  await browser?.close();
  await bridge?.stop();
  rmSync(drive, { recursive: true, force: true });
});

const page = () => browser.page;

async function calls(cmd: string) {
  const log = await bridge.get<{ cmd: string }[]>("/__test/calls");
  return log.filter((call) => call.cmd === cmd).length;
}

// What the shell shows of its own texts, read from the rendered page.
function shown() {
  return page().evaluate(() => ({
    lang: document.documentElement.lang,
    tagline: document.querySelector(".brand-copy span")?.textContent,
    badge: document.querySelector(".mode-badge")?.textContent,
    footer: document.querySelector("footer")?.firstElementChild?.textContent,
    version: document.querySelector("footer")?.lastElementChild?.textContent,
    switcherTitle: document.querySelector(".language-switcher")?.getAttribute("title"),
    switcherLabel: document.querySelector(".language-switcher select")?.getAttribute("aria-label"),
    logoLabel: document.querySelector(".brand-mark")?.getAttribute("aria-label"),
    selected: document.querySelector<HTMLSelectElement>(".language-switcher select")?.value,
    stored: localStorage.getItem("vaskel-language"),
  }));
}

function expected(code: (typeof supportedLanguages)[number]["code"], locale: string, stored: string | null) {
  return {
    lang: locale,
    tagline: translateText(kTagline, code),
    badge: translateText("SAFE SCAN", code),
    footer: translateText(kFooter, code),
    version: "Vaskel v1.5.4",
    switcherTitle: translateText("Jazyk", code),
    switcherLabel: translateText("Jazyk", code),
    logoLabel: translateText("O aplikácii Vaskel", code),
    selected: code,
    stored,
  };
}

it("boots in Slovak, asking the installation language once, without a problem", async () => {
  await page().waitForSelector(".topbar");
  expect(await shown()).toEqual(expected("sk", "sk-SK", null));
  expect(await page().title()).toBe("Vaskel");
  await expect.poll(() => calls("detect_engine_media")).toBe(1);
  expect(await calls("get_installation_language")).toBe(1);
  await page().screenshot({ path: join(artifacts, "shell-sk.png") });
  expect(browser.problems).toEqual([]);
});

it("switches to each of the nine languages and back to Slovak", async () => {
  const order = [...supportedLanguages.slice(1), supportedLanguages[0]];
  for (const { code, locale } of order) {
    await page().selectOption(".language-switcher select", code);
    await expect.poll(shown).toEqual(expected(code, locale, code));
    if (code === "en") {
      expect((await shown()).tagline).toBe("Save enough time for a drink. Alcohol-free is fine. · Engine OS 5.0.0");
      await page().screenshot({ path: join(artifacts, "shell-en.png") });
    }
  }
  expect((await shown()).tagline).toBe(kTagline);
  expect(browser.problems).toEqual([]);
});

it("keeps the stored language over a reload without asking again", async () => {
  await page().selectOption(".language-switcher select", "pl");
  await page().reload();
  await page().waitForSelector(".topbar");
  expect(await shown()).toEqual(expected("pl", "pl-PL", "pl"));
  expect(await calls("get_installation_language")).toBe(1);
  await page().selectOption(".language-switcher select", "sk");
  expect(browser.problems).toEqual([]);
});

it("fits the narrowest window: nothing is clipped from 760 px up", async () => {
  for (const width of [760, 800, 860, 900, 1180]) {
    await page().setViewportSize({ width, height: 660 });
    const layout = await page().evaluate(() => {
      const overflowing = [...document.querySelectorAll(".topbar *, footer *")]
        .filter((element) => {
          const box = element.getBoundingClientRect();
          return box.width > 0 && (box.left < 0 || box.right > window.innerWidth);
        })
        .map((element) => element.outerHTML.slice(0, 60));
      return {
        scrollWidth: document.documentElement.scrollWidth,
        overflowing,
        footerBottom: document.querySelector("footer")!.getBoundingClientRect().bottom,
      };
    });
    expect(layout.scrollWidth, `${width} px`).toBeLessThanOrEqual(width);
    expect(layout.overflowing, `${width} px`).toEqual([]);
    expect(layout.footerBottom, `${width} px`).toBeLessThanOrEqual(660);
  }
  await page().setViewportSize({ width: 1180, height: 820 });
});

it("keeps the busy line above the import wizard's backdrop, and lets clicks through to the switcher", async () => {
  const layers = await page().evaluate(() => {
    const centre = (element: Element) => {
      const box = element.getBoundingClientRect();
      return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    };
    const backdrop = document.createElement("div");
    backdrop.className = "modal-backdrop";
    const line = document.createElement("div");
    line.className = "global-status";
    line.textContent = "Vytváram playlist a overujem databázu…";
    document.body.append(line, backdrop);
    // Hit-testing skips an element that lets clicks through; for the
    // stacking order the line takes them for a moment.
    line.style.pointerEvents = "auto";
    const lineOnTop = line.contains(centre(line));
    line.style.pointerEvents = "";
    backdrop.remove();
    const select = document.querySelector(".language-switcher select")!;
    const overlapping = select.getBoundingClientRect().left < line.getBoundingClientRect().right;
    const switcherReached = centre(select) === select;
    line.remove();
    return { lineOnTop, overlapping, switcherReached };
  });
  expect(layers).toEqual({ lineOnTop: true, overlapping: true, switcherReached: true });
});

it("starts in the installer's language when none is stored, and stores it", async () => {
  const second = await startBridge("vaskel-dev-bridge", ["--media-root", drive, "--update-stub", "offline"]);
  const folder = join(second.home, "data", "org.vaskel.EnginePlaylistEditor.App");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "installer-language.txt"), "HU\n");
  const fresh = await openBrowser(second.url);
  try {
    await fresh.page.waitForSelector(".topbar");
    await expect.poll(() => fresh.page.evaluate(() => document.documentElement.lang)).toBe("hu-HU");
    expect(await fresh.page.evaluate(() => localStorage.getItem("vaskel-language"))).toBe("hu");
    expect(await fresh.page.locator(".mode-badge").textContent()).toBe("BIZTONSÁGOS ELLENŐRZÉS");
    expect(fresh.problems).toEqual([]);
  } finally {
    await fresh.close();
    await second.stop();
  }
});
