// A page for the shell's and the test bridge's own tests: it puts the
// bridge where a test's script can reach it. It is embedded only into test
// programs, never into Vaskel.
import * as bridge from "../src/platform/bridge";
import "./harness.css";

Object.defineProperty(globalThis, "vaskelBridge", { value: bridge });
