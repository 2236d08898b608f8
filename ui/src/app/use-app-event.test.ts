import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { deferred } from "../test-support/fake-backend";
import { useAppEvent } from "./use-app-event";

// A subscription whose unsubscribe function arrives when the test says.
function subscription<T>() {
  const state = { handler: null as ((payload: T) => void) | null, unsubscribed: 0 };
  const answer = deferred<() => void>();
  const subscribe = (handler: (payload: T) => void) => {
    state.handler = handler;
    return answer.promise;
  };
  const arrive = () => answer.resolve(() => void state.unsubscribed++);
  return { state, subscribe, arrive, fail: () => answer.reject("no permission") };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("useAppEvent", () => {
  it("hands each payload over until unmounted, then unsubscribes", async () => {
    const events = subscription<number>();
    const seen: number[] = [];
    const { unmount } = renderHook(() => useAppEvent(events.subscribe, (n: number) => seen.push(n)));
    events.arrive();
    await flush();
    events.state.handler!(1);
    events.state.handler!(2);
    unmount();
    events.state.handler!(3);
    expect(seen).toEqual([1, 2]);
    expect(events.state.unsubscribed).toBe(1);
  });

  it("unsubscribes at once when the subscription answers after the unmount", async () => {
    const events = subscription<number>();
    const { unmount } = renderHook(() => useAppEvent(events.subscribe, () => {}));
    unmount();
    expect(events.state.unsubscribed).toBe(0);
    events.arrive();
    await flush();
    expect(events.state.unsubscribed).toBe(1);
  });

  it("ignores a failed subscription", async () => {
    const events = subscription<number>();
    const { unmount } = renderHook(() => useAppEvent(events.subscribe, () => {}));
    events.fail();
    await flush();
    unmount();
    expect(events.state.unsubscribed).toBe(0);
  });
});
