// Starting the loopback test bridge and a browser page on it, with every
// content-security-policy violation and page error collected.
import { type ChildProcess, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

import { type BrowserContext, chromium, type Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";

const buildDir = resolve(process.env.VASKEL_BUILD_DIR ?? fileURLToPath(new URL("../../build", import.meta.url)));

// Where the browser tests leave their screenshots to be looked at.
export const artifacts = fileURLToPath(new URL("../../test-artifacts", import.meta.url));

// `home` holds the bridge's per-user folders (XDG_DATA_HOME is home/data).
// `url` is the address a browser opens: it carries the run's token, which
// the bridge then keeps in a cookie of the page. `fetch` sends the token in
// a header, as every request of the test's own must. `post` and `get` reach
// the test routes (/__test/...): a post the bridge does not take fails the
// test rather than leaving a dialog unscripted.
export type Bridge = {
  origin: string;
  url: string;
  token: string;
  home: string;
  fetch: (path: string, init?: RequestInit) => Promise<Response>;
  process: ChildProcess;
  post: (path: string, body: unknown) => Promise<void>;
  get: <T = unknown>(path: string) => Promise<T>;
  stop: () => Promise<void>;
};

// Starts a bridge program of the build ("vaskel-dev-bridge", or one below
// tests/) with per-user folders of its own; resolves once it listens.
export async function startBridge(program: string, args: string[] = []): Promise<Bridge> {
  const home = mkdtempSync(join(tmpdir(), "vaskel-e2e-"));
  mkdirSync(join(home, "run"), { mode: 0o700 });
  const child = spawn(join(buildDir, program), args, {
    stdio: ["pipe", "pipe", "inherit"],
    env: {
      ...process.env,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_RUNTIME_DIR: join(home, "run"),
    },
  });
  const [origin, token] = await new Promise<[string, string]>((resolveStart, reject) => {
    child.once("exit", (code) => reject(new Error(`${program} exited with ${code}`)));
    createInterface({ input: child.stdout! }).on("line", (line) => {
      const match = /^LISTENING (http:\/\/127\.0\.0\.1:\d+)\/\?token=([0-9a-f]+)$/.exec(line);
      if (match) resolveStart([match[1], match[2]]);
    });
  });
  const bridgeFetch = (path: string, init: RequestInit = {}) =>
    fetch(`${origin}${path}`, { ...init, headers: { ...init.headers, "X-Vaskel-Token": token } });
  // A bridge that dies mid-file fails every later test; say why once.
  let stopping = false;
  child.once("exit", (code, signal) => {
    if (!stopping) console.error(`${program} exited during the tests (code ${code}, signal ${signal})`);
  });
  const stop = async () => {
    stopping = true;
    const exited = new Promise((r) => child.once("exit", r));
    child.stdin!.end();
    await exited;
    rmSync(home, { recursive: true, force: true });
  };
  const post = async (path: string, body: unknown) => {
    const answer = await bridgeFetch(path, { method: "POST", body: JSON.stringify(body) });
    if (answer.status !== 200) throw new Error(`${program} answered POST ${path} with ${answer.status}: ${await answer.text()}`);
  };
  const get = async <T>(path: string): Promise<T> => {
    const answer = await bridgeFetch(path);
    if (answer.status !== 200) throw new Error(`${program} answered GET ${path} with ${answer.status}`);
    return (await answer.json()) as T;
  };
  const url = `${origin}/?token=${token}`;
  return { origin, url, token, home, fetch: bridgeFetch, process: child, post, get, stop };
}

export type Browser = {
  context: BrowserContext;
  page: Page;
  problems: string[]; // policy violations and page errors, in order
  close: () => Promise<void>;
};

// Debian's chromium, headless, with a fresh profile that close() removes.
export async function launchChromium(
  viewport = { width: 1180, height: 820 },
): Promise<{ context: BrowserContext; close: () => Promise<void> }> {
  const profile = mkdtempSync(join(tmpdir(), "vaskel-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    chromiumSandbox: false,
    locale: "sk-SK",
    viewport,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

export async function openBrowser(url: string): Promise<Browser> {
  const { context, close } = await launchChromium();
  const problems: string[] = [];
  await context.exposeBinding("__reportViolation", (_source, text: string) => problems.push(text));
  await context.addInitScript(() => {
    document.addEventListener("securitypolicyviolation", (e) =>
      (window as any).__reportViolation(`policy: ${e.violatedDirective} ${e.blockedURI}`),
    );
  });
  const page = context.pages()[0] ?? (await context.newPage());
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  await page.goto(url);
  return { context, page, problems, close };
}

// The bridge's page in Slovak, as a user first sees it: its drive cards
// shown. A browser that does not get there is closed.
export async function openSlovakPage(bridge: Bridge): Promise<Browser> {
  const browser = await openBrowser(bridge.url);
  try {
    await browser.page.evaluate(() => localStorage.setItem("vaskel-language", "sk"));
    await browser.page.reload();
    await browser.page.waitForSelector(".drive-card");
    return browser;
  } catch (failure) {
    await browser.close();
    throw failure;
  }
}

// For the tests of a file: vaskel-dev-bridge serving `mediaRoots`, its
// update check answered offline, started once `prepare` has made what it
// serves, and its page in Slovak; after the tests, both closed and the
// test's `folder` removed.
export function useSlovakPage(folder: string, mediaRoots: string[], prepare: () => void) {
  const opened = {} as { bridge: Bridge; browser: Browser };
  beforeAll(async () => {
    prepare();
    const roots = mediaRoots.flatMap((root) => ["--media-root", root]);
    opened.bridge = await startBridge("vaskel-dev-bridge", [...roots, "--update-stub", "offline"]);
    opened.browser = await openSlovakPage(opened.bridge);
  });
  afterAll(async () => {
    await opened.browser?.close();
    await opened.bridge?.stop();
    rmSync(folder, { recursive: true, force: true });
  });
  return opened;
}

// Calls one command over the bridge's wire from a client of the test's own,
// as the page's bridge does, and gives its reply message.
export async function callOverWire(bridge: Bridge, cmd: string, args: object) {
  const stream = await bridge.fetch("/__ipc/stream");
  const reader = stream.body!.getReader();
  let buffered = "";
  const next = async () => {
    while (!buffered.includes("\n\n")) buffered += new TextDecoder().decode((await reader.read()).value);
    const frame = buffered.slice(0, buffered.indexOf("\n\n"));
    buffered = buffered.slice(frame.length + 2);
    return JSON.parse(/^data: (.*)$/m.exec(frame)![1]);
  };
  const { client } = await next();
  const posted = await bridge.fetch("/__ipc/call", {
    method: "POST",
    headers: { "X-Vaskel-Client": client },
    body: JSON.stringify({ id: 1, cmd, args }),
  });
  if (posted.status !== 200) throw new Error(`the bridge answered the call with ${posted.status}`);
  for (;;) {
    const message = await next();
    if (message.kind === "reply") {
      await reader.cancel();
      return message;
    }
  }
}
