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
const realTools = ["node", "dpkg", "grep", "dirname", "rm", "touch", "env"];

type Checkout = { root: string; calls: string };
// No sudo on PATH, one that refuses the user (as for a user outside its
// group), or one that lets the user in and, as sudo does, passes none of
// the caller's environment on.
type Sudo = "none" | "refuses" | "lets in";

const scratches: string[] = [];
afterEach(() => scratches.splice(0).forEach((path) => rmSync(path, { recursive: true, force: true })));

function stub(bin: string, name: string, body: string) {
  writeFileSync(join(bin, name), `#!/bin/bash\n${body}\n`);
  chmodSync(join(bin, name), 0o755);
}

function checkout({
  installed,
  bundler,
  uid,
  sudo = "none",
}: {
  installed: boolean;
  bundler: boolean;
  uid: number;
  sudo?: Sudo;
}): Checkout {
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
  stub(bin, "id", `if [[ $1 == -un ]]; then echo dj; else echo ${uid}; fi`);
  stub(bin, "apt-get", `echo "DEBIAN_FRONTEND=\${DEBIAN_FRONTEND-} apt-get $*" >> '${calls}'`);
  if (sudo !== "none") {
    const refuses = sudo === "refuses" ? "echo 'dj is not in the sudoers file.' >&2; exit 1" : "exit 0";
    stub(bin, "sudo", `echo "sudo $*" >> '${calls}'\nif [[ $1 == -v ]]; then ${refuses}; fi\nexec env -i PATH="$PATH" "$@"`);
  }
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
    expect(ran.stderr).toContain("Cannot find package 'rollup'"); // the error it points to
    expect(spawnSync("/bin/cat", [scratch.calls], { encoding: "utf8" }).stdout).toBe("npm ci --no-audit --no-fund\n");
  });

  // The command setup prints must work as pasted on a fresh Debian, whose
  // package lists may be empty, and ask debconf nothing (su gives it no
  // terminal of its own).
  const suCommand =
    /su -c 'apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install --no-install-recommends cmake ninja-build [^']*'/;

  it("tells a user without sudo how to install the Debian packages as root", () => {
    const scratch = checkout({ installed: false, bundler: true, uid: 1000 });
    const ran = runSetup(scratch);
    expect(ran.status).toBe(1);
    expect(ran.stderr).toContain("sudo is not installed");
    expect(ran.stderr).toMatch(suCommand);
    expect(existsSync(scratch.calls)).toBe(false);
  });

  it("tells a user whom sudo does not let in how to get in or to install as root", () => {
    const scratch = checkout({ installed: false, bundler: true, uid: 1000, sudo: "refuses" });
    const ran = runSetup(scratch);
    expect(ran.status).toBe(1);
    expect(ran.stderr).toContain("dj is not in the sudoers file.");
    expect(ran.stderr).toContain(
      "sudo refused dj (see why above; a user outside its group gets in by su -c '/usr/sbin/usermod -aG sudo dj' and logging in again)",
    );
    expect(ran.stderr).toMatch(suCommand);
    expect(spawnSync("/bin/cat", [scratch.calls], { encoding: "utf8" }).stdout).toBe("sudo -v\n");
  });

  // apt-get as root, unattended, with DEBIAN_FRONTEND kept through sudo.
  for (const [who, uid, sudo] of [
    ["a user with sudo", 1000, "lets in"],
    ["root, without sudo", 0, "none"],
  ] as const) {
    it(`installs as ${who}`, () => {
      const scratch = checkout({ installed: false, bundler: true, uid, sudo });
      const ran = runSetup(scratch);
      expect(ran.status).toBe(0);
      const calls = spawnSync("/bin/cat", [scratch.calls], { encoding: "utf8" }).stdout.split("\n");
      const sudoCalls = calls.filter((call) => call.startsWith("sudo ")).map((call) => call.split(" ").slice(0, 3).join(" "));
      const through = "sudo env DEBIAN_FRONTEND=noninteractive";
      expect(sudoCalls).toEqual(sudo === "none" ? [] : ["sudo -v", through, through]);
      const aptRuns = calls.filter((call) => call.includes("apt-get ") && !call.startsWith("sudo "));
      expect(aptRuns).toHaveLength(2);
      expect(aptRuns[0]).toMatch(/^DEBIAN_FRONTEND=noninteractive apt-get .* update -q$/);
      expect(aptRuns[1]).toMatch(/^DEBIAN_FRONTEND=noninteractive apt-get .* install -y -q --no-install-recommends cmake /);
    });
  }
});
