// The latest progress of the running import preview, kept outside the
// component tree: a message redraws only the overlay that subscribes, never
// the wizard or the screens behind it.
import type { ImportProgress } from "../platform/records";

export type ProgressStore = {
  getSnapshot: () => ImportProgress;
  subscribe: (listener: () => void) => () => void;
  set: (snapshot: ImportProgress) => void;
};

export const kPreparing: ImportProgress = { stage: "preparing", completed: 0, total: 0 };

export function createProgressStore(): ProgressStore {
  let snapshot = kPreparing;
  const listeners = new Set<() => void>();
  return {
    getSnapshot: () => snapshot,
    subscribe(listener) {
      // A wrapper, so that one listener added twice is called twice.
      const entry = () => listener();
      listeners.add(entry);
      return () => void listeners.delete(entry);
    },
    set(next) {
      snapshot = next;
      for (const listener of [...listeners]) listener();
    },
  };
}

export type ProgressView = { total: number; completed: number; determinate: boolean; percent: number };

function wholeOrZero(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.trunc(value) : 0;
}

export function toProgressView(snapshot: ImportProgress): ProgressView {
  const total = Math.max(0, wholeOrZero(snapshot.total));
  const completed = Math.min(Math.max(0, wholeOrZero(snapshot.completed)), total);
  const determinate = total > 0;
  const percent = determinate ? Math.trunc((completed * 100) / total) : 0;
  return { total, completed, determinate, percent };
}

export const importStageTexts: Readonly<Record<string, string>> = {
  preparing: "Pripravujem lokálnu knižnicu…",
  scanning: "Overujem súbory na USB…",
  indexing: "Pripravujem vyhľadávanie…",
  matching: "Párujem skladby s knižnicou…",
  metadata: "Načítavam SoundSwitch údaje…",
  results: "Pripravujem výsledky…",
};

export function stageText(stage: string): string {
  return Object.hasOwn(importStageTexts, stage) ? importStageTexts[stage] : importStageTexts.preparing;
}
