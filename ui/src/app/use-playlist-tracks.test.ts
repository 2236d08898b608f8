// The selected playlist's tracks fetched a range at a time, against the
// page's fake backend: the first screen at once, the rows near each newer
// view after it, one request at a time, never an old playlist's rows, and a
// fresh start when the playlist's length changed under the page.
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { PlaylistTrack, PlaylistTrackRange } from "../platform/records";
import { type Deferred, FakeBackend, deferred } from "../test-support/fake-backend";
import { playlistTrack, trackRange } from "../test-support/records";
import { kFirstRows, usePlaylistTracks } from "./use-playlist-tracks";

const kRoot = "/media/dj/USB";
const list = (playlistId: number, count: number) =>
  Array.from({ length: count }, (_, i) => playlistTrack(playlistId * 100_000 + i + 1));

type Range = { playlistId: number; offset: number; limit: number };

let backend: FakeBackend;
// Each request waits here until the test answers it.
let pending: { args: Range; answer: Deferred<PlaylistTrackRange> }[];

beforeEach(() => {
  pending = [];
  backend = new FakeBackend().on("load_playlist_tracks", (args: Range) => {
    const answer = deferred<PlaylistTrackRange>();
    pending.push({ args, answer });
    return answer.promise;
  });
});

afterEach(() => vi.restoreAllMocks());

const asked = () => backend.callsOf("load_playlist_tracks").map(({ args }) => [args.playlistId, args.offset, args.limit]);

// Answers the oldest request still waiting from `tracks`.
async function answer(tracks: readonly PlaylistTrack[]) {
  const next = pending.shift()!;
  await act(async () => next.answer.resolve(trackRange(tracks, next.args)));
}

function mount() {
  const showError = vi.fn();
  const hook = renderHook(() => usePlaylistTracks(showError));
  return { showError, hook, held: () => hook.result.current.playlistTracks };
}

// The places held, as the entity ids there (0 for none).
const places = (rows: readonly (PlaylistTrack | undefined)[], from: number, to: number) =>
  Array.from({ length: to - from }, (_, i) => rows[from + i]?.entityId ?? 0);

describe("the selected playlist's tracks", () => {
  it("hold the first screen at once and then the rows near each view, one request at a time, the newest view next", async () => {
    const tracks = list(1, 25_000);
    const { hook, held } = mount();
    let opened!: Promise<void>;
    act(() => {
      opened = hook.result.current.openTracks(kRoot, 1);
    });
    await answer(tracks);
    await act(() => opened);
    expect(asked()).toEqual([[1, 0, kFirstRows]]);
    expect(held().total).toBe(25_000);
    expect(places(held().rows, 0, kFirstRows)).toEqual(tracks.slice(0, kFirstRows).map((t) => t.entityId));
    expect(held().rows[kFirstRows]).toBeUndefined();

    // The view moves three times while the first of them is fetched.
    act(() => hook.result.current.showRows(10_000, 10_030));
    act(() => hook.result.current.showRows(15_000, 15_030));
    act(() => hook.result.current.showRows(24_980, 25_000));
    expect(asked().slice(1)).toEqual([[1, 9_940, 150]]);
    await answer(tracks);
    // Only the newest view is fetched next; the middle one never is.
    expect(asked().slice(2)).toEqual([[1, 24_920, 80]]);
    await answer(tracks);
    expect(places(held().rows, 24_990, 25_000)).toEqual(tracks.slice(24_990).map((t) => t.entityId));
    expect(held().rows[15_000]).toBeUndefined();
    // A view that is held asks for nothing.
    act(() => hook.result.current.showRows(24_990, 25_000));
    expect(asked()).toHaveLength(3);
  });

  it("never hold an old playlist's rows after another one is selected mid-fetch", async () => {
    const { hook, held } = mount();
    act(() => void hook.result.current.openTracks(kRoot, 1));
    await answer(list(1, 5_000));
    act(() => hook.result.current.showRows(3_000, 3_030));
    // The old playlist's range is still out when the new one is selected.
    let second!: Promise<void>;
    act(() => {
      second = hook.result.current.openTracks(kRoot, 2);
    });
    const old = pending.shift()!;
    await answer(list(2, 40));
    await act(() => second);
    await act(async () => old.answer.resolve(trackRange(list(1, 5_000), old.args)));
    expect(held().playlistId).toBe(2);
    expect(held().total).toBe(40);
    expect(held().rows.map((track) => track!.entityId)).toEqual(list(2, 40).map((t) => t.entityId));
    // Nor the first answer of a playlist left before it came.
    act(() => void hook.result.current.openTracks(kRoot, 1));
    act(() => void hook.result.current.openTracks(kRoot, 2));
    await answer(list(1, 5_000));
    expect(held().playlistId).toBe(2);
    expect(held().total).toBe(40);
  });

  it("start over from an answer whose total differs from the one held", async () => {
    const { hook, held } = mount();
    act(() => void hook.result.current.openTracks(kRoot, 1));
    await answer(list(1, 1_000));
    act(() => hook.result.current.showRows(500, 530));
    // Another program took ten tracks out of the playlist meanwhile.
    const shorter = list(1, 1_000).slice(10);
    await answer(shorter);
    expect(held().total).toBe(990);
    expect(held().rows).toHaveLength(990);
    // The first screen held before is dropped, and fetched again when drawn.
    expect(held().rows[0]).toBeUndefined();
    expect(places(held().rows, 440, 590)).toEqual(shorter.slice(440, 590).map((t) => t.entityId));
    act(() => hook.result.current.showRows(0, 30));
    expect(asked().at(-1)).toEqual([1, 0, 90]);
    await answer(shorter);
    expect(places(held().rows, 0, 90)).toEqual(shorter.slice(0, 90).map((t) => t.entityId));
  });

  it("reject the first screen's failure, and show a later range's failure as the page's error", async () => {
    const { hook, showError } = mount();
    let opened!: Promise<void>;
    act(() => {
      opened = hook.result.current.openTracks(kRoot, 1);
    });
    const first = pending.shift()!;
    first.answer.reject("The selected playlist no longer exists.");
    await expect(opened).rejects.toBe("The selected playlist no longer exists.");
    act(() => void hook.result.current.openTracks(kRoot, 1));
    await answer(list(1, 1_000));
    act(() => hook.result.current.showRows(500, 530));
    await act(async () => pending.shift()!.answer.reject("Cannot read playlist tracks: disk I/O error"));
    expect(showError).toHaveBeenCalledWith("Cannot read playlist tracks: disk I/O error");
  });
});
