import { act, renderHook } from "@testing-library/react";
import { expect, it } from "vitest";

import { FakeBackend } from "../test-support/fake-backend";
import { kNoSpotifyProgress, useSpotifyProgress } from "./use-spotify-progress";

it("keeps the payload of the last Spotify progress event", async () => {
  const backend = new FakeBackend();
  const { result } = renderHook(() => useSpotifyProgress());
  expect(result.current.spotifyProgress).toEqual(kNoSpotifyProgress);
  await act(async () => {});
  act(() => backend.emit("vaskel://spotify-progress", { loaded: 0, expected: 250, playlistName: "Svadba" }));
  act(() => backend.emit("vaskel://spotify-progress", { loaded: 100, expected: 250, playlistName: "Svadba" }));
  act(() => backend.emit("vaskel://other", { loaded: 7, expected: 7, playlistName: "x" }));
  expect(result.current.spotifyProgress).toEqual({ loaded: 100, expected: 250, playlistName: "Svadba" });
});
