// @vitest-environment node
// scripts/setup on a scratch checkout: Debian's tools and npm are stand-ins
// that record their calls, and PATH holds only them and the real tools setup
// needs, so a test sees what a user without sudo or with a broken bundler sees.
import { spawnSync } from "node:child_process";
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { afterEach, describe, expect, it } from "vitest";

const setupScript = fileURLToPath(new URL("../../scripts/setup", import.meta.url));
const realTools = ["node", "dpkg", "grep", "dirname", "rm", "touch"];

type Checkout = { root: string; calls: string };

const scratches: string[] = [];
afterEach(() => scratches.splice(0).forEach((path) => rmSync(path, { recursive: true, force: true })));

function stub(bin: string, name: string, body: string) {
  writeFileSync(join(bin, name), `#!/bin/bash\n${body}\n`);
  chmodSync(join(bin, name), 0o755);
}

function checkout({ installed, bundler, uid }: { installed: boolean; bundler: boolean; uid: number }): Checkout {
  const root = mkdtempSync(join(tmpdir(), "vaskel-setup-"));
  scratches.push(root);
  const bin = join(root, "bin");
  const calls = join(root, "calls");
  mkdirSync(join(root, "scripts"));
  copyFileSync(setupScript, join(root, "scripts/setup"));
  mkdirSync(join(root, "ui/node_modules"), { recursive: true });
  writeFileSync(join(root, "ui/package.json"), JSON.stringify({ engines: { node: ">=18.0.0" } }));
  writeFileSync(join(root, "ui/package-lock.json"), "{}");
  writeFileSync(join(root, "ui/node_modules/.package-lock.json"), "{}");
  const past = new Date(Date.now() - 60_000);
  utimesSync(join(root, "ui/package-lock.json"), past, past);
  if (bundler) {
    for (const [name, source] of [
      ["rollup", "module.exports = {};"],
      ["esbuild", "exports.transform = async () => ({});"],
    ]) {
      mkdirSync(join(root, "ui/node_modules", name));
      writeFileSync(join(root, "ui/node_modules", name, "package.json"), JSON.stringify({ name, main: "index.js" }));
      writeFileSync(join(root, "ui/node_modules", name, "index.js"), source);
    }
  }
  mkdirSync(bin);
  for (const tool of realTools) {
    const found = spawnSync("/bin/bash", ["-c", `command -v ${tool}`], { encoding: "utf8" }).stdout.trim();
    symlinkSync(found, join(bin, tool));
  }
  stub(bin, "dpkg-query", installed ? "echo 'install ok installed'" : "exit 1");
  stub(bin, "id", `echo ${uid}`);
  stub(bin, "apt-get", `echo "apt-get $*" >> '${calls}'`);
  stub(bin, "npm", `echo "npm $*" >> '${calls}'`);
  return { root, calls };
}

function runSetup({ root }: Checkout) {
  return spawnSync("/bin/bash", [join(root, "scripts/setup")], {
    encoding: "utf8",
    env: { PATH: join(root, "bin"), HOME: root },
  });
}

describe("scripts/setup", () => {
  it("passes without installing anything when everything is in place", () => {
    const scratch = checkout({ installed: true, bundler: true, uid: 1000 });
    const ran = runSetup(scratch);
    expect(ran.stderr).toBe("");
    expect(ran.status).toBe(0);
    expect(existsSync(scratch.calls)).toBe(false);
  });

  // A later run, with the installed lock still fresh, after the bundler's native part went away.
  it("reinstalls and then stops when the bundler does not load, whatever the lock's age", () => {
    const scratch = checkout({ installed: true, bundler: false, uid: 1000 });
    const ran = runSetup(scratch);
    expect(ran.status).toBe(1);
    expect(ran.stderr).toContain("the page's bundler cannot load its native parts");
    expect(spawnSync("/bin/cat", [scratch.calls], { encoding: "utf8" }).stdout).toBe("npm ci --no-audit --no-fund\n");
  });

  it("tells a user without sudo how to install the Debian packages as root", () => {
    const scratch = checkout({ installed: false, bundler: true, uid: 1000 });
    const ran = runSetup(scratch);
    expect(ran.status).toBe(1);
    expect(ran.stderr).toContain("sudo is not installed");
    expect(ran.stderr).toMatch(/su -c 'apt-get install --no-install-recommends cmake ninja-build .*'/);
    expect(existsSync(scratch.calls)).toBe(false);
  });

  it("installs as root without sudo", () => {
    const scratch = checkout({ installed: false, bundler: true, uid: 0 });
    const ran = runSetup(scratch);
    expect(ran.status).toBe(0);
    expect(spawnSync("/bin/cat", [scratch.calls], { encoding: "utf8" }).stdout).toMatch(/^apt-get .* update -q\napt-get .* install -y -q --no-install-recommends cmake /);
  });
});
