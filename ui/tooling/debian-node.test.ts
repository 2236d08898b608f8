// @vitest-environment node
// The page builds and tests with the Node.js and npm of Debian 12's nodejs
// and npm packages. A machine with a newer node installs and runs packages
// that refuse Debian's, so CI checks the lock file's engines against
// Debian's versions instead of trusting the node it happens to have.
import { readFileSync } from "node:fs";

import semver from "semver";
import { describe, expect, it } from "vitest";

const kDebianNode = "18.20.4";
const kDebianNpm = "9.2.0";

type Engines = { node?: string; npm?: string };
type LockEntry = { version?: string; engines?: Engines | string[] };

const readJson = (name: string) => JSON.parse(readFileSync(new URL(`../${name}`, import.meta.url), "utf8"));
const project = readJson("package.json") as { engines: Engines; devDependencies: Record<string, string> };
const lock = readJson("package-lock.json") as { packages: Record<string, LockEntry> };

// Old packages give engines as a list of words, which npm ignores.
const installed = Object.entries(lock.packages)
  .filter(([path, entry]) => path !== "" && entry.engines && !Array.isArray(entry.engines))
  .map(([path, entry]) => ({ name: `${path.replace(/^.*node_modules\//, "")}@${entry.version}`, engines: entry.engines as Engines }));

describe("the page's packages on Debian 12", () => {
  it("finds packages that state the Node.js they need", () => {
    expect(installed.filter(({ engines }) => engines.node).length).toBeGreaterThan(20);
  });

  it.each([
    ["node", kDebianNode],
    ["npm", kDebianNpm],
  ] as const)("all accept Debian's %s %s", (tool, version) => {
    const refusing = installed
      .filter(({ engines }) => engines[tool] && !semver.satisfies(version, engines[tool]))
      .map(({ name, engines }) => `${name} wants ${tool} ${engines[tool]}`);
    expect(refusing).toEqual([]);
  });

  // scripts/setup stops on a node older than this minimum.
  it("names Debian's Node.js as the oldest one setup accepts", () => {
    expect(project.engines.node).toBe(`>=${kDebianNode}`);
  });

  // The type check then rejects what Debian's Node.js lacks.
  it("type-checks against the Node.js API of Debian's major version", () => {
    expect(semver.major(semver.minVersion(project.devDependencies["@types/node"])!)).toBe(semver.major(kDebianNode));
  });
});
