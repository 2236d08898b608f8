// Vaskel's own page through vaskel-dev-bridge: served with its policy, and
// shown without a violation or an error.
import { createHash } from "node:crypto";

import { afterAll, beforeAll, expect, it } from "vitest";

import { type Bridge, type Browser, openBrowser, startBridge } from "./support";

let bridge: Bridge;
let browser: Browser;

beforeAll(async () => {
  bridge = await startBridge("vaskel-dev-bridge");
  browser = await openBrowser(`${bridge.origin}/`);
});

afterAll(async () => {
  await browser?.close();
  await bridge?.stop();
});

it("shows the page without a policy violation or page error", async () => {
  await expect
    .poll(() => browser.page.locator("h1").textContent())
    .toBe("Vaskel");
  expect(await browser.page.title()).toBe("Vaskel");
  expect(browser.problems).toEqual([]);
});

it("serves the entry document with the policy naming the script's hash", async () => {
  const entry = await fetch(`${bridge.origin}/`);
  const html = await entry.text();
  const script = /src="(\/assets\/index-[^"]+\.js)"/.exec(html)![1];
  const body = Buffer.from(await (await fetch(`${bridge.origin}${script}`)).arrayBuffer());
  const hash = createHash("sha256").update(body).digest("base64");
  expect(entry.headers.get("content-security-policy")).toBe(
    `default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self'; script-src 'self' 'sha256-${hash}'`,
  );
  const scriptAnswer = await fetch(`${bridge.origin}${script}`);
  expect(scriptAnswer.headers.get("content-security-policy")).toBeNull();
  expect(scriptAnswer.headers.get("content-type")).toBe("text/javascript");
});

it("answers an unknown command through the product's dispatcher", async () => {
  const stream = await fetch(`${bridge.origin}/__ipc/stream`);
  const reader = stream.body!.getReader();
  const read = async () => new TextDecoder().decode((await reader.read()).value);
  const hello = await read();
  const client = JSON.parse(/data: (.*)/.exec(hello)![1]).client;
  const call = await fetch(`${bridge.origin}/__ipc/call`, {
    method: "POST",
    headers: { "X-Vaskel-Client": client },
    body: JSON.stringify({ id: 5, cmd: "no_such_command", args: {} }),
  });
  expect(call.status).toBe(204);
  expect(await read()).toBe(
    'data: {"kind":"reply","id":5,"ok":false,"error":"Command no_such_command not found"}\n\n',
  );
  await reader.cancel();
});
