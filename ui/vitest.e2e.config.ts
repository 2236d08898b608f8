import { defineConfig } from "vitest/config";

// Browser tests: the built programs serve the page over loopback HTTP and
// Debian's chromium shows it, driven by playwright-core.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // A poll waits for what the page shows after the programs' work: the
    // default second is too short for a busy machine. A poll that passes
    // ends as soon as it does, so only a failing one waits this long.
    expect: { poll: { timeout: 30_000 } },
  },
});
