// The page's bridge over the loopback test bridge, with the test commands:
// the same dispatcher, channels and events as in the desktop shell.
import { afterAll, beforeAll, expect, it } from "vitest";

import { type Bridge, type Browser, callOverWire, openBrowser, startBridge } from "./support";

let bridge: Bridge;
let browser: Browser;

beforeAll(async () => {
  bridge = await startBridge("tests/vaskel-dev-bridge-harness");
  browser = await openBrowser(bridge.url);
  await browser.page.waitForFunction(() => "vaskelBridge" in globalThis);
});

afterAll(async () => {
  await browser?.close();
  await bridge?.stop();
});

it("resolves, rejects with a plain string, and reports unknown commands", async () => {
  const outcome = await browser.page.evaluate(async () => {
    const b = (globalThis as any).vaskelBridge;
    const echo = await b.invoke("test_echo", { text: "Dvojička ž" });
    const rejected = await b.invoke("test_fail", { reason: "planned" }).catch((e: unknown) => e);
    const unknown = await b.invoke("no_such_command").catch((e: unknown) => e);
    return { text: echo.text, rejected, kind: typeof rejected, unknown };
  });
  expect(outcome).toEqual({
    text: "Dvojička ž",
    rejected: "Test failure: planned",
    kind: "string",
    unknown: "Command no_such_command not found",
  });
  expect(browser.problems).toEqual([]);
});

it("delivers channel messages in order before the answer", async () => {
  const order = await browser.page.evaluate(async () => {
    const b = (globalThis as any).vaskelBridge;
    const seen: unknown[] = [];
    const channel = new b.Channel((m: unknown) => seen.push(m));
    await b.invoke("test_progress", { count: 3, onProgress: channel });
    seen.push("answer");
    return seen;
  });
  expect(order).toEqual([{ step: 1 }, { step: 2 }, { step: 3 }, "answer"]);
});

it("takes long messages as bodies of their own, in the order they were sent", async () => {
  const outcome = await browser.page.evaluate(async () => {
    const b = (globalThis as any).vaskelBridge;
    const long = "Dlhý názov ž – ".repeat(8_000);
    const seen: string[] = [];
    const stop = await b.listen("vaskel://test-event", (e: any) => seen.push(`event ${e.payload.text === long}`));
    const emitted = b.invoke("test_emit", { text: long }).then(() => seen.push("emit answered"));
    const echoed = b.invoke("test_echo", { text: long }).then((answer: any) => seen.push(`echo ${answer.text === long}`));
    await Promise.all([emitted, echoed]);
    stop();
    const bodies = performance.getEntriesByType("resource").filter((entry) => entry.name.includes("/__ipc/message/"));
    return { seen, bodies: bodies.length };
  });
  // The two commands go up as requests of their own, in no set order; what
  // one command sends down comes in the order it was sent.
  expect(outcome.bodies).toBe(2);
  expect(outcome.seen.filter((seen) => seen !== "echo true")).toEqual(["event true", "emit answered"]);
  expect(outcome.seen).toContain("echo true");
  expect(browser.problems).toEqual([]);
});

it("receives events emitted by a command and by the test", async () => {
  await browser.page.evaluate(async () => {
    const b = (globalThis as any).vaskelBridge;
    (window as any).__events = [];
    await b.listen("vaskel://test-event", (e: unknown) => (window as any).__events.push(e));
    await b.invoke("test_emit", { text: "from a command" });
  });
  const emitted = await bridge.fetch("/__test/emit", {
    method: "POST",
    body: JSON.stringify({ event: "vaskel://test-event", payload: { text: "from the test" } }),
  });
  expect(emitted.status).toBe(200);
  await browser.page.waitForFunction(() => (window as any).__events.length === 2);
  expect(await browser.page.evaluate(() => (window as any).__events)).toEqual([
    { event: "vaskel://test-event", payload: { text: "from a command" } },
    { event: "vaskel://test-event", payload: { text: "from the test" } },
  ]);
  expect(browser.problems).toEqual([]);
});

it("answers dialogs from the test's script and logs them and the calls", async () => {
  await bridge.post("/__test/dialogs", { answers: ["/media/dj/list.txt", null] });
  const answers = await browser.page.evaluate(async () => {
    const b = (globalThis as any).vaskelBridge;
    return [
      await b.invoke("test_dialog", { title: "Vyber TXT" }),
      await b.invoke("test_dialog", { title: "Znova" }),
      await b.invoke("test_dialog", { title: "Ešte raz" }),
    ];
  });
  expect(answers).toEqual(["/media/dj/list.txt", null, null]);
  const dialogs = await bridge.get<{ title: string }[]>("/__test/dialogs");
  expect(dialogs.map((d: { title: string }) => d.title)).toEqual(["Vyber TXT", "Znova", "Ešte raz"]);
  expect(dialogs[0]).toEqual({
    kind: "openFile",
    title: "Vyber TXT",
    filter: { name: "TXT", extension: "txt" },
    proposedName: "",
  });
  const calls = await bridge.get<unknown[]>("/__test/calls");
  expect(calls.at(-1)).toEqual({ cmd: "test_dialog", args: { title: "Ešte raz" } });
});

it("blocks an inline script under the page's policy", async () => {
  const ran = await browser.page.evaluate(async () => {
    const script = document.createElement("script");
    script.textContent = "window.__inlineRan = true;";
    document.body.append(script);
    await new Promise((r) => setTimeout(r, 100));
    return (window as any).__inlineRan === true;
  });
  expect(ran).toBe(false);
  await expect.poll(() => browser.problems.length).toBe(1);
  expect(browser.problems).toEqual(["policy: script-src-elem inline"]);
  browser.problems.length = 0;
});

it("refuses calls without the page's client id and requests of other origins", async () => {
  const call = JSON.stringify({ id: 1, cmd: "test_echo", args: { text: "x" } });
  const withoutClient = await bridge.fetch("/__ipc/call", { method: "POST", body: call });
  expect(withoutClient.status).toBe(403);
  const foreign = await bridge.fetch("/", { headers: { Origin: "http://evil.example" } });
  expect(foreign.status).toBe(403);
  const longWithoutClient = await bridge.fetch("/__ipc/message/1");
  expect(longWithoutClient.status).toBe(403);
});

it("refuses every request without the run's token", async () => {
  const wrong = bridge.token.replace(/^./, (c) => (c === "0" ? "1" : "0"));
  const cases: [string, RequestInit][] = [
    ["/", {}],
    [`/?token=${wrong}`, {}],
    ["/", { headers: { "X-Vaskel-Token": wrong } }],
    ["/", { headers: { Cookie: `vaskel_bridge_token=${wrong}` } }],
    ["/__ipc/stream", {}],
    ["/__ipc/message/1", {}],
    ["/__test/calls", {}],
    ["/__test/emit", { method: "POST", body: JSON.stringify({ event: "vaskel://test-event" }) }],
    ["/__test/shutdown", { method: "POST", body: "{}" }],
  ];
  for (const [path, init] of cases) {
    expect((await fetch(`${bridge.origin}${path}`, init)).status, path).toBe(403);
  }
  const withCookie = await fetch(`${bridge.origin}/__test/calls`, {
    headers: { Cookie: `other=1; vaskel_bridge_token=${bridge.token}` },
  });
  expect(withCookie.status).toBe(200);
  const opened = await fetch(bridge.url);
  expect(opened.status).toBe(200);
  expect(opened.headers.get("set-cookie")).toBe(
    `vaskel_bridge_token=${bridge.token}; Path=/; HttpOnly; SameSite=Strict`,
  );
});

it("refuses JSON nested too deep and keeps serving", async () => {
  const deep = (depth: number) => "[".repeat(depth) + "]".repeat(depth);
  const emitted = await bridge.fetch("/__test/emit", {
    method: "POST",
    body: `{"event":"vaskel://test-event","payload":${deep(100_000)}}`,
  });
  expect(emitted.status).toBe(400);
  expect(await emitted.text()).toBe("The JSON nests arrays and objects more than 128 levels deep.");
  // A call this deep is dropped like any text that is no call.
  const stream = await bridge.fetch("/__ipc/stream");
  const reader = stream.body!.getReader();
  const hello = new TextDecoder().decode((await reader.read()).value);
  const client = JSON.parse(/^data: (.*)$/m.exec(hello)![1]).client;
  const posted = await bridge.fetch("/__ipc/call", {
    method: "POST",
    headers: { "X-Vaskel-Client": client },
    body: `{"id":7,"cmd":"test_echo","args":{"text":${deep(200_000)}}}`,
  });
  expect(posted.status).toBe(200);
  await reader.cancel();
  expect(await callOverWire(bridge, "test_echo", { text: "after" })).toMatchObject({ kind: "reply", ok: true });
  expect(browser.problems).toEqual([]);
});
