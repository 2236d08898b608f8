// The busy protocol: an operation sets its state before its first command
// and "idle" when it ends, on success and failure alike. There is one
// state, not a queue: a second operation replaces it, and whichever ends
// first sets "idle". Only the disabled controls keep operations apart.
import { useCallback, useState } from "react";

import { type BusyState, busyTexts } from "./busy-state";

export type Busy = {
  busyState: BusyState;
  isBusy: boolean;
  busyText: string | null;
  // For an operation that passes through several states on its way.
  setBusyState: (state: BusyState) => void;
  // Runs `operation` under `state`; its result or failure is passed on.
  runBusy: <T>(state: BusyState, operation: () => Promise<T>) => Promise<T>;
};

export function useBusy(): Busy {
  const [busyState, setBusyState] = useState<BusyState>("idle");
  const runBusy = useCallback(async <T,>(state: BusyState, operation: () => Promise<T>) => {
    setBusyState(state);
    try {
      return await operation();
    } finally {
      setBusyState("idle");
    }
  }, []);
  return { busyState, isBusy: busyState !== "idle", busyText: busyTexts[busyState], setBusyState, runBusy };
}
