// What the page benchmarks share: the loopback test bridge serving a
// library, Debian's chromium on it, and the time until the page has
// painted its answer.
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

const { chromium } = createRequire(resolve(import.meta.dirname, "../../ui/package.json"))("playwright-core");

// Starts the build's vaskel-dev-bridge on `root` with per-user folders under
// `home`; resolves with its origin and a stop function. The page checks for
// updates as it starts: the stub answers offline, so no benchmark reaches
// for the network.
export async function startBridge(buildDir, root, home) {
  const child = spawn(join(buildDir, "vaskel-dev-bridge"), ["--media-root", root, "--update-stub", "offline"], {
    stdio: ["pipe", "pipe", "inherit"],
    env: { ...process.env, XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache") },
  });
  const origin = await new Promise((resolveOrigin, reject) => {
    child.once("exit", (code) => reject(new Error(`vaskel-dev-bridge exited with ${code}`)));
    createInterface({ input: child.stdout }).on("line", (line) => {
      const match = /^LISTENING (http:\/\/127\.0\.0\.1:\d+)\/$/.exec(line);
      if (match) resolveOrigin(match[1]);
    });
  });
  return { origin, stop: () => new Promise((r) => (child.once("exit", r), child.stdin.end())) };
}

// Headless chromium with its profile under `home`, showing the bridge at
// `origin` in `language` once the drive cards are drawn. `errors` collects
// the page's errors; close() ends the browser.
export async function openPage(home, origin, language) {
  const context = await chromium.launchPersistentContext(join(home, "profile"), {
    executablePath: "/usr/bin/chromium",
    headless: true,
    chromiumSandbox: false,
    viewport: { width: 1180, height: 820 },
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  try {
    await page.goto(`${origin}/`);
    await page.evaluate((code) => localStorage.setItem("vaskel-language", code), language);
    await page.reload();
    await page.waitForSelector(".drive-card");
  } catch (error) {
    await context.close();
    throw error;
  }
  return { page, errors, close: () => context.close() };
}

// Milliseconds from the action until the frame after the page shows what
// `settled` waits for.
export async function timeToPaint(page, action, settled, arg, timeout = 120_000) {
  const start = Date.now();
  await action();
  await page.waitForFunction(settled, arg, { polling: "raf", timeout });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  return Date.now() - start;
}
