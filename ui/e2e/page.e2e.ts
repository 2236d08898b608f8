// Vaskel's own page through vaskel-dev-bridge: served with its policy, and
// shown without a violation or an error.
import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { afterAll, beforeAll, expect, it } from "vitest";

import { type Bridge, type Browser, callOverWire, openBrowser, startBridge } from "./support";

let bridge: Bridge;
let browser: Browser;
// A drive with an Engine library, the only one the bridge may see.
const drive = mkdtempSync(join(tmpdir(), "vaskel-drive-"));

beforeAll(async () => {
  mkdirSync(join(drive, "Engine Library", "Database2"), { recursive: true });
  writeFileSync(join(drive, "Engine Library", "Database2", "m.db"), "");
  bridge = await startBridge("vaskel-dev-bridge", ["--media-root", drive, "--update-stub", "offline"]);
  browser = await openBrowser(bridge.url);
});

afterAll(async () => {
  await browser?.close();
  await bridge?.stop();
  rmSync(drive, { recursive: true, force: true });
});

it("shows the page without a policy violation or page error", async () => {
  await expect
    .poll(() => browser.page.locator(".brand-copy strong").textContent())
    .toBe("Vaskel");
  expect(await browser.page.title()).toBe("Vaskel");
  expect(browser.problems).toEqual([]);
});

it("serves the entry document with the policy naming the script's hash", async () => {
  const entry = await bridge.fetch("/");
  const html = await entry.text();
  const script = /src="(\/assets\/index-[^"]+\.js)"/.exec(html)![1];
  const body = Buffer.from(await (await bridge.fetch(script)).arrayBuffer());
  const hash = createHash("sha256").update(body).digest("base64");
  expect(entry.headers.get("content-security-policy")).toBe(
    `default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self'; script-src 'self' 'sha256-${hash}'`,
  );
  const scriptAnswer = await bridge.fetch(script);
  expect(scriptAnswer.headers.get("content-security-policy")).toBeNull();
  expect(scriptAnswer.headers.get("content-type")).toBe("text/javascript");
});

it("answers through the product's dispatcher", async () => {
  expect(await callOverWire(bridge, "no_such_command", {})).toEqual({
    kind: "reply",
    id: 1,
    ok: false,
    error: "Command no_such_command not found",
  });
  const detected = await callOverWire(bridge, "detect_engine_media", {});
  expect(detected.ok).toBe(true);
  expect(detected.value.map((m: { root: string }) => m.root)).toEqual([drive]);
});

// The drives are looked for once the page has drawn: until that search has
// answered, no frame offers a button that would start another one beside it.
it("draws no frame of the drive screen with working buttons before the drives are looked for", async () => {
  await browser.context.addInitScript(() => {
    const frames: string[] = [];
    (window as any).__driveFrames = frames;
    const look = () => {
      const buttons = [...document.querySelectorAll<HTMLButtonElement>(".hero-actions button")];
      if (document.querySelector(".drive-card, .no-drives")) frames.push("answered");
      else if (buttons.length > 0) frames.push(buttons.some((button) => !button.disabled) ? "enabled" : "disabled");
      if (!frames.includes("answered")) requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await browser.page.reload();
  await browser.page.waitForFunction(() => (window as any).__driveFrames.includes("answered"));
  expect(await browser.page.evaluate(() => (window as any).__driveFrames)).not.toContain("enabled");
});
