import { defineConfig } from "vitest/config";

// Browser tests: the built programs serve the page over loopback HTTP and
// Debian's chromium shows it, driven by playwright-core.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.e2e.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
