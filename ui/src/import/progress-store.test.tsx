import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { kNoSpotifyProgress } from "../app/use-spotify-progress";
import { ImportProgressOverlay, SpotifyProgressOverlay } from "./progress-overlays";
import { createProgressStore, stageText, toProgressView } from "./progress-store";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("progress store", () => {
  it("starts preparing, replaces the snapshot and calls every listener in order until it leaves", () => {
    const store = createProgressStore();
    expect(store.getSnapshot()).toEqual({ stage: "preparing", completed: 0, total: 0 });
    const heard: string[] = [];
    const leaveA = store.subscribe(() => heard.push(`a:${store.getSnapshot().stage}`));
    store.subscribe(() => heard.push(`b:${store.getSnapshot().stage}`));
    const next = { stage: "matching", completed: 1, total: 2 };
    store.set(next);
    expect(store.getSnapshot()).toBe(next);
    leaveA();
    store.set({ stage: "results", completed: 0, total: 0 });
    expect(heard).toEqual(["a:matching", "b:matching", "b:results"]);
  });

  const views = [
    { name: "total 0 is indeterminate whatever completed says", snapshot: { completed: 5, total: 0 }, view: { total: 0, completed: 0, determinate: false, percent: 0 } },
    { name: "completed above total shows total and 100 %", snapshot: { completed: 9, total: 4 }, view: { total: 4, completed: 4, determinate: true, percent: 100 } },
    { name: "a negative completed shows 0", snapshot: { completed: -3, total: 4 }, view: { total: 4, completed: 0, determinate: true, percent: 0 } },
    { name: "a non-numeric completed shows 0", snapshot: { completed: "2" as unknown as number, total: 4 }, view: { total: 4, completed: 0, determinate: true, percent: 0 } },
    { name: "2 of 3 is 66 %, not 67", snapshot: { completed: 2, total: 3 }, view: { total: 3, completed: 2, determinate: true, percent: 66 } },
    { name: "fractions and infinities are cut", snapshot: { completed: 2.9, total: Infinity }, view: { total: 0, completed: 0, determinate: false, percent: 0 } },
  ];
  for (const c of views) {
    it(c.name, () => expect(toProgressView({ stage: "matching", ...c.snapshot })).toEqual(c.view));
  }

  it("names an unknown stage as preparing", () => {
    expect(stageText("metadata")).toBe("Načítavam SoundSwitch údaje…");
    expect(stageText("constructor")).toBe("Pripravujem lokálnu knižnicu…");
    expect(stageText("copying")).toBe("Pripravujem lokálnu knižnicu…");
  });
});

describe("import progress overlay", () => {
  const percentLine = () => document.querySelector(".spotify-loading-percent")?.textContent ?? null;
  const bar = () => document.querySelector(".spotify-loading-progress")!;

  it("draws each snapshot of the store, the bar's values and the count line only when determinate", () => {
    const store = createProgressStore();
    render(<ImportProgressOverlay language="sk" store={store} />);
    expect(bar().className).toBe("spotify-loading-progress indeterminate");
    expect(bar().hasAttribute("aria-valuemax")).toBe(false);
    expect(percentLine()).toBeNull();
    act(() => store.set({ stage: "matching", completed: 2, total: 3 }));
    expect(document.querySelector("[role=status]")!.textContent).toBe("Párujem skladby s knižnicou…");
    expect(bar().className).toBe("spotify-loading-progress determinate");
    expect([bar().getAttribute("aria-valuemin"), bar().getAttribute("aria-valuemax"), bar().getAttribute("aria-valuenow")]).toEqual(["0", "3", "2"]);
    expect((bar().firstElementChild as HTMLElement).style.width).toBe("66%");
    expect(percentLine()).toBe("2 / 3 · 66%");
  });

  it("counts seconds from its first drawing and asks for patience from 15 s on", () => {
    vi.useFakeTimers();
    const store = createProgressStore();
    render(<ImportProgressOverlay language="en" store={store} />);
    const lines = () => [...document.querySelectorAll(".import-loading-splash p")].map((p) => p.textContent);
    expect(lines()).toEqual(["Preparing the local library…", "Current step progress · 0 s"]);
    act(() => vi.advanceTimersByTime(14_999));
    expect(lines()).toEqual(["Preparing the local library…", "Current step progress · 14 s"]);
    act(() => vi.advanceTimersByTime(1));
    expect(lines()).toEqual([
      "Preparing the local library…",
      "Current step progress · 15 s",
      "Still working. Speed also depends on the USB drive and library size.",
    ]);
    expect(document.querySelector("h2")!.textContent).toBe("Processing playlist");
  });
});

describe("Spotify progress overlay", () => {
  const cases = [
    { name: "expected 0 prepares, indeterminate", progress: kNoSpotifyProgress, detail: "Pripravujem verejný playlist…", percent: null, className: "indeterminate" },
    { name: "loaded of expected", progress: { loaded: 1, expected: 8, playlistName: "Mix" }, detail: "Načítané 1 z 8 skladieb", percent: "13%", className: "determinate" },
    { name: "loaded above expected is 100 %", progress: { loaded: 12, expected: 10, playlistName: "" }, detail: "Načítané 12 z 10 skladieb", percent: "100%", className: "determinate" },
  ];
  for (const c of cases) {
    it(c.name, () => {
      render(<SpotifyProgressOverlay language="sk" progress={c.progress} />);
      expect(document.querySelector(".spotify-loading-splash p")!.textContent).toBe(c.detail);
      expect(document.querySelector(".spotify-loading-percent")?.textContent ?? null).toBe(c.percent);
      expect(document.querySelector(".spotify-loading-progress")!.classList.contains(c.className)).toBe(true);
      expect(document.body.textContent).not.toContain("Mix");
    });
  }
});
