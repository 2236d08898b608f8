import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { deferred } from "../test-support/fake-backend";
import { type BusyState, busyTexts } from "./busy-state";
import { useBusy } from "./use-busy";

describe("useBusy", () => {
  it("names every operation but the dialog and the backup splash", () => {
    const silent = (Object.keys(busyTexts) as BusyState[]).filter((state) => busyTexts[state] === null);
    expect(silent).toEqual(["idle", "choosing-list", "backing-up"]);
    expect(busyTexts.restoring).toBe("Obnovujem pôvodný obsah zdroja zo zálohy…");
  });

  it("holds the state while the operation runs and returns to idle on success and on failure", async () => {
    const { result } = renderHook(() => useBusy());
    expect(result.current).toMatchObject({ busyState: "idle", isBusy: false, busyText: null });

    const success = deferred<string>();
    let answer: Promise<string>;
    act(() => void (answer = result.current.runBusy("detecting", () => success.promise)));
    expect(result.current).toMatchObject({ busyState: "detecting", isBusy: true, busyText: busyTexts.detecting });
    await act(async () => success.resolve("done"));
    await expect(answer!).resolves.toBe("done");
    expect(result.current.busyState).toBe("idle");

    const failure = deferred<string>();
    let failed: Promise<unknown>;
    act(() => void (failed = result.current.runBusy("restoring", () => failure.promise).catch((e) => `rejected: ${e}`)));
    expect(result.current.isBusy).toBe(true);
    await act(async () => failure.reject("Cannot open the backup"));
    await expect(failed!).resolves.toBe("rejected: Cannot open the backup");
    expect(result.current.busyState).toBe("idle");
  });

  it("keeps one state, not a queue: the second replaces it and the first to end sets idle", async () => {
    const { result } = renderHook(() => useBusy());
    const first = deferred<void>();
    const second = deferred<void>();
    act(() => void result.current.runBusy("inspecting", () => first.promise));
    act(() => void result.current.runBusy("loading-playlist", () => second.promise));
    expect(result.current.busyState).toBe("loading-playlist");
    await act(async () => first.resolve());
    expect(result.current.busyState).toBe("idle");
    await act(async () => second.resolve());
    expect(result.current.busyState).toBe("idle");
  });

  it("lets an operation pass through further states", async () => {
    const { result } = renderHook(() => useBusy());
    const write = deferred<void>();
    act(() =>
      void result.current.runBusy("backing-up", async () => {
        result.current.setBusyState("creating-playlist");
        await write.promise;
      }),
    );
    expect(result.current.busyText).toBe("Vytváram playlist a overujem databázu…");
    await act(async () => write.resolve());
    expect(result.current.busyState).toBe("idle");
  });
});
