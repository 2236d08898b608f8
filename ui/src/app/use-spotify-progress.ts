// The last progress of a Spotify capture, as its events report it.
import { useState } from "react";

import { listenToSpotifyProgress } from "../platform/commands";
import type { SpotifyProgress } from "../platform/records";
import { type Subscribe, useAppEvent } from "./use-app-event";

export const kNoSpotifyProgress: SpotifyProgress = { loaded: 0, expected: 0, playlistName: "" };

const subscribe: Subscribe<SpotifyProgress> = (handler) =>
  listenToSpotifyProgress((event) => handler(event.payload));

export function useSpotifyProgress() {
  const [spotifyProgress, setSpotifyProgress] = useState(kNoSpotifyProgress);
  useAppEvent(subscribe, setSpotifyProgress);
  return { spotifyProgress, setSpotifyProgress };
}
