import { defineConfig, mergeConfig } from "vite";

import page from "./vite.config.ts";

// The bridge harness builds like the page, with the same three-file output.
export default mergeConfig(page, defineConfig({ root: "harness" }));
