import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

// The build gives exactly three files (index.html, one script, one
// stylesheet) that the native build embeds and serves under a content
// security policy: nothing may be inlined, split off or copied beside them.
export default defineConfig({
  plugins: [react()],
  base: "/",
  publicDir: false,
  build: {
    assetsInlineLimit: 0,
    modulePreload: false,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "tooling/**/*.test.ts"],
    setupFiles: ["src/test-support/no-layout.ts"],
    // A timeout here only catches a hang: jsdom renders large lists slowly
    // on a loaded two-core machine, and speed is measured by the benchmarks.
    testTimeout: 30_000,
  },
});
