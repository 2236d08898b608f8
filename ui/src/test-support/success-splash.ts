// Passes the import's success splash in the page's scene tests: its two
// seconds run on a fake clock, so a scene rendered in nine languages does
// not wait them out nine times.
import { act } from "@testing-library/react";
import { vi } from "vitest";

import { shown } from "./language-sweep";

// Runs `create` (the click that writes the playlist) and waits until the
// report replaces the splash.
export async function createAndPassSuccessSplash(create: () => Promise<unknown>) {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  try {
    await create();
    await shown(".creation-success-splash");
    await act(async () => vi.advanceTimersByTime(2000));
    await shown(".report-step");
  } finally {
    vi.useRealTimers();
  }
}
