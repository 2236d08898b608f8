// What the page benchmarks share: the loopback test bridge serving a
// library, and the time until the page has painted its answer.
import { spawn } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";

// Starts the build's vaskel-dev-bridge on `root` with per-user folders under
// `home`; resolves with its origin and a stop function.
export async function startBridge(buildDir, root, home) {
  const child = spawn(join(buildDir, "vaskel-dev-bridge"), ["--media-root", root], {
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

// Milliseconds from the action until the frame after the page shows what
// `settled` waits for.
export async function timeToPaint(page, action, settled, arg, timeout = 120_000) {
  const start = Date.now();
  await action();
  await page.waitForFunction(settled, arg, { polling: "raf", timeout });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  return Date.now() - start;
}
