// What the page benchmarks share: the loopback test bridge serving a
// library, Debian's chromium on it, and the time until the page has
// painted its answer.
import { spawn, spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

const { chromium } = createRequire(resolve(import.meta.dirname, "../../ui/package.json"))("playwright-core");

// Makes a synthetic real-schema library at `root` with the build's tool:
// `sizes` are its track, playlist and entry counts and, optionally, the
// entries of its longest playlist.
export function makeSyntheticLibrary(buildDir, root, ...sizes) {
  const made = spawnSync(join(buildDir, "bench", "vaskel-make-synthetic-library"), [root, ...sizes.map(String)], {
    encoding: "utf8",
  });
  if (made.status !== 0) throw new Error(`cannot make the library: ${made.stderr}`);
}

// Makes a small real-schema library at `root` with the build's fixture
// tool from its `spec` (tests/tools/make_fixture_library.cpp).
export function makeFixtureLibrary(buildDir, root, spec) {
  const made = spawnSync(join(buildDir, "tests", "vaskel-make-fixture-library"), [root], {
    input: JSON.stringify(spec),
    encoding: "utf8",
    maxBuffer: 1 << 26,
  });
  if (made.status !== 0) throw new Error(`cannot make the library: ${made.stderr}`);
}

// Starts the build's vaskel-dev-bridge on `root` with per-user folders under
// `home`; resolves with its origin and a stop function. The page checks for
// updates as it starts: the stub answers offline, so no benchmark reaches
// for the network.
export async function startBridge(buildDir, root, home) {
  const child = spawn(join(buildDir, "vaskel-dev-bridge"), ["--media-root", root, "--update-stub", "offline"], {
    stdio: ["pipe", "pipe", "inherit"],
    env: { ...process.env, XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache") },
  });
  const [origin, token] = await new Promise((resolveStart, reject) => {
    child.once("exit", (code) => reject(new Error(`vaskel-dev-bridge exited with ${code}`)));
    createInterface({ input: child.stdout }).on("line", (line) => {
      const match = /^LISTENING (http:\/\/127\.0\.0\.1:\d+)\/\?token=([0-9a-f]+)$/.exec(line);
      if (match) resolveStart([match[1], match[2]]);
    });
  });
  // `url` carries the run's token for the browser; `post` sends it in the
  // header that the bench's own requests need.
  const post = (path, body) =>
    fetch(`${origin}${path}`, { method: "POST", headers: { "X-Vaskel-Token": token }, body: JSON.stringify(body) });
  return {
    origin,
    url: `${origin}/?token=${token}`,
    post,
    stop: () => new Promise((r) => (child.once("exit", r), child.stdin.end())),
  };
}

// Headless chromium with its profile under `home`, showing the bridge at
// `url` in `language` once the drive cards are drawn. `errors` collects
// the page's errors; close() ends the browser.
export async function openPage(home, url, language) {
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
    await page.goto(url);
    await page.evaluate((code) => localStorage.setItem("vaskel-language", code), language);
    await page.reload();
    await page.waitForSelector(".drive-card");
  } catch (error) {
    await context.close();
    throw error;
  }
  return { page, errors, close: () => context.close() };
}

// Opens the library of the page's one drive card; resolves once its screen
// is drawn and nothing loads any more.
export async function openLibrary(page) {
  await page.locator(".drive-card").click();
  await page.waitForSelector(".library-toolbar");
  await page.waitForFunction(() => !document.querySelector(".global-status, .import-loading-splash"));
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

// Milliseconds from the time stamp of the key that `press` sends to the
// frame after the page handled it, timed in the page so that the browser
// driver's round trips do not count.
export async function keyTimer(page, press) {
  await page.evaluate(() => {
    window.__keyMs = null;
    const onKey = (event) => requestAnimationFrame(() => (window.__keyMs = performance.now() - event.timeStamp));
    document.addEventListener("keydown", onKey, { once: true, capture: true });
  });
  await press();
  await page.waitForFunction(() => window.__keyMs !== null);
  return Math.round(await page.evaluate(() => window.__keyMs));
}

// How soon the key that `press` sends shows the row at `position` (its
// aria-posinset) inside the list `list` (a selector): the milliseconds
// from the key's time stamp to the frame that first shows it, and which
// frame after the key that is (1: the first one). Timed in the page. With
// `content` (a selector), the row counts as shown only once it holds that:
// a row that stands in for one not fetched yet does not.
export async function jumpTimer(page, press, list, position, content = null) {
  await page.evaluate(
    ([list, position, content]) => {
      window.__jump = null;
      const shown = () => {
        const area = document.querySelector(list);
        const row = area?.querySelector(`[aria-posinset="${position}"]`);
        if (!area || !row || (content && !row.querySelector(content))) return false;
        const box = row.getBoundingClientRect();
        const view = area.getBoundingClientRect();
        return box.bottom > view.top && box.top < view.bottom;
      };
      document.addEventListener(
        "keydown",
        (event) => {
          let frame = 0;
          const tick = () => {
            frame += 1;
            if (shown()) window.__jump = { ms: performance.now() - event.timeStamp, frame };
            else requestAnimationFrame(tick);
          };
          requestAnimationFrame(tick);
        },
        { once: true, capture: true },
      );
    },
    [list, position, content],
  );
  await press();
  await page.waitForFunction(() => window.__jump !== null, undefined, { timeout: 120_000 });
  const { ms, frame } = await page.evaluate(() => window.__jump);
  return { ms: Math.round(ms), frame };
}

// The longest time between two frames of the page, in milliseconds, from
// the action until the frame that shows what `settled` waits for: how long
// the page held a frame on the way.
export async function longestFrame(page, action, settled, arg, timeout = 120_000) {
  await page.evaluate(() => {
    window.__frames = [];
    window.__framesOn = true;
    const tick = (time) => {
      window.__frames.push(time);
      if (window.__framesOn) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await action();
  await page.waitForFunction(settled, arg, { polling: "raf", timeout });
  return page.evaluate(() => {
    window.__framesOn = false;
    const frames = window.__frames;
    let longest = 0;
    for (let i = 1; i < frames.length; i += 1) longest = Math.max(longest, frames[i] - frames[i - 1]);
    return Math.round(longest);
  });
}

// Fails naming every limit that a figure went over: each of `reasons` is
// the words that say so, or false for a figure within its limit.
export function failOver(reasons) {
  const over = reasons.filter(Boolean);
  if (over.length > 0) throw new Error(over.join("; "));
}
